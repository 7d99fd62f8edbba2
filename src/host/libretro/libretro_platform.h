#pragma once
// The libretro core as a platform of the host kit: frame time for a clock, the program on a fiber
// that gives each frame back at its wait, and the frame's picture and samples for retro_run.
#include <cstdint>
#include <functional>
#include <vector>

#include "host/common/picture.h"
#include "host/common/platform.h"

namespace zk {

// Game time is frame time: frame k holds the game's time from the first game time told, t0, plus
// k/60 to t0 + (k+1)/60. The frontend owns the loop: retro_run resumes the program, which runs
// until its time reaches the frame's end and waits there, and the frame's picture is the last one
// shown. So a session is a pure function of its recording, wherever and however fast it runs.
class LibretroPlatform final : public Platform {
public:
    static constexpr double kFramesPerSecond = 60.0;
    static constexpr int kSampleRate = 48000, kSamplesPerFrame = 800;
    static_assert(kSamplesPerFrame * kFramesPerSecond == kSampleRate);

    // `yield` gives control back to retro_run (the fiber's). A hidden session (a state's replay)
    // is told so at once, and has the kit draw nothing until it is shown.
    LibretroPlatform(TimeOfDay start, std::function<void()> yield, bool hidden = false);

    // --- the core's side, between frames
    // The next frame begins, with what the frontend's devices told for it.
    void begin_frame(const std::vector<PlatformEvent>& events);
    std::int64_t frame() const { return frame_; }
    // Told at the next frame's first poll (the end of a replay: the picture shows again).
    void tell(const PlatformEvent& e) { events_.push_back(e); }
    // Ends the session: the program's wait throws QuitRequested from now on.
    void quit() { quitting_ = true; }
    // The frame's picture (the last shown, or the last screen once the program has ended); null
    // before any.
    const Picture* picture() const { return picture_; }
    // The frame's samples, mono; silence while the kit has the stream stopped.
    void render_frame(float* out);

    // --- Platform
    double now() override { return t_; }
    TimeOfDay time_of_day() override { return start_; }
    void wait_until(double t) override;
    void poll(std::vector<PlatformEvent>& events) override;
    void show(const Frame& frame) override { picture_ = frame.picture; }
    AudioOpened open_audio(AudioSource& source) override;
    void run_audio(bool on) override { running_ = on; }
    void close_audio() override { source_ = nullptr; }
    bool capture_pointer(bool) override { return true; }
    void set_fullscreen(bool) override {}
    bool fullscreen() const override { return false; }
    Saved save_file(const std::string&, const std::vector<std::uint8_t>&) override {
        return {false, {}, "the frontend takes the screenshots"};
    }
    bool frontend_owns(FrontendFeature) const override { return true; }
    bool real_time() const override { return false; }
    void game_time(double t) override;
    void finished(const Screen& screen) override;

private:
    double frame_end() const;

    TimeOfDay start_;
    std::function<void()> yield_;
    bool quitting_ = false, started_ = false, running_ = false;
    double t_ = 0, first_ = 0;
    std::int64_t frame_ = -1;
    std::vector<PlatformEvent> events_;
    AudioSource* source_ = nullptr;
    const Picture* picture_ = nullptr;
    PictureRenderer last_;  // the program's last screen, kept once it has ended
};

}  // namespace zk
