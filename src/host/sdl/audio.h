#pragma once
#include <SDL.h>

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "host/common/tone_synth.h"
#include "boundary/host.h"

namespace zk {

// Tones on the default audio device. Each tone comes with its start on the host's clock (the
// pacer's mapping of game time) and is laid on the device's sample clock, which is kept locked to
// the host's clock, a fixed latency later: long enough that the callback has never rendered past
// a tone's start when it is handed over. A tone that follows another in game time starts on the
// sample where that one ends, so a sequence plays without gaps or overlaps. Without a device (or
// with SDL's dummy driver) it tells so in one line and stays silent.
class AudioOut {
public:
    static constexpr int kSampleRate = 48000;
    // 512 samples: with 256, PulseAudio's server-side buffer (one callback's worth) ran dry under
    // load and played gaps of silence.
    static constexpr int kBufferSamples = 512;
    // How far ahead of the smoothed clock a callback may render: one buffer in steady play
    // (measured 10.4 to 11.2 ms through PulseAudio), two when the device catches up after a late
    // callback by asking for the next one at once (measured up to 21.6 ms under load). Tones are
    // laid that far after their time, and a little more.
    static constexpr int kLatencyBuffers = 2;
    static constexpr double kJitterMargin = 0.002;
    static constexpr double kMaxLatency = 0.028;

    AudioOut(std::ostream& notices, std::function<double()> clock);
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    bool active() const { return device_ != 0; }
    // How far after its start on the host's clock a tone is laid on the device, so that it is
    // rendered whole: two buffers and a margin for the callback's jitter (23.3 ms at 48 kHz).
    double latency() const { return latency_; }
    // The tone as the speaker model scheduled it.
    void play(const ToneSchedule& tone);
    void tone(double start, double end, double hz);
    void silence(double at);
    // The factor on every sample from the next buffer on (the host's volume and mute), 0..1.
    void set_gain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
    // The furthest ahead of the host's clock that the callback has rendered, in seconds: the
    // latency must be longer than this, or a tone handed over at once would be clipped.
    double largest_lead() const { return largest_lead_.load(std::memory_order_relaxed); }

private:
    struct Command {
        double start, end, hz;
        bool silence;
        bool follows = false;  // starts where the tone before it ends
    };
    static void SDLCALL callback(void* self, Uint8* stream, int len);
    void fill(float* out, int n);
    void submit(const Command& c);

    std::function<double()> clock_;
    SDL_AudioDeviceID device_ = 0;
    double latency_ = static_cast<double>(kLatencyBuffers * kBufferSamples) / kSampleRate + kJitterMargin;
    std::unique_ptr<ToneSynth> synth_;
    std::vector<Command> pending_;  // guarded by the device lock
    std::vector<Command> taken_;    // the callback's own
    double base_ = 0;               // host time at which sample 0 was due
    bool clock_started_ = false;
    std::atomic<float> gain_{1.0f};
    float applied_gain_ = 1.0f;  // the callback's own: where the last buffer's ramp ended
    std::int64_t last_end_ = -1;  // the callback's: sample at which the last tone ends
    std::atomic<double> largest_lead_{0};
    double last_game_end_ = -1;  // game time at which the last tone handed over ends
};

}  // namespace zk
