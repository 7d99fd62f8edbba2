// The frontend: Host implemented once over a Platform (clock, input policy, host keys, picture,
// tones, gamepad, pause).
#include "host/common/frontend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "host/common/keys.h"
#include "host/common/screenshot.h"
#include "screen/screen.h"

namespace zk {
namespace {

// Tones are laid this far after their host time: two of the device's pulls (one in steady play,
// two when it catches up after a late one) and a margin for the pull's jitter, at most 28 ms.
constexpr int kLatencyBuffers = 2;
constexpr double kJitterMargin = 0.002;
constexpr double kMaxLatency = 0.028;
// Beyond this the device has stalled or skipped: take its clock afresh instead of sliding.
constexpr double kResyncSeconds = 0.04;
// How much of the clock error one pull corrects: slow enough to smooth the pull's jitter.
constexpr double kClockGain = 0.02;
// The stream stops this long after the last tone has ended (the filters' tail long gone), and
// starts again with the next tone: an idle program costs nothing.
constexpr double kAudioIdleSeconds = 0.5;
// A lost sound device is looked for again this often.
constexpr double kAudioRetrySeconds = 3;
// While a stick or the d-pad is held the pointer moves in steps this far apart.
constexpr double kPadStepSeconds = 1.0 / 60;
// A still screen waiting for a key wakes at least this often (the game's time moves a frame).
constexpr double kIdleWait = 0.1;
// A paused screen looks for events at least this often.
constexpr double kPausedWait = 0.25;

}  // namespace

Frontend::Frontend(Platform& platform, const FrontendOptions& options)
    : platform_(platform),
      notices_(options.notices ? options.notices
                               : [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }),
      volume_(options.volume, options.muted),
      scaling_(options.scaling),
      pause_on_focus_loss_(options.pause_on_focus_loss) {
    origin_ = platform_.now();
    gain_ = applied_gain_ = volume_.gain();
    start_audio();
    poll_events();  // the output's size, told at start
}

Frontend::~Frontend() {
    finish_screenshots();
    if (audio_open_) platform_.close_audio();
    if (captured_) platform_.capture_pointer(false);
}

// --- the clock

double Frontend::monotonic_seconds() {
    // Paused time does not count: game time, the play clock and sound stand still.
    const double now = paused_ ? paused_since_ : platform_.now();
    return now - origin_ - paused_total_;
}

TimeOfDay Frontend::time_of_day() { return script_ ? script_->start() : platform_.time_of_day(); }

void Frontend::game_time(double t) {
    game_t_ = t;
    platform_.game_time(t);
}

double Frontend::play_clock(double game_seconds) {
    if (script_)
        if (const auto clock = script_->play_clock()) return *clock;
    return real_time() ? monotonic_seconds() : game_seconds;
}

void Frontend::sleep_until(double t) {
    for (;;) {
        poll_events();
        hold_while_paused();
        if (quit_) return;  // the pump that follows throws
        housekeeping(platform_.now());
        // On the platform's clock, so that waiting until a time and reading it agree exactly.
        const double now = platform_.now(), until = raw(t);
        if (now >= until) return;
        double wake = until;
        if (pads_moving()) wake = std::min(wake, now + kPadStepSeconds);
        platform_.wait_until(wake);
    }
}

void Frontend::pump(InputSink& sink, PumpReason why) {
    poll_events();
    hold_while_paused();
    housekeeping(platform_.now());
    report_screenshots(false);
    const bool scripted = script_ && !quit_ && script_->pump(sink, why, game_t_, last_screen_);
    const InputQueue::Delivered d = input_.deliver(sink, why);
    if (quit_) throw QuitRequested();
    // A still screen waiting for a key: nothing to do until an event comes, the picture's blink
    // changes or the sound falls idle. The game's time stands still meanwhile, as in a stall.
    if (why == PumpReason::waiting_for_key && !scripted && d.keys == 0 && d.presses == 0 && d.motion == 0 &&
        !sink.keys_waiting() && last_screen_)
        wait_idle(sink);
}

void Frontend::wait_idle(InputSink& sink) {
    const double now = platform_.now();
    double until = now + kIdleWait;
    if (key_.show_cursor || pictures_r_.has_blinking()) until = std::min(until, next_blink_change(now));
    if (audio_running_) until = std::min(until, sounding_until_ + kAudioIdleSeconds + 0.001);
    if (pads_moving()) until = std::min(until, now + kPadStepSeconds);
    until = std::min(until, notice_.next_change(now));
    platform_.wait_until(until);
    poll_events();
    hold_while_paused();
    housekeeping(platform_.now());
    present(*last_screen_);  // a blink that changed shows now
    (void)input_.deliver(sink, PumpReason::waiting_for_key);
    if (quit_) throw QuitRequested();
}

void Frontend::housekeeping(double now) {
    if (audio_open_ && audio_running_ && now > sounding_until_ + kAudioIdleSeconds) {
        platform_.run_audio(false);
        audio_running_ = false;
    }
    if (!audio_open_ && audio_retry_at_ >= 0 && now >= audio_retry_at_) {
        audio_retry_at_ = now + kAudioRetrySeconds;
        start_audio();
        if (audio_open_) {
            audio_retry_at_ = -1;
            tell("sound is back");
        }
    }
}

// --- events

void Frontend::poll_events() {
    events_.clear();
    platform_.poll(events_);
    for (const PlatformEvent& e : events_) handle(e);
    move_pad_pointer(platform_.now());
}

void Frontend::handle(const PlatformEvent& event) {
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, PointerMotion>) {
                pointer_motion(e.dx);
            } else if constexpr (std::is_same_v<T, PointerButton>) {
                if (e.button >= 0 && e.button < 3) mouse_button(e.button, e.down);
            } else if constexpr (std::is_same_v<T, KeyDown>) {
                key_down(e);
            } else if constexpr (std::is_same_v<T, Text>) {
                if (paused_ || drop_text_ || script_) return;
                for (auto& code : key_codes_for_text(e.utf8)) input_.key(std::move(code));
            } else if constexpr (std::is_same_v<T, Focus>) {
                if (e.gained) return;
                if (captured_) release_pointer();
                if (pause_on_focus_loss_) set_paused(true);
            } else if constexpr (std::is_same_v<T, Resized>) {
                out_w_ = e.width, out_h_ = e.height;
                whole_ = true;
            } else if constexpr (std::is_same_v<T, Visibility>) {
                visible_ = e.visible;
                whole_ = true;
            } else if constexpr (std::is_same_v<T, Exposed>) {
                whole_ = true;
            } else if constexpr (std::is_same_v<T, Quit>) {
                quit_ = true;
            } else if constexpr (std::is_same_v<T, PadButtonChange>) {
                pad_button(e);
            } else if constexpr (std::is_same_v<T, PadAxisMotion>) {
                for (Pad& p : pads_)
                    if (p.id == e.pad && e.axis == PadAxis::left_x) p.x = e.value;
            } else if constexpr (std::is_same_v<T, PadAdded>) {
                if (std::none_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.pad; }))
                    pads_.push_back(Pad{e.pad});
            } else if constexpr (std::is_same_v<T, PadRemoved>) {
                for (auto it = pads_.begin(); it != pads_.end(); ++it) {
                    if (it->id != e.pad) continue;
                    for (int b = 0; b < 2; ++b)  // what it held is let go
                        if (it->buttons & (1 << b)) input_.button(b, false);
                    pads_.erase(it);
                    break;
                }
            } else if constexpr (std::is_same_v<T, AudioLost>) {
                audio_lost();
            }
        },
        event);
}

