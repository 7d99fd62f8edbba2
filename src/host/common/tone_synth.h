#pragma once
#include <cstdint>
#include <deque>
#include <vector>

namespace zk {

// A second-order filter section (RBJ biquad), direct form I.
class Biquad {
public:
    static Biquad low_pass(double sample_rate, double hz, double q);
    static Biquad high_pass(double sample_rate, double hz, double q);
    float step(float x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return static_cast<float>(y);
    }

    // What it holds of the samples before (its input's and output's last two).
    double* memory() { return &x1_; }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The PC speaker as a small loudspeaker hears it: tones laid on a sample clock, each a
// band-limited square wave (PolyBLEP) switched on and off with short ramps so that edges do not
// click, through a gentle high-pass and low-pass.
class ToneSynth {
public:
    static constexpr double kRampSeconds = 0.001;
    static constexpr double kHighPassHz = 120;
    static constexpr double kLowPassHz = 4000;
    static constexpr double kLevel = 0.2;             // peak of the square before the filters
    static constexpr double kHighestAudible = 20000;  // above this a tone is a pause

    explicit ToneSynth(double sample_rate);

    // A tone over samples [start, end) at hz. Tones come in the order they start.
    void add(std::int64_t start, std::int64_t end, double hz);
    // The speaker falls silent at this sample: tones after it are dropped, the one sounding ends.
    void silence_from(std::int64_t sample);
    // Renders the next n samples.
    void render(float* out, int n);

    std::int64_t position() const { return pos_; }
    double sample_rate() const { return rate_; }
    std::size_t queued() const { return tones_.size(); }
    // Everything it holds, as numbers, and back: so that a save state can carry the sound as it
    // is instead of rendering the session's again. restore() refuses numbers it did not write.
    std::vector<double> state() const;
    bool restore(const std::vector<double>& numbers);

private:
    struct Tone {
        std::int64_t start, end;
        double hz;
    };

    double rate_;
    std::int64_t pos_ = 0;
    std::deque<Tone> tones_;
    double phase_ = 0;  // 0..1 through one period
    double hz_ = 0;     // frequency of the oscillator (kept through the ramp down)
    double env_ = 0;    // 0..1
    double env_step_;
    Biquad high_, low_;
};

}  // namespace zk
