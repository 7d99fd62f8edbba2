// The sample clock under the device's pulls as they come: steady, from a device whose clock runs
// a little fast or slow, with jitter, and after a stall. Each tone must be heard at its time.
#include "host/common/tone_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "support/rng.h"

namespace zk {
namespace {

constexpr int kRate = 48000;
constexpr int kPull = 512;

// A device pulling the clock: pull j is made at platform time `at(j)`, and its i-th sample is
// heard at at(j) + i / kRate. Returns when each tone (laid 1 s apart) is first heard.
std::vector<double> heard(const std::function<double(int)>& at, int tones) {
    ToneClock clock(1.0f);
    clock.open(kRate);
    std::vector<double> onsets;
    std::vector<float> out(kPull);
    double next_tone = 1.0;
    for (int j = 0; onsets.size() < static_cast<std::size_t>(tones) && j < 100000; ++j) {
        const double now = at(j);
        if (next_tone - now < 0.02) {  // queued 20 ms ahead, as the kit's latency does
            clock.queue({next_tone, next_tone + 0.1, 500, false, false});
            next_tone += 1.0;
        }
        clock.render(out.data(), kPull, now);
        for (int i = 0; i < kPull; ++i) {
            const double t = now + static_cast<double>(i) / kRate;
            if (std::abs(out[static_cast<std::size_t>(i)]) > 0.02f && (onsets.empty() || t - onsets.back() > 0.5))
                onsets.push_back(t);
        }
    }
    return onsets;
}

TEST(ToneClock, EachToneIsHeardAtItsTimeHoweverTheDevicePulls) {
    const double buffer = static_cast<double>(kPull) / kRate;
    testing::Rng rng(7);
    std::vector<double> jitter(20000);
    for (double& j : jitter) j = (rng.unit() - 0.5) * 0.002;  // +-1 ms
    const struct {
        const char* what;
        std::function<double(int)> at;
    } cases[] = {
        {"steady", [&](int j) { return j * buffer; }},
        {"the device's clock 0.1 % fast", [&](int j) { return j * buffer * 0.999; }},
        {"the device's clock 0.1 % slow", [&](int j) { return j * buffer * 1.001; }},
        {"each pull up to 1 ms early or late", [&](int j) { return j * buffer + jitter[static_cast<std::size_t>(j)]; }},
        {"a stall of 0.2 s after 2.5 s", [&](int j) { return j * buffer + (j * buffer > 2.5 ? 0.2 : 0.0); }},
    };
    for (const auto& c : cases) {
        const std::vector<double> onsets = heard(c.at, 8);
        ASSERT_EQ(onsets.size(), 8u) << c.what;
        for (std::size_t k = 0; k < onsets.size(); ++k)
            EXPECT_NEAR(onsets[k], 1.0 + static_cast<double>(k), 0.0015) << c.what << ", tone " << k;
    }
}

}  // namespace
}  // namespace zk