void Frontend::key_down(const KeyDown& k) {
    if (const HostKey hk = host_key(k.key, k.mods); hk != HostKey::none) {
        // Host keys never reach the game; held down, only the volume steps repeat.
        if (!k.repeat || repeats(hk) || hk == HostKey::release_pointer) host_key_pressed(hk);
        return;
    }
    if (paused_) {
        // Any other key resumes, and is the game's neither as a key nor as the text it types.
        if (!k.repeat) set_paused(false);
        drop_text_ = true;
        return;
    }
    drop_text_ = false;
    if (script_) return;  // the recording types, not the devices
    std::string code = key_code_for(k.key, k.mods);
    if (!code.empty()) input_.key(std::move(code));
}

void Frontend::host_key_pressed(HostKey k) {
    switch (k) {
        case HostKey::none: return;
        case HostKey::fullscreen:
            platform_.set_fullscreen(!platform_.fullscreen());
            whole_ = true;
            return;
        case HostKey::release_pointer:
            if (captured_) release_pointer();
            return;
        case HostKey::screenshot: save_screenshot_now(); return;
        case HostKey::pause: set_paused(!paused_); return;
        case HostKey::mute: volume_.toggle_mute(); break;
        case HostKey::volume_down: volume_.quieter(); break;
        case HostKey::volume_up: volume_.louder(); break;
    }
    apply_volume();
    tell(volume_.describe());
}

