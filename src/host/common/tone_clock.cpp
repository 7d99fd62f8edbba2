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

void ToneClock::open(int rate, bool exact) {
    std::lock_guard<std::mutex> lock(mutex_);
    exact_ = exact;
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

std::vector<double> ToneClock::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<double> v{sample_zero_at_, clock_started_ ? 1.0 : 0.0, gain_applied_,
                          static_cast<double>(last_tone_end_), static_cast<double>(queued_.size())};
    for (const ToneOrSilence& t : queued_)
        v.insert(v.end(), {t.start, t.end, t.hz, t.silence ? 1.0 : 0.0, t.follows ? 1.0 : 0.0});
    if (synth_) {
        const std::vector<double> s = synth_->state();
        v.insert(v.end(), s.begin(), s.end());
    }
    return v;
}

bool ToneClock::restore(const std::vector<double>& v) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!synth_ || v.size() < 5 || !(v[4] >= 0 && v[4] <= 1e6 && v[4] == std::floor(v[4])) ||
        v.size() < 5 + 5 * static_cast<std::size_t>(v[4]) || !(v[3] >= -1 && v[3] <= 9007199254740992.0) ||
        !std::isfinite(v[0]) || !std::isfinite(v[2]))
        return false;
    const std::size_t queued = static_cast<std::size_t>(v[4]), synth_at = 5 + 5 * queued;
    if (!synth_->restore(std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(synth_at), v.end()))) return false;
    sample_zero_at_ = v[0], clock_started_ = v[1] != 0, gain_applied_ = static_cast<float>(v[2]);
    last_tone_end_ = static_cast<std::int64_t>(v[3]);
    queued_.clear();
    for (std::size_t i = 5; i < synth_at; i += 5)
        queued_.push_back({v[i], v[i + 1], v[i + 2], v[i + 3] != 0, v[i + 4] != 0});
    return true;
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
    } else if (!exact_) {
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
