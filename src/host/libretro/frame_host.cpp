// The libretro core's host of one session: frame time, input at its frame's time, the picture and the frame's samples.
#include "host/libretro/frame_host.h"

#include <algorithm>
#include <cmath>

#include "host/common/frontend.h"
#include "screen/screen.h"

namespace zk {
namespace {

std::int64_t sample_of_frame(std::int64_t k) {
    // Whole samples from the start: no drift however long the session, whatever the rates.
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(k) * FrameHost::kSampleRate / FrameHost::kFramesPerSecond));
}

}  // namespace

FrameHost::FrameHost(TimeOfDay start, std::function<void()> yield) : start_(start), yield_(std::move(yield)) {}

int FrameHost::samples_in_frame(std::int64_t k) {
    return static_cast<int>(sample_of_frame(k + 1) - sample_of_frame(k));
}

std::int64_t FrameHost::frame_start_sample() const { return sample_of_frame(frame_); }

void FrameHost::begin_frame(std::int64_t k, const std::vector<CoreInput>& inputs) {
    frame_ = k;
    clock_ = static_cast<double>(k) / kFramesPerSecond;
    if (!inputs.empty()) waiting_.push_back({k, inputs});
    rest_quiet_speaker();
}

double FrameHost::next_frame_host() const { return static_cast<double>(frame_ + 1) / kFramesPerSecond - kEarly; }

double FrameHost::next_frame_game() const {
    return first_ + static_cast<double>(frame_ + 1) / kFramesPerSecond - kEarly;
}

void FrameHost::yield_once() {
    if (quitting_) throw QuitRequested();
    yield_();
    if (quitting_) throw QuitRequested();
}

void FrameHost::sleep_until(double t) {
    // The pacer's origin is the program's first request: host time h is game time h + first_.
    while (t >= next_frame_host()) yield_once();
}

void FrameHost::game_time(double t) {
    if (!started_) {
        started_ = true;
        first_ = t;
        stamp_ = t;  // where the runner's first line begins
    }
    game_t_ = t;
}

void FrameHost::pump(InputSink& sink, PumpReason) {
    if (quitting_) throw QuitRequested();
    // A pump that came without a wait (one a little ahead of real time does not sleep) still
    // belongs to the frame whose time it reached.
    while (game_t_ >= next_frame_game()) yield_once();
    std::size_t taken = 0;
    for (const Waiting& w : waiting_) {
        const double due = stamp_after(stamp_, stamp_frame_, w.frame);
        if (game_t_ < due) break;
        stamp_ = due;
        stamp_frame_ = w.frame;
        for (const CoreInput& in : w.inputs) {
            switch (in.kind) {
                case CoreInput::Kind::key: input_.key(in.code); break;
                case CoreInput::Kind::motion: input_.motion(in.value); break;
                case CoreInput::Kind::button: input_.button(in.value, in.down); break;
            }
        }
        ++taken;
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(taken));
    (void)input_.deliver(sink);
}

void FrameHost::present(const Screen& screen) { screen_ = &screen; }

void FrameHost::finished(const Screen& screen) {
    // The machine goes with the program: its last picture stays on show.
    renderer_.update(screen, blink_phases(clock_));
    last_ = renderer_.picture();
    ended_ = true;
    screen_ = nullptr;
}

const Picture* FrameHost::picture() {
    const Picture* p = nullptr;
    if (screen_) {
        renderer_.update(*screen_, blink_phases(static_cast<double>(frame_ + 1) / kFramesPerSecond));
        p = &renderer_.picture();
    } else if (ended_) {
        p = &last_;
    }
    size_changed_ = p && (p->width != last_width_ || p->height != last_height_);
    if (p) last_width_ = p->width, last_height_ = p->height;
    return p;
}

void FrameHost::rest_quiet_speaker() {
    if (synth_ && frame_start_sample() >= last_end_ + static_cast<std::int64_t>(kQuietSeconds * kSampleRate)) {
        synth_.reset();
        last_end_ = -1;
    }
}

void FrameHost::speaker(const ToneSchedule& tone) {
    const std::int64_t now = frame_start_sample();
    // Frame time is exact here: a tone lies on the very sample of its start, never before the
    // frame being made (whose samples are not rendered yet).
    std::int64_t start = std::max(now, static_cast<std::int64_t>(std::llround(tone.host_start * kSampleRate)));
    if (tone.length <= 0) {
        if (tone.ticks == 0 && synth_) {
            synth_->silence_from(start - synth_base_);  // a zero duration stops the speaker
            last_end_ = std::min(last_end_, start);
            last_game_end_ = -1;
        }
        return;
    }
    if (!synth_) {
        synth_ = std::make_unique<ToneSynth>(kSampleRate);
        synth_base_ = now;
    }
    // A tone queued behind another starts on the sample where that one ends, exactly (the kit's
    // join rule: no tolerance, as game time and sample time are one here).
    if (last_end_ >= 0 && tone.start == last_game_end_) start = std::max(now, last_end_);
    const std::int64_t end = start + std::max<std::int64_t>(1, std::llround(tone.length * kSampleRate));
    synth_->add(start - synth_base_, end - synth_base_, tone.frequency);
    last_end_ = std::max(last_end_, end);
    last_game_end_ = tone.start + tone.length;
}

const std::vector<std::int16_t>& FrameHost::render_audio() {
    const int n = samples_in_frame(frame_);
    stereo_.assign(static_cast<std::size_t>(n) * 2, 0);
    if (!synth_) return stereo_;
    settle_audio();
    mono_.resize(static_cast<std::size_t>(n));
    synth_->render(mono_.data(), n);
    for (int i = 0; i < n; ++i) {
        const float v = std::clamp(mono_[static_cast<std::size_t>(i)], -1.0f, 1.0f);
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
        stereo_[static_cast<std::size_t>(i) * 2] = s;
        stereo_[static_cast<std::size_t>(i) * 2 + 1] = s;
    }
    return stereo_;
}

void FrameHost::settle_audio() {
    if (!synth_) return;
    // Frames skipped since the synthesiser was made (a replay) are rendered now, unheard.
    std::int64_t behind = frame_start_sample() - synth_base_ - synth_->position();
    while (behind > 0) {
        const int n = static_cast<int>(std::min<std::int64_t>(behind, 4096));
        mono_.resize(static_cast<std::size_t>(n));
        synth_->render(mono_.data(), n);
        behind -= n;
    }
}

}  // namespace zk