void Frontend::pointer_motion(int dx) {
    if (!paused_ && mouse_reaches_game()) input_.motion(dx);
}

void Frontend::mouse_button(int b, bool down) {
    if (script_ || (down && paused_)) return;
    if (down && playing_ && !captured_) {
        capture(true);  // this click only takes the pointer back
        input_.swallow_click(b);
        return;
    }
    input_.button(b, down);
}

void Frontend::capture(bool on) {
    // May be refused (no pointer at all, a browser without a gesture): the game plays on.
    (void)platform_.capture_pointer(on);
    captured_ = on;
}

void Frontend::release_pointer() {
    capture(false);
    // Buttons held while the pointer leaves would otherwise stay down for the game.
    input_.release_held_buttons();
}

void Frontend::playing(bool on) {
    playing_ = on;
    if (on && !script_)
        capture(true);
    else if (captured_)
        release_pointer();
}

// --- pause

void Frontend::set_paused(bool on) {
    if (on == paused_) return;
    const double now = platform_.now();
    if (on) {
        paused_since_ = now;
        paused_ = true;
        submit({now, now, 0, true, false});  // the speaker falls silent
        last_game_end_ = -1;
        recapture_ = captured_;
        if (captured_) release_pointer();
    } else {
        paused_total_ += now - paused_since_;
        paused_ = false;
        if (recapture_ && playing_) capture(true);
    }
    notice_.show(on ? "paused" : "", now, on ? 1e9 : 0);  // shown while it lasts
    if (!on) notice_.clear();
    whole_ = true;
}

void Frontend::hold_while_paused() {
    while (paused_ && !quit_) {
        if (last_screen_) present(*last_screen_);
        const double now = platform_.now();
        platform_.wait_until(std::min(now + kPausedWait, next_blink_change(now)));
        events_.clear();
        platform_.poll(events_);
        for (const PlatformEvent& e : events_) handle(e);
        housekeeping(platform_.now());
    }
    if (last_screen_ && overlay_shown_ && !quit_) present(*last_screen_);
}

// The paused picture: the game's, dimmed, with two bars in the middle.
const Picture& Frontend::overlaid(const Picture& picture) {
    overlay_ = picture;
    for (std::uint32_t& p : overlay_.argb) p = 0xFF000000u | ((p >> 1) & 0x7F7F7Fu);
    const int w = overlay_.width, h = overlay_.height;
    const int bar_w = std::max(1, w / 40), bar_h = std::max(1, h / 6), gap = bar_w;
    const int y0 = (h - bar_h) / 2, x0 = w / 2 - gap / 2 - bar_w, x1 = w / 2 + (gap + 1) / 2;
    for (int y = y0; y < y0 + bar_h; ++y)
        for (int x = 0; x < bar_w; ++x) {
            overlay_.argb[static_cast<std::size_t>(y * w + x0 + x)] = 0xFFFFFFFFu;
            overlay_.argb[static_cast<std::size_t>(y * w + x1 + x)] = 0xFFFFFFFFu;
        }
    return overlay_;
}

