// A platform in game time for testing the host kit: the clock moves only when the kit waits,
// events are the test's, frames and files are kept to look at, and the sound is pulled by hand.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/common/platform.h"

namespace zk::testing {

class FakePlatform final : public Platform {
public:
    // --- what the test sets
    double t = 100;  // the platform's clock: an origin far from zero, as on a real machine
    std::vector<PlatformEvent> queue;
    int audio_rate = 48000;  // 0: no sound device
    int audio_buffer = 512;
    bool refuse_capture = false;
    std::string refuse_save;      // when set, save_file fails for this reason
    bool frontend_keeps = false;  // its frontend keeps the host keys, the pointer and the notices
    bool exact_audio = false;     // pulled a frame's share at the frame's time (a libretro core)
    bool no_real_time = false;    // its clock is the game time told (as the runner's, a core's)
    // Called at every wait, before the clock moves: a test's events at a time.
    std::function<void(FakePlatform&)> on_wait;

    // --- what the kit did
    struct Shown {
        Picture picture;
        std::vector<Box> changed;
        bool whole = false;
        int out_w = 0, out_h = 0;
        Rect letterbox;
        SharpSteps steps;
        bool notice = false;  // the host's line over it
    };
    std::vector<Shown> frames;
    bool captured = false;
    bool click_captures = false;  // the kit said a click takes the pointer
    bool full = false;
    AudioSource* source = nullptr;
    bool audio_running = false;
    int opens = 0, closes = 0;
    std::vector<std::pair<std::string, std::size_t>> files;
    std::vector<double> waits;  // every wait_until's target

    void send(PlatformEvent e) { queue.push_back(std::move(e)); }
    // Pulls n samples as a device would at the platform's time now.
    std::vector<float> pull(int n) {
        std::vector<float> out(static_cast<std::size_t>(n), 0.0f);
        if (source && audio_running) source->render(out.data(), n, t);
        return out;
    }

    double now() override { return t; }
    TimeOfDay time_of_day() override { return {12, 0, 0, 0}; }
    void wait_until(double until) override {
        waits.push_back(until);
        if (on_wait) on_wait(*this);
        if (!queue.empty()) return;
        t = std::max(t, until);
    }
    void poll(std::vector<PlatformEvent>& events) override {
        events.insert(events.end(), queue.begin(), queue.end());
        queue.clear();
    }
    void show(const Frame& f) override {
        frames.push_back(
            {*f.picture, *f.changed, f.whole, f.out_w, f.out_h, f.letterbox, f.steps, f.notice != nullptr});
    }
    AudioOpened open_audio(AudioSource& s) override {
        ++opens;
        if (audio_rate <= 0) return {0, 0, "no device here"};
        source = &s;
        audio_running = true;
        return {audio_rate, audio_buffer, {}, exact_audio};
    }
    void run_audio(bool on) override { audio_running = on; }
    void close_audio() override {
        ++closes;
        source = nullptr;
        audio_running = false;
    }
    bool capture_pointer(bool on) override {
        captured = on && !refuse_capture;
        return captured == on;
    }
    void click_takes_pointer(bool on) override { click_captures = on; }
    void set_fullscreen(bool on) override { full = on; }
    bool fullscreen() const override { return full; }
    Saved save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) override {
        if (!refuse_save.empty()) return {false, "/shots", refuse_save};
        files.emplace_back(name, bytes.size());
        return {true, "/shots/" + name, {}};
    }
    bool frontend_owns(FrontendFeature) const override { return frontend_keeps; }
    bool real_time() const override { return !no_real_time; }
    void game_time(double game_t) override {
        if (no_real_time) t = game_t;
    }
};

}  // namespace zk::testing
