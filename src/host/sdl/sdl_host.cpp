#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <thread>

#include "host/sdl/audio.h"
#include "host/sdl/input.h"
#include "host/sdl/picture_out.h"
#include "host/sdl/window.h"

namespace zk {
namespace {

// The VGA's blink counter runs at the refresh rate: the cursor changes every 8 frames, blinking
// characters every 16 (about 2 Hz).
constexpr double kVgaRefreshHz = 70.086;

// Waiting on events in steps no longer than this keeps a quit prompt even if no event wakes us.
constexpr double kLongestWait = 0.1;

Phases phases_at(double t) {
    const auto frame = static_cast<long long>(t * kVgaRefreshHz);
    return {((frame >> 4) & 1) == 0, ((frame >> 3) & 1) == 0};
}

}  // namespace

SdlHost::SdlHost(const SdlHostOptions& options)
    : origin_(std::chrono::steady_clock::now()),
      notices_(options.notices ? options.notices : &std::cerr),
      volume_(options.volume, options.muted),
      screenshot_folder_(options.screenshot_folder) {
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kTitle);
    window_ = std::make_unique<SdlWindow>(options);
    picture_ = std::make_unique<PictureOut>(*window_);
    input_ = std::make_unique<SdlInput>();
    const auto origin = origin_;
    audio_ = std::make_unique<AudioOut>(*notices_, [origin] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
    });
    apply_volume();
}

SdlHost::~SdlHost() {
    finish_screenshots();
    audio_.reset();
    input_.reset();
    picture_.reset();
    window_.reset();
}

double SdlHost::monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

TimeOfDay SdlHost::time_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto since_second = now - std::chrono::system_clock::from_time_t(secs);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count();
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(std::clamp(ms / 10, 0LL, 99LL))};
}

void SdlHost::sleep_until(double t) {
    for (;;) {
        poll_events();
        if (input_->quit_requested()) return;  // the pump that follows throws
        const double left = t - monotonic_seconds();
        if (left <= 0) return;
        if (left > 0.002) {
            // Wake for any event (a quit above all); the last millisecond is slept precisely.
            const double wait = std::min(left - 0.001, kLongestWait);
            SDL_WaitEventTimeout(nullptr, static_cast<int>(wait * 1000));
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
}

// Every event goes to the input and to the picture; host keys are acted on here.
void SdlHost::poll_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const HostKey hk = input_->handle(e);
        switch (hk) {
            case HostKey::fullscreen:
                window_->toggle_fullscreen();
                picture_->redraw();
                break;
            case HostKey::screenshot:
            case HostKey::mute:
            case HostKey::volume_down:
            case HostKey::volume_up: host_key_pressed(hk); break;
            case HostKey::none: break;
        }
        picture_->handle(e);
    }
}

void SdlHost::playing(bool on) { input_->playing(on); }

void SdlHost::pump(InputSink& sink, PumpReason) {
    poll_events();
    report_screenshots(false);
    input_->deliver(sink);
    if (input_->quit_requested()) throw QuitRequested();
}

bool SdlHost::pointer_captured() const { return input_->pointer_captured(); }

bool SdlHost::fullscreen() const { return window_->fullscreen(); }

bool SdlHost::sound_active() const { return audio_ && audio_->active(); }

std::string SdlHost::video_path() const { return window_->video_path(); }

void SdlHost::present(const Screen& s) {
    const double now = monotonic_seconds();
    if (last_present_ >= 0) largest_gap_ = std::max(largest_gap_, now - last_present_);
    last_present_ = now;
    if (!picture_->show(s, phases_at(now))) return;
    const double shown = monotonic_seconds();
    if (first_picture_at_ < 0) first_picture_at_ = shown;
    ++pictures_;
    if (observer_) observer_(s, shown);
}

void SdlHost::speaker(const ToneSchedule& tone) {
    if (audio_) audio_->play(tone);
}

}  // namespace zk