// --- the gamepad

void Frontend::pad_button(const PadButtonChange& e) {
    auto pad = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.pad; });
    if (pad == pads_.end()) pad = pads_.insert(pads_.end(), Pad{e.pad});
    switch (e.button) {
        case PadButton::dpad_left: pad->dx = e.down ? -1 : (pad->dx < 0 ? 0 : pad->dx); return;
        case PadButton::dpad_right: pad->dx = e.down ? 1 : (pad->dx > 0 ? 0 : pad->dx); return;
        case PadButton::dpad_up:
        case PadButton::dpad_down: return;  // the game's pointer moves only across
        default: break;
    }
    const PadAction a = pad_action(e.button);
    if (a.button >= 0) {
        if (e.down)
            pad->buttons |= 1 << a.button;
        else
            pad->buttons &= ~(1 << a.button);
        mouse_button(a.button, e.down);
    } else if (!a.key.empty() && e.down) {
        if (paused_)
            set_paused(false);
        else if (!script_)
            input_.key(a.key);
    }
}

bool Frontend::pads_moving() const {
    return std::any_of(pads_.begin(), pads_.end(), [](const Pad& p) { return p.dx != 0 || pad_push(p.x) > 0; });
}

void Frontend::move_pad_pointer(double now) {
    const double dt = pads_moved_at_ < 0 ? 0 : std::clamp(now - pads_moved_at_, 0.0, 0.1);
    pads_moved_at_ = now;
    for (Pad& p : pads_)
        if (const int whole = p.pointer.step(p.dx, p.x, now, dt); whole != 0) pointer_motion(whole);
}

// --- the picture

void Frontend::present(const Screen& s) {
    last_screen_ = &s;
    const double now = platform_.now();
    if (last_present_ >= 0) largest_gap_ = std::max(largest_gap_, now - last_present_);
    last_present_ = now;
    if (!visible_) return;  // hidden or minimised: nothing to show, the game goes on
    const Phases phases = blink_phases(now);
    const bool overlay = paused_;
    const bool notice = notice_.visible(now);
    if (notice != notice_shown_) whole_ = true;  // it came, or went: drawn again around it
    if (!whole_ && overlay == overlay_shown_ && picture_key(s, phases, pictures_r_.has_blinking()) == key_) return;
    pictures_r_.update(s, phases);
    key_ = picture_key(s, phases, pictures_r_.has_blinking());
    const Picture& picture = pictures_r_.picture();
    const Rect box = letterbox(out_w_, out_h_, picture.width, picture.height, scaling_);
    Frame f;
    f.picture = overlay ? &overlaid(picture) : &picture;
    f.changed = &pictures_r_.changed();
    f.whole = whole_ || box != letterbox_ || overlay || overlay_shown_;
    f.out_w = std::max(out_w_, 1), f.out_h = std::max(out_h_, 1);
    f.letterbox = box;
    f.steps = sharp_steps(picture.width, picture.height, box);
    f.painter = &painter_;
    f.notice = notice ? &notice_ : nullptr;
    f.now = now;
    platform_.show(f);
    notice_shown_ = notice;
    whole_ = false;
    overlay_shown_ = overlay;
    letterbox_ = box;
    const double shown = monotonic_seconds();
    if (first_picture_at_ < 0) first_picture_at_ = shown;
    ++pictures_;
    if (observer_) observer_(s, shown);
}

// --- screenshots and notices

void Frontend::tell(const std::string& line) {
    notices_("zun-korba: " + line);
    if (notice_.show(line, platform_.now())) whole_ = true;
}

// Saving screenshots: frontend_screenshots.cpp (screenshots_unavailable.cpp where there are none).

// --- sound

