#pragma once
// The words of a recording, written and read in one place: the recorder that writes a session,
// the runner that replays it, and anything else that keeps a session as a script of the runner.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/host.h"

namespace zk {

// What a recording saw at its end (an `expect` line): the replay is compared with it.
struct ExpectedEnd {
    int line = 0;
    double game_seconds = 0;  // game time at which the program ended or quit
    std::uint64_t tones = 0;  // tone calls, and the hash of their log lines in order
    std::uint64_t tone_hash = 0;
    std::uint64_t screen_hash = 0;  // of the last screen, as `dump` writes it
};

// --- Numbers. One format for every real value: decimal, written in the fewest digits that read
// back to the very same double ("0.0125", "1800", "1e-05"), read back bit for bit.
std::string format_real(double v);
// A decimal number: an optional sign, digits with an optional point, an optional exponent, and
// nothing else (no blanks, no hex, no inf or nan); false when it is not one or is out of a
// double's range.
bool parse_real(std::string_view s, double& v);
// A whole decimal number from lo to hi, with an optional sign.
bool parse_whole(std::string_view s, long long lo, long long hi, long long& v);
// Sixteen hex digits at most, as hex64 writes them.
bool parse_hex64(std::string_view s, std::uint64_t& v);
// HH:MM:SS.hh (hours in one or two digits; ".5" is half a second, ".05" five hundredths).
std::string format_time_of_day(const TimeOfDay& t);
bool parse_time_of_day(std::string_view s, TimeOfDay& t);

// --- Choosing the values, so that a replay sees what the session saw.
// The runner ends a `run S` that began at game time `start` at the first pump whose game time
// reaches start + S (added as a double), and begins the next line there. The S with the fewest
// digits that ends the run at the pump at game time `upto`, not at the one before it at `after`
// (after < upto; -infinity when there was none); S >= 0.
double run_seconds(double start, double after, double upto);
// The play clock in whole timer ticks: the value with the fewest digits whose floor(v * rate) is
// `ticks` (ticks >= 0, small enough that a double holds it exactly).
double clock_seconds(double ticks, double ticks_per_second);

// --- Lines, without the end of line.
std::string time_line(const TimeOfDay& t);
std::string run_line(double seconds);
std::string clock_line(double seconds);
std::string mouse_line(long long dx);
std::string expect_line(const ExpectedEnd& e);
// The arguments of an `expect` line after the word (7 words): false when they are not
// "end SECONDS tones COUNT HASH screen HASH".
bool parse_expect(const std::vector<std::string_view>& args, ExpectedEnd& e);

}  // namespace zk
