#pragma once
#include <deque>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "host/host.h"

namespace zk {

// A host with no real time: game time is the only time, input comes from a script (or from a test
// through queue_key), nothing is shown but snapshots, and events go to a log.
class HeadlessHost final : public Host {
public:
    explicit HeadlessHost(std::ostream* log = nullptr);
    HeadlessHost(Script script, std::string out_dir, std::ostream* log);

    double monotonic_seconds() override { return t_; }
    TimeOfDay time_of_day() override { return start_; }
    void sleep_until(double) override {}
    bool real_time() const override { return false; }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override {
        screen_ = &screen;
        ++presents_;
    }
    void speaker(const ToneSchedule& tone) override;
    void event(const std::string& line) override;
    void game_time(double t) override { t_ = t; }

    // For tests that drive the host directly.
    void queue_key(const std::string& code) { pending_keys_.push_back(code); }
    void queue_text(const std::string& text);
    void set_time_of_day(TimeOfDay t) { start_ = t; }
    // A test's guard: pumping past this game time throws QuitRequested.
    void set_time_limit(double seconds) { limit_ = seconds; }
    // Every tone so far, for a host without a script (a scripted run logs them instead).
    const std::vector<ToneSchedule>& tones() const { return tones_; }
    std::size_t presents() const { return presents_; }

private:
    void feed_keys(InputSink& sink);
    void write_snapshot(const ScriptCommand& c);
    void write_dump(const ScriptCommand& c);
    std::string out_path(const ScriptCommand& c) const;

    std::ostream* log_;
    Script script_;
    bool scripted_ = false;
    std::string out_dir_;
    TimeOfDay start_;
    std::size_t next_ = 0;
    double command_started_ = -1;  // game time at which the current command began
    double run_ended_ = -1;        // game time at which the line before it ended, if it was due then
    std::deque<std::string> pending_keys_;
    const Screen* screen_ = nullptr;
    double t_ = 0;
    double limit_ = -1;
    std::size_t presents_ = 0;
    std::vector<ToneSchedule> tones_;
};

}  // namespace zk