void Frontend::start_audio() {
    const AudioOpened a = platform_.open_audio(*this);
    if (a.rate <= 0) {
        if (!told_no_sound_) notices_("zun-korba: no sound (" + a.why_not + "); playing silently");
        told_no_sound_ = true;
        return;
    }
    std::lock_guard<std::mutex> lock(audio_mutex_);
    audio_ = a;
    synth_ = std::make_unique<ToneSynth>(a.rate);
    latency_ =
        std::min(kMaxLatency, static_cast<double>(kLatencyBuffers * std::max(a.buffer, 1)) / a.rate + kJitterMargin);
    pending_.clear();
    clock_started_ = false;
    last_end_ = -1;
    last_game_end_ = -1;
    audio_open_ = true;
    audio_running_ = true;
}

void Frontend::audio_lost() {
    if (!audio_open_) return;
    platform_.close_audio();
    {
        std::lock_guard<std::mutex> lock(audio_mutex_);
        synth_.reset();
        pending_.clear();
    }
    audio_open_ = audio_running_ = false;
    audio_retry_at_ = platform_.now() + kAudioRetrySeconds;
    tell("the sound device is gone; playing silently");
}

bool Frontend::sound_active() const { return audio_open_; }

double Frontend::largest_lead() const {
    std::lock_guard<std::mutex> lock(audio_mutex_);
    return largest_lead_;
}

void Frontend::apply_volume() {
    std::lock_guard<std::mutex> lock(audio_mutex_);
    gain_ = volume_.gain();
}

void Frontend::submit(const Command& c) {
    if (!audio_open_) return;
    std::lock_guard<std::mutex> lock(audio_mutex_);
    pending_.push_back(c);
}

void Frontend::speaker(const ToneSchedule& t) {
    platform_.tone(t);
    if (!audio_open_) return;
    const double start = raw(t.host_start) + latency_;
    if (t.length <= 0) {
        if (t.ticks == 0) {
            submit({start, start, 0, true, false});  // a zero duration stops the speaker
            last_game_end_ = -1;
        }
        return;
    }
    const bool follows = last_game_end_ >= 0 && t.start == last_game_end_;
    submit({start, start + t.length, t.frequency, false, follows});
    last_game_end_ = t.start + t.length;
    sounding_until_ = std::max(sounding_until_, start + t.length);
    if (!audio_running_) {
        // Started ahead of the tone, which lies a latency after its time: the first pull takes
        // the clock afresh, so nothing of it is lost.
        platform_.run_audio(true);
        audio_running_ = true;
    }
}

void Frontend::render(float* out, int n, double now) {
    std::lock_guard<std::mutex> lock(audio_mutex_);
    if (!synth_) {
        std::fill_n(out, n, 0.0f);
        return;
    }
    ToneSynth& synth = *synth_;
    const double rate = synth.sample_rate();
    const double due = base_ + static_cast<double>(synth.position()) / rate;
    if (!clock_started_ || std::abs(now - due) > kResyncSeconds) {
        base_ = now - static_cast<double>(synth.position()) / rate;
        clock_started_ = true;
    } else {
        base_ += (now - due) * kClockGain;
    }
    taken_.clear();
    taken_.swap(pending_);
    auto sample_at = [&](double t) { return static_cast<std::int64_t>(std::llround((t - base_) * rate)); };
    for (const Command& c : taken_) {
        if (c.silence) {
            synth.silence_from(sample_at(c.start));
            last_end_ = -1;
            continue;
        }
        // The speaker model's queue is exact: a tone behind another starts where it ends, to the
        // sample, whatever rounding or clock correction came in between.
        const std::int64_t start = c.follows && last_end_ >= 0 ? last_end_ : sample_at(c.start);
        const std::int64_t end = start + std::llround((c.end - c.start) * rate);
        synth.add(start, end, c.hz);
        last_end_ = end;
    }
    synth.render(out, n);
    // How far ahead of the host's clock this pull has rendered.
    largest_lead_ = std::max(largest_lead_, base_ + static_cast<double>(synth.position()) / rate - now);
    apply_gain(out, n, applied_gain_, gain_);
    applied_gain_ = gain_;
}

}  // namespace zk
