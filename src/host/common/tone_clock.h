// Tones and silences laid on a sample clock locked to the platform's clock: queued from the game's
// thread, rendered where the device pulls (its own thread, the page's loop, a core's frame).
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/common/platform.h"
#include "host/common/tone_synth.h"

namespace zk {

// A tone or a silence, in the platform's time.
struct ToneOrSilence {
    double start = 0, end = 0, hz = 0;
    bool silence = false;
    bool follows = false;  // starts on the sample the tone before it ends
};

class ToneClock final : public AudioSource {
public:
    explicit ToneClock(float gain) : gain_(gain), gain_applied_(gain) {}

    // A stream at `rate` samples a second starts: its clock is taken afresh at the first pull (and
    // after a stop). An exact stream's pulls come each at its own time, so its clock never slides.
    void open(int rate, bool exact = false);
    // No stream: what was queued is dropped, pulls give silence.
    void close();
    void queue(const ToneOrSilence& t);
    void set_gain(float gain);
    // The furthest a pull has rendered ahead of the platform's clock.
    double largest_lead() const;

    void render(float* out, int n, double now) override;

    // The clock and its synthesiser as numbers, and back (a libretro core's state carries them);
    // restore() refuses numbers it did not write, and leaves the clock as it was.
    std::vector<double> state() const;
    bool restore(const std::vector<double>& numbers);

private:
    mutable std::mutex mutex_;
    std::unique_ptr<ToneSynth> synth_;
    std::vector<ToneOrSilence> queued_;
    std::vector<ToneOrSilence> rendering_;  // the pull's own, taken from queued_ (its memory kept)
    double sample_zero_at_ = 0;             // the platform time of the synth's sample 0
    bool clock_started_ = false, exact_ = false;
    float gain_, gain_applied_;
    std::int64_t last_tone_end_ = -1;  // the sample the last tone laid ends on; -1 after a silence
    double largest_lead_ = 0;
};

}  // namespace zk
