#pragma once
#include <deque>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/input_queue.h"
#include "host/common/session_hash.h"
#include "host/headless/out_dir.h"
#include "host/headless/script.h"

namespace zk {

// The host that plays a parsed script: no real time (game time is the only time), input from the
// script's commands, nothing shown but its snapshots and dumps (written under out_dir), and
// events and tones to a log.
class HeadlessHost final : public Host {
public:
    HeadlessHost(Script script, std::string out_dir, std::ostream* log);

    double monotonic_seconds() override { return t_; }
    TimeOfDay time_of_day() override { return start_; }
    void sleep_until(double) override {}
    bool real_time() const override { return false; }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override { screen_ = &screen; }
    void speaker(const ToneSchedule& tone) override;
    void event(const HostEvent& e) override;
    void game_time(double t) override { t_ = t; }
    // The game time, or from the first `clock` line on the value the last one gave.
    double play_clock(double game_seconds) override { return clock_set_ ? clock_ : game_seconds; }
    void finished(const Screen& screen) override;

    // What a recording's `expect` line is compared with, known once the program has finished.
    bool has_finished() const { return finished_; }
    double finished_at() const { return finished_at_; }
    std::uint64_t final_screen_hash() const { return final_screen_hash_; }
    const ToneLogHash& tone_log() const { return tones_; }

private:
    void feed_keys(InputSink& sink);
    void follow_script(InputSink& sink, PumpReason why);
    void write_snapshot(const ScriptCommand& c);
    void write_dump(const ScriptCommand& c);
    void write_out(const ScriptCommand& c, const std::vector<std::uint8_t>& bytes);

    std::ostream* log_;
    Script script_;
    std::string out_dir_;
    std::unique_ptr<OutDir> out_;  // opened at the first file written
    TimeOfDay start_;
    std::size_t next_ = 0;
    double command_started_ = -1;  // game time at which the current command began
    double run_ended_ = -1;        // game time at which the line before it ended, if it was due then
    std::deque<std::string> pending_keys_;
    std::deque<std::size_t> moves_;  // `moves` lines not all given: a value for each take of the counter
    std::size_t moves_at_ = 0;       // the next value of the first
    std::uint64_t taken_ = 0;        // the takes seen so far
    bool moved_ = false;             // the first of moves_ waits for the next take
    InputQueue buttons_;             // the script's button changes, held as a window's are
    const Screen* screen_ = nullptr;
    double t_ = 0;
    bool clock_set_ = false;
    double clock_ = 0;
    ToneLogHash tones_;
    bool finished_ = false;
    double finished_at_ = 0;
    std::uint64_t final_screen_hash_ = 0;
};

}  // namespace zk
