#include "host/sdl/audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "host/common/volume.h"

namespace zk {
namespace {

// Beyond this the device has stalled or skipped: take its clock afresh instead of sliding.
constexpr double kResyncSeconds = 0.04;
// How much of the clock error one callback corrects: slow enough to smooth the callback's jitter.
constexpr double kClockGain = 0.02;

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

AudioOut::AudioOut(std::ostream& notices, std::function<double()> clock) : clock_(std::move(clock)) {
    auto silent = [&](const std::string& why) { notices << "zun-korba: no sound (" << why << "); playing silently\n"; };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silent(SDL_GetError());
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) {
        silent("the dummy audio driver");
        return;
    }
    if (driver && std::strcmp(driver, "alsa") == 0) quiet_alsa();
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &AudioOut::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        silent(SDL_GetError());
        return;
    }
    synth_ = std::make_unique<ToneSynth>(have.freq);
    latency_ = std::min(kMaxLatency, static_cast<double>(kLatencyBuffers * have.samples) / have.freq + kJitterMargin);
    SDL_PauseAudioDevice(device_, 0);
}

AudioOut::~AudioOut() {
    if (device_) SDL_CloseAudioDevice(device_);
    // The audio subsystem stays up: stopping it waits for its device watcher (up to 0.1 s with
    // ALSA), and a closed window must end the program at once. The process's end stops it.
}

void AudioOut::submit(const Command& c) {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    pending_.push_back(c);
    SDL_UnlockAudioDevice(device_);
}

void AudioOut::tone(double start, double end, double hz) { submit({start, end, hz, false}); }

void AudioOut::play(const ToneSchedule& t) {
    if (!device_) return;
    const double start = t.host_start + latency_;
    if (t.length <= 0) {
        if (t.ticks == 0) {
            silence(start);  // a zero duration stops the speaker
            last_game_end_ = -1;
        }
        return;
    }
    const bool follows = last_game_end_ >= 0 && t.start == last_game_end_;
    submit({start, start + t.length, t.frequency, false, follows});
    last_game_end_ = t.start + t.length;
}

void AudioOut::silence(double at) { submit({at, at, 0, true}); }

void SDLCALL AudioOut::callback(void* self, Uint8* stream, int len) {
    static_cast<AudioOut*>(self)->fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void AudioOut::fill(float* out, int n) {
    ToneSynth& synth = *synth_;
    const double rate = synth.sample_rate();
    const double now = clock_();
    const double due = base_ + static_cast<double>(synth.position()) / rate;
    if (!clock_started_ || std::abs(now - due) > kResyncSeconds) {
        base_ = now - static_cast<double>(synth.position()) / rate;
        clock_started_ = true;
    } else {
        base_ += (now - due) * kClockGain;
    }
    taken_.clear();
    taken_.swap(pending_);  // the device lock is held while the callback runs
    auto sample_at = [&](double t) { return static_cast<std::int64_t>(std::llround((t - base_) * rate)); };
    for (const Command& c : taken_) {
        if (c.silence) {
            synth.silence_from(sample_at(c.start));
            last_end_ = -1;
            continue;
        }
        // The speaker model's queue is exact: a tone behind another starts where it ends, to
        // the sample, whatever rounding or clock correction came in between.
        const std::int64_t start = c.follows && last_end_ >= 0 ? last_end_ : sample_at(c.start);
        const std::int64_t end = start + std::llround((c.end - c.start) * rate);
        synth.add(start, end, c.hz);
        last_end_ = end;
    }
    synth.render(out, n);
    // How far ahead of the host's clock this callback has rendered.
    const double lead = base_ + static_cast<double>(synth.position()) / rate - now;
    if (lead > largest_lead_.load(std::memory_order_relaxed)) largest_lead_.store(lead, std::memory_order_relaxed);
    const float gain = gain_.load(std::memory_order_relaxed);
    apply_gain(out, n, applied_gain_, gain);
    applied_gain_ = gain;
}

}  // namespace zk
