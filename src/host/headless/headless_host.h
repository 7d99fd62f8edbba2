#pragma once
#include <deque>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/script_player.h"
#include "host/common/session_hash.h"
#include "host/headless/script_files.h"

namespace zk {

// The host that plays a parsed script: no real time (game time is the only time), input from the
// script's commands, nothing shown but its snapshots and dumps (written under out_dir), and
// events and tones to a log.
class HeadlessHost final : public Host {
public:
    HeadlessHost(Script script, std::string out_dir, std::ostream* log);

    double monotonic_seconds() override { return t_; }
    TimeOfDay time_of_day() override { return player_.start(); }
    void sleep_until(double) override {}
    bool real_time() const override { return false; }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override { screen_ = &screen; }
    void speaker(const ToneSchedule& tone) override;
    void event(const HostEvent& e) override;
    void game_time(double t) override { t_ = t; }
    // The game time, or from the first `clock` line on the value the last one gave.
    double play_clock(double game_seconds) override { return player_.play_clock().value_or(game_seconds); }
    void finished(const Screen& screen) override;

    // What a recording's `expect` line is compared with, known once the program has finished.
    bool has_finished() const { return finished_; }
    double finished_at() const { return finished_at_; }
    std::uint64_t final_screen_hash() const { return final_screen_hash_; }
    const ToneLogHash& tone_log() const { return tones_; }

private:
    std::ostream* log_;
    OutDirFiles files_;
    ScriptPlayer player_;
    const Screen* screen_ = nullptr;
    double t_ = 0;
    ToneLogHash tones_;
    bool finished_ = false;
    double finished_at_ = 0;
    std::uint64_t final_screen_hash_ = 0;
};

}  // namespace zk
