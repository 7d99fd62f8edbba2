// The runner's log of a run (tones, mode changes, the game's error) and what its end is checked by.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

#include "boundary/host.h"
#include "host/common/recording_format.h"
#include "host/common/session_hash.h"

namespace zk {

// One line per tone ("tone T F D", in game time) and per event to `log` (none when null); the
// tones hashed, not kept, so a long run holds none of them; and the run's end.
class RunLog {
public:
    explicit RunLog(std::ostream* log) : log_(log) {}
    void tone(const ToneSchedule& tone);
    void event(const HostEvent& e);
    // The program has finished at game time t with this screen.
    void finished(const Screen& screen, double t);

    bool has_finished() const { return finished_; }
    double finished_at() const { return finished_at_; }
    std::uint64_t final_screen_hash() const { return final_screen_hash_; }
    const ToneLogHash& tone_log() const { return tones_; }

private:
    std::ostream* log_;
    ToneLogHash tones_;
    bool finished_ = false;
    double finished_at_ = 0;
    std::uint64_t final_screen_hash_ = 0;
};

// The first way a run's end differs from a recording's `expect` line (game time, the tones' count,
// their hash, the last screen), in words; empty when it is the same.
std::string first_difference(const ExpectedEnd& e, const RunLog& run);
// The same for a run watched by a host that keeps no RunLog (the page, which writes no streams).
std::string first_difference(const ExpectedEnd& e, double finished_at, const ToneLogHash& tones,
                             std::uint64_t final_screen_hash);

}  // namespace zk
