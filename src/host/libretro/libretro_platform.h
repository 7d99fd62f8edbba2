#pragma once
// The libretro core as a platform of the host kit: game time is frame time, and the program, on a
// fiber, gives each frame back to retro_run at its wait.
#include <cstdint>
#include <functional>
#include <vector>

#include "host/common/picture.h"
#include "host/common/platform.h"

namespace zk {

// Frame k holds the game's time from t0 + k/60 to t0 + (k+1)/60, t0 the first game time told. The
// frontend owns the loop: retro_run resumes the program, which runs until its time reaches the
// frame's end and waits there; the frame shows the last picture shown. No real time: a session is
// a pure function of its recording, however fast or slow the frontend runs it.
class LibretroPlatform final : public Platform {
public:
    static constexpr double kFramesPerSecond = 60.0;
    static constexpr int kSampleRate = 48000, kSamplesPerFrame = 800;

    // `yield` gives control back to retro_run. A hidden session (a state's replay) has the kit draw
    // nothing until it is told it shows.
    LibretroPlatform(TimeOfDay start, std::function<void()> yield, bool hidden);

    // --- the core's side, between frames
    // The next frame begins, with the devices' events for it.
    void begin_frame(const std::vector<PlatformEvent>& events);
    void tell(const PlatformEvent& e) { events_.push_back(e); }  // at the next frame
    std::int64_t frame() const { return frame_; }
    void quit() { quitting_ = true; }  // the program's wait throws QuitRequested from now on
    // The last picture shown (the last screen once the program has ended); null before any.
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
    bool frontend_owns(FrontendFeature) const override { return true; }  // host keys, pointer, notices
    bool real_time() const override { return false; }
    void game_time(double t) override;
    void finished(const Screen& screen) override;

private:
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
