#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/common/tone_synth.h"

namespace zk {
namespace {

constexpr double kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

std::vector<float> render(ToneSynth& s, int n) {
    std::vector<float> out(static_cast<std::size_t>(n));
    s.render(out.data(), n);
    return out;
}

// Amplitude of the component at hz over samples [from, to) (Goertzel, Hann window).
double amplitude_at(const std::vector<float>& x, std::size_t from, std::size_t to, double hz) {
    const double w = 2 * kPi * hz / kRate, coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0, wsum = 0;
    const std::size_t n = to - from;
    for (std::size_t i = 0; i < n; ++i) {
        const double win = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1));
        wsum += win;
        const double s0 = x[from + i] * win + coeff * s1 - s2;
        s2 = s1, s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / wsum;
}

double peak(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, static_cast<double>(std::abs(x[i])));
    return p;
}

double largest_step(const std::vector<float>& x) {
    double d = 0;
    for (std::size_t i = 1; i < x.size(); ++i) d = std::max(d, static_cast<double>(std::abs(x[i] - x[i - 1])));
    return d;
}

TEST(ToneSynth, SilentWithoutAnAudibleTone) {
    const struct {
        const char* what;
        double hz;
        std::int64_t length;
    } cases[] = {{"nothing queued", 0, 0}, {"a pause above hearing", 30594, 4800}, {"zero length", 440, 0}};
    for (const auto& c : cases) {
        ToneSynth s(kRate);
        if (c.hz > 0) s.add(100, 100 + c.length, c.hz);
        const auto x = render(s, 9600);
        EXPECT_EQ(peak(x, 0, x.size()), 0.0) << c.what;
    }
}

TEST(ToneSynth, SquareWaveAtItsFrequencyAndLevel) {
    ToneSynth s(kRate);
    s.add(0, 24000, 400);
    const auto x = render(s, 24000);
    const double fundamental = amplitude_at(x, 4800, 24000, 400);
    // A square of peak L has a fundamental of 4L/pi; the filters take little of it at 400 Hz.
    EXPECT_NEAR(fundamental / (4 * ToneSynth::kLevel / kPi), 1.0, 0.1);
    EXPECT_NEAR(amplitude_at(x, 4800, 24000, 1200) / fundamental, 1.0 / 3, 0.06);  // odd harmonics
    EXPECT_LT(amplitude_at(x, 4800, 24000, 800) / fundamental, 0.01);              // no even ones
    EXPECT_LT(peak(x, 0, x.size()), 2 * ToneSynth::kLevel);
}

TEST(ToneSynth, HighTonesDoNotAlias) {
    // 3100 Hz: a naive square's 15th harmonic (46500 Hz) would fold back to 1500 Hz at 1/15 of
    // the fundamental, well inside the pass band.
    ToneSynth s(kRate);
    s.add(0, 48000, 3100);
    const auto x = render(s, 48000);
    const double fundamental = amplitude_at(x, 4800, 48000, 3100);
    EXPECT_LT(amplitude_at(x, 4800, 48000, 1500) / fundamental, 0.005);
    EXPECT_LT(amplitude_at(x, 4800, 48000, 7700) / fundamental, 0.02);  // the 13th's fold
}

TEST(ToneSynth, SpeakerShapeCutsLowsAndHighs) {
    auto fundamental_of = [](double hz) {
        ToneSynth s(kRate);
        s.add(0, 48000, hz);
        const auto x = render(s, 48000);
        return amplitude_at(x, 9600, 48000, hz) / (4 * ToneSynth::kLevel / kPi);
    };
    EXPECT_GT(fundamental_of(1000), 0.9);
    EXPECT_LT(fundamental_of(60), 0.35);    // an octave below the high-pass
    EXPECT_LT(fundamental_of(12000), 0.2);  // well above the low-pass
}

TEST(ToneSynth, EdgesRampInsteadOfClicking) {
    ToneSynth s(kRate);
    s.add(480, 480 + 4800, 500);
    const auto x = render(s, 9600);
    EXPECT_EQ(peak(x, 0, 480), 0.0);
    EXPECT_LT(peak(x, 480, 490), 0.2 * ToneSynth::kLevel);  // 10 samples into the 48-sample ramp
    EXPECT_GT(peak(x, 600, 5280), ToneSynth::kLevel);
    EXPECT_LT(peak(x, 5280 + 48 + 480, 9600), 0.01);  // silent again after the ramp and the filters
    EXPECT_LT(largest_step(x), ToneSynth::kLevel);    // a hard-switched square would step by twice that
}

TEST(ToneSynth, BackToBackTonesRunOnWithoutADip) {
    ToneSynth s(kRate);
    s.add(0, 2400, 1000);
    s.add(2400, 4800, 1500);
    const auto x = render(s, 4800);
    EXPECT_GT(peak(x, 2400 - 48, 2400 + 48), 0.8 * ToneSynth::kLevel);  // no ramp down and up between them
    EXPECT_GT(amplitude_at(x, 2400, 4800, 1500), ToneSynth::kLevel);
}

TEST(ToneSynth, SilenceAndLateTones) {
    ToneSynth s(kRate);
    s.add(0, 48000, 800);
    s.add(48000, 96000, 900);
    render(s, 4800);
    s.silence_from(4800);  // cuts the one sounding and drops the one waiting
    EXPECT_EQ(s.queued(), 1u);
    auto x = render(s, 4800);
    EXPECT_LT(peak(x, 480, 4800), 0.01);

    // A tone handed over after its start sounds for what is left of it.
    s.add(s.position() - 2400, s.position() + 2400, 600);
    x = render(s, 4800);
    EXPECT_GT(peak(x, 96, 2400), 0.8 * ToneSynth::kLevel);
    EXPECT_LT(peak(x, 2400 + 48 + 480, 4800), 0.01);
}

}  // namespace
}  // namespace zk
