#pragma once
#include <SDL.h>

#include <functional>

#include "host/common/platform.h"

namespace zk {

// The default audio device as the kit's sound stream: SDL's callback pulls the kit's samples
// (mono floats), telling the platform's time at each pull. No device, or SDL's dummy driver, is
// "no sound" with the reason.
class SdlAudio {
public:
    static constexpr int kSampleRate = 48000;
    // 512 samples: with 256, PulseAudio's server-side buffer (one callback's worth) ran dry under
    // load and played gaps of silence.
    static constexpr int kBufferSamples = 512;

    explicit SdlAudio(std::function<double()> clock) : clock_(std::move(clock)) {}
    ~SdlAudio() { close(); }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    AudioOpened open(AudioSource& source);
    void run(bool on);
    void close();
    SDL_AudioDeviceID device() const { return device_; }

private:
    static void SDLCALL callback(void* self, Uint8* stream, int len);

    std::function<double()> clock_;
    AudioSource* source_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace zk
