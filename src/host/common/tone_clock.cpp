// The sample clock: tones laid on the synth's samples at their platform time, the clock slid
// gently towards the device's pulls.
#include "host/common/tone_clock.h"

#include <algorithm>
#include <cmath>

#include "host/common/volume.h"

namespace zk {
namespace {

// Beyond this the device has stalled or skipped: take its clock afresh instead of sliding.
constexpr double kResyncSeconds = 0.04;
// How much of the clock error one pull corrects: slow enough to smooth the pull's jitter.
constexpr double kClockGain = 0.02;

}  // namespace

void ToneClock::open(int rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    synth_ = std::make_unique<ToneSynth>(rate);
    queued_.clear();
    clock_started_ = false;
    last_tone_end_ = -1;
}

void ToneClock::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    synth_.reset();
    queued_.clear();
}

void ToneClock::queue(const ToneOrSilence& t) {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(t);
}

void ToneClock::set_gain(float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    gain_ = gain;
}

double ToneClock::largest_lead() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return largest_lead_;
}

void ToneClock::render(float* out, int n, double now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!synth_) {
        std::fill_n(out, n, 0.0f);
        return;
    }
    ToneSynth& synth = *synth_;
    const double rate = synth.sample_rate();
    const double due = sample_zero_at_ + static_cast<double>(synth.position()) / rate;
    if (!clock_started_ || std::abs(now - due) > kResyncSeconds) {
        sample_zero_at_ = now - static_cast<double>(synth.position()) / rate;
        clock_started_ = true;
    } else {
        sample_zero_at_ += (now - due) * kClockGain;
    }
    rendering_.clear();
    rendering_.swap(queued_);
    auto sample_at = [&](double t) { return static_cast<std::int64_t>(std::llround((t - sample_zero_at_) * rate)); };
    for (const ToneOrSilence& c : rendering_) {
        if (c.silence) {
            synth.silence_from(sample_at(c.start));
            last_tone_end_ = -1;
            continue;
        }
        // The speaker model's queue is exact: a tone behind another starts where it ends, to the
        // sample, whatever rounding or clock correction came in between.
        const std::int64_t start = c.follows && last_tone_end_ >= 0 ? last_tone_end_ : sample_at(c.start);
        const std::int64_t end = start + std::llround((c.end - c.start) * rate);
        synth.add(start, end, c.hz);
        last_tone_end_ = end;
    }
    synth.render(out, n);
    // How far ahead of the platform's clock this pull has rendered.
    largest_lead_ = std::max(largest_lead_, sample_zero_at_ + static_cast<double>(synth.position()) / rate - now);
    apply_gain(out, n, gain_applied_, gain_);
    gain_applied_ = gain_;
}

}  // namespace zk
