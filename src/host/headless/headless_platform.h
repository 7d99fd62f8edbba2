// The headless runner as a platform of the host kit: game time for a clock, no sound device, no
// window, and a log of events and tones.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/common/platform.h"
#include "host/headless/run_log.h"

namespace zk {

// No real time: its clock is the game time it is told, waiting returns at once, and no device
// gives events (the script player gives the game its input). The pointer and full screen are
// refused; it has no sound stream, and logs each tone as the game queued it ("tone T F D"), and
// mode changes and the game's error, to `log`.
class HeadlessPlatform final : public Platform {
public:
    HeadlessPlatform(TimeOfDay start, std::ostream* log) : start_(start), log_(log) {}

    double now() override { return t_; }
    TimeOfDay time_of_day() override { return start_; }
    void wait_until(double) override {}
    // Told once: there is no window to show the picture in, so the kit draws none (the script's
    // snapshots are made from the screen itself).
    void poll(std::vector<PlatformEvent>& events) override {
        if (!told_hidden_) events.push_back(Visibility{false}), told_hidden_ = true;
    }
    void show(const Frame&) override {}
    AudioOpened open_audio(AudioSource&) override { return {0, 0, "the headless runner logs its tones"}; }
    void run_audio(bool) override {}
    void close_audio() override {}
    bool capture_pointer(bool on) override { return !on; }
    void set_fullscreen(bool) override {}
    bool fullscreen() const override { return false; }
    Saved save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) override;

    bool real_time() const override { return false; }
    void game_time(double t) override { t_ = t; }
    void tone(const ToneSchedule& tone) override { log_.tone(tone); }
    void event(const HostEvent& e) override { log_.event(e); }
    void finished(const Screen& screen) override { log_.finished(screen, t_); }

    // The run's log, and its end once the program has finished.
    const RunLog& run_log() const { return log_; }

private:
    TimeOfDay start_;
    RunLog log_;
    double t_ = 0;
    bool told_hidden_ = false;
};

}  // namespace zk
