// The libretro core's platform: frame time, the fiber's wait, the frame's picture and samples.
#include "host/libretro/libretro_platform.h"

#include <algorithm>

#include "host/common/frontend.h"

namespace zk {

LibretroPlatform::LibretroPlatform(TimeOfDay start, std::function<void()> yield, bool hidden)
    : start_(start),
      yield_(std::move(yield)) {
    if (hidden) events_.push_back(Visibility{false});
}

void LibretroPlatform::begin_frame(const std::vector<PlatformEvent>& events) {
    ++frame_;
    events_.insert(events_.end(), events.begin(), events.end());
}

void LibretroPlatform::wait_until(double t) {
    // Until the frame that holds t: each frame's end goes back to retro_run. A nanosecond early,
    // so that rounding never lets a pump at frame k+1's time run within frame k.
    while (started_ && t >= first_ + static_cast<double>(frame_ + 1) / kFramesPerSecond - 1e-9) {
        if (quitting_) throw QuitRequested();
        yield_();
        if (quitting_) throw QuitRequested();
    }
}

void LibretroPlatform::game_time(double t) {
    if (!started_) started_ = true, first_ = t;
    t_ = t;
}

void LibretroPlatform::poll(std::vector<PlatformEvent>& events) {
    events.insert(events.end(), events_.begin(), events_.end());
    events_.clear();
}

AudioOpened LibretroPlatform::open_audio(AudioSource& source) {
    source_ = &source;
    running_ = true;
    return {kSampleRate, kSamplesPerFrame, {}, true};  // exact: the frame's share at its time
}

void LibretroPlatform::render_frame(float* out) {
    if (source_ && running_ && started_)
        source_->render(out, kSamplesPerFrame, first_ + static_cast<double>(frame_) / kFramesPerSecond);
    else
        std::fill_n(out, kSamplesPerFrame, 0.0f);
}

void LibretroPlatform::finished(const Screen& screen) {
    // The machine goes with the program: its last picture stays on show.
    last_.update(screen, blink_phases(t_));
    picture_ = &last_.picture();
}

}  // namespace zk
