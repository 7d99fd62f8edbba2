#include "host/sdl/audio.h"

#include <cstring>
#include <string>

#include "host/sdl/pulse_probe.h"

namespace zk {
namespace {

void no_alsa_report(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library reports a missing card on standard error itself, in eight lines, before SDL
// hands us the same failure to tell in one: its own reports are turned off.
void quiet_alsa() {
    using Report = void (*)(const char*, int, const char*, int, const char*, ...);
    void* lib = SDL_LoadObject("libasound.so.2");  // loaded already by SDL's ALSA driver
    if (!lib) return;
    if (auto set = reinterpret_cast<int (*)(Report)>(SDL_LoadFunction(lib, "snd_lib_error_set_handler")))
        set(&no_alsa_report);
    SDL_UnloadObject(lib);
}

}  // namespace

AudioOpened SdlAudio::open(AudioSource& source) {
    close();
    AudioOpened out;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        // SDL's PulseAudio driver crashes at start on a server with no devices: asked first.
        if (const PulseProbe pulse = probe_pulse_server(); !pulse.safe) {
            out.why_not = pulse.why;
            return out;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            out.why_not = SDL_GetError();
            return out;
        }
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) {
        out.why_not = "the dummy audio driver";
        return out;
    }
    if (driver && std::strcmp(driver, "alsa") == 0) quiet_alsa();
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    source_ = &source;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        out.why_not = SDL_GetError();
        return out;
    }
    out.rate = have.freq;
    out.buffer = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    return out;
}

void SdlAudio::run(bool on) {
    if (device_) SDL_PauseAudioDevice(device_, on ? 0 : 1);
}

void SdlAudio::close() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    // The audio subsystem stays up: stopping it waits for its device watcher (up to 0.1 s with
    // ALSA), and a closed window must end the program at once. The process's end stops it.
}

void SDLCALL SdlAudio::callback(void* self, Uint8* stream, int len) {
    auto* a = static_cast<SdlAudio*>(self);
    a->source_->render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)), a->clock_());
}

}  // namespace zk
