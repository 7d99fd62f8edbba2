#include "host/common/tone_synth.h"

#include <algorithm>
#include <cmath>

namespace zk {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The residual of a unit step smoothed over one sample on each side (2-point PolyBLEP).
double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

Biquad Biquad::low_pass(double rate, double hz, double q) {
    const double w = 2 * kPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0_ = (1 - c) / 2 / a0, f.b1_ = (1 - c) / a0, f.b2_ = (1 - c) / 2 / a0;
    f.a1_ = -2 * c / a0, f.a2_ = (1 - alpha) / a0;
    return f;
}

Biquad Biquad::high_pass(double rate, double hz, double q) {
    const double w = 2 * kPi * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    Biquad f;
    f.b0_ = (1 + c) / 2 / a0, f.b1_ = -(1 + c) / a0, f.b2_ = (1 + c) / 2 / a0;
    f.a1_ = -2 * c / a0, f.a2_ = (1 - alpha) / a0;
    return f;
}

ToneSynth::ToneSynth(double sample_rate)
    : rate_(sample_rate),
      env_step_(1.0 / (kRampSeconds * sample_rate)),
      // Q below 0.707: a soft knee, no resonant peak.
      high_(Biquad::high_pass(sample_rate, kHighPassHz, 0.6)),
      low_(Biquad::low_pass(sample_rate, kLowPassHz, 0.6)) {}

void ToneSynth::add(std::int64_t start, std::int64_t end, double hz) {
    start = std::max(start, pos_);  // a late tone keeps its end, so it stays in step
    if (end <= start) return;
    // The speaker plays one tone at a time: a tone starting earlier than the last one's end cuts it.
    while (!tones_.empty() && tones_.back().start >= start) tones_.pop_back();
    if (!tones_.empty()) tones_.back().end = std::min(tones_.back().end, start);
    tones_.push_back({start, end, hz});
}

void ToneSynth::silence_from(std::int64_t sample) {
    while (!tones_.empty() && tones_.back().start >= sample) tones_.pop_back();
    if (!tones_.empty()) tones_.back().end = std::min(tones_.back().end, std::max(sample, pos_));
}

std::vector<double> ToneSynth::state() const {
    std::vector<double> v{static_cast<double>(pos_), phase_, hz_, env_};
    for (Biquad f : {high_, low_}) v.insert(v.end(), f.memory(), f.memory() + 4);
    for (const Tone& t : tones_) v.insert(v.end(), {static_cast<double>(t.start), static_cast<double>(t.end), t.hz});
    return v;
}

bool ToneSynth::restore(const std::vector<double>& v) {
    constexpr double kMostSamples = 9007199254740992.0;  // 2^53: whole numbers all
    auto sample = [&](double x) { return x >= 0 && x <= kMostSamples && x == std::floor(x); };
    if (v.size() < 12 || (v.size() - 12) % 3 != 0 || !sample(v[0]) || !(v[3] >= 0 && v[3] <= 1)) return false;
    for (double x : v)
        if (!std::isfinite(x)) return false;
    for (std::size_t i = 12; i < v.size(); i += 3)
        if (!sample(v[i]) || !sample(v[i + 1])) return false;
    pos_ = static_cast<std::int64_t>(v[0]), phase_ = v[1], hz_ = v[2], env_ = v[3];
    std::copy(v.begin() + 4, v.begin() + 8, high_.memory());
    std::copy(v.begin() + 8, v.begin() + 12, low_.memory());
    tones_.clear();
    for (std::size_t i = 12; i < v.size(); i += 3)
        tones_.push_back({static_cast<std::int64_t>(v[i]), static_cast<std::int64_t>(v[i + 1]), v[i + 2]});
    return true;
}

void ToneSynth::render(float* out, int n) {
    for (int i = 0; i < n; ++i, ++pos_) {
        while (!tones_.empty() && tones_.front().end <= pos_) tones_.pop_front();
        bool gate = false;
        if (!tones_.empty() && tones_.front().start <= pos_) {
            const double hz = tones_.front().hz;
            if (hz > 0 && hz <= kHighestAudible) {
                gate = true;
                hz_ = hz;  // the frequency changes at once, the phase runs on, as on the speaker
            }
        }
        env_ = gate ? std::min(1.0, env_ + env_step_) : std::max(0.0, env_ - env_step_);
        double v = 0;
        if (env_ > 0 && hz_ > 0) {
            const double dt = std::min(hz_ / rate_, 0.5);
            double square = phase_ < 0.5 ? 1.0 : -1.0;
            square += poly_blep(phase_, dt);
            // The falling edge half a period on (the wrap is exact, as fmod's would be).
            const double half = phase_ + 0.5 >= 1.0 ? phase_ + 0.5 - 1.0 : phase_ + 0.5;
            square -= poly_blep(half, dt);
            v = kLevel * env_ * square;
            phase_ += dt;
            if (phase_ >= 1.0) phase_ -= 1.0;
        } else {
            phase_ = 0;  // the next tone starts on a rising edge
        }
        out[i] = low_.step(high_.step(static_cast<float>(v)));
    }
}

}  // namespace zk
