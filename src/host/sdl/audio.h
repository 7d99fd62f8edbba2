#pragma once
#include <SDL.h>

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "host/common/tone_synth.h"

namespace zk {

// Tones on the default audio device. Times are seconds on the host's clock at which a tone is to
// be heard; the device's sample clock is kept locked to that clock. Without a device (or with
// SDL's dummy driver) it tells so in one line and stays silent.
class AudioOut {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kBufferSamples = 256;
    static constexpr double kMaxLatency = 0.028;

    AudioOut(std::ostream& notices, std::function<double()> clock);
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    bool active() const { return device_ != 0; }
    // How far ahead of its time a tone must be handed over to be rendered whole: one buffer and a
    // margin for the callback's jitter.
    double latency() const { return latency_; }
    void tone(double start, double end, double hz);
    void silence(double at);
    // The factor on every sample from the next buffer on (the host's volume and mute), 0..1.
    void set_gain(float gain) { gain_.store(gain, std::memory_order_relaxed); }

private:
    struct Command {
        double start, end, hz;
        bool silence;
    };
    static void SDLCALL callback(void* self, Uint8* stream, int len);
    void fill(float* out, int n);
    void submit(const Command& c);

    std::function<double()> clock_;
    SDL_AudioDeviceID device_ = 0;
    double latency_ = 0.015;
    std::unique_ptr<ToneSynth> synth_;
    std::vector<Command> pending_;  // guarded by the device lock
    std::vector<Command> taken_;    // the callback's own
    double base_ = 0;               // host time at which sample 0 was due
    bool clock_started_ = false;
    std::atomic<float> gain_{1.0f};
    float applied_gain_ = 1.0f;  // the callback's own: where the last buffer's ramp ended
};

}  // namespace zk
