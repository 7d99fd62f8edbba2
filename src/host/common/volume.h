#pragma once
#include <string>

namespace zk {

// The host's sound level: 0..100 in steps of 10 from the keys, and a mute that keeps the level.
class Volume {
public:
    static constexpr int kStep = 10;

    explicit Volume(int level = 100, bool muted = false) : level_(clamp(level)), muted_(muted) {}

    int level() const { return level_; }
    bool muted() const { return muted_; }
    // The factor on every sample: the level as a fraction, 0 when muted.
    float gain() const { return muted_ ? 0.0f : static_cast<float>(level_) / 100.0f; }

    // Whether the level changed (not at a limit).
    bool louder() { return set(level_ + kStep); }
    bool quieter() { return set(level_ - kStep); }
    void toggle_mute() { muted_ = !muted_; }

    // "volume 70", "volume 70, muted": the line the window prints when it changes.
    std::string describe() const { return "volume " + std::to_string(level_) + (muted_ ? ", muted" : ""); }

private:
    static int clamp(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }
    bool set(int v) {
        const int before = level_;
        level_ = clamp(v);
        return level_ != before;
    }
    int level_;
    bool muted_;
};

// Scales n samples by a gain that moves from `from` to `to` across them, so that a change of
// volume does not click.
inline void apply_gain(float* samples, int n, float from, float to) {
    if (from == 1.0f && to == 1.0f) return;
    const float step = n > 0 ? (to - from) / static_cast<float>(n) : 0.0f;
    for (int i = 0; i < n; ++i) samples[i] *= from + step * static_cast<float>(i + 1);
}

}  // namespace zk
