// The frontend: Host implemented once over a Platform, wiring its parts (the clock and pause,
// input and pointer, picture and notices, sound, screenshots) and the host's keys.
#include "host/common/frontend.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "screen/screen.h"

namespace zk {
namespace {

// While a stick or the d-pad is held the pointer moves in steps this far apart.
constexpr double kPadStepSeconds = 1.0 / 60;
// A still screen waiting for a key wakes at least this often (the game's time moves a frame).
constexpr double kIdleWait = 0.1;
// A paused screen looks for events at least this often.
constexpr double kPausedWait = 0.25;

}  // namespace

Frontend::Frontend(Platform& platform, const FrontendOptions& options)
    : platform_(platform),
      to_terminal_(options.notices ? options.notices
                                   : [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }),
      volume_(options.volume, options.muted),
      pause_on_focus_loss_(options.pause_on_focus_loss),
      clock_(platform),
      input_(platform),
      picture_(platform, options.scaling),
      sound_(platform, volume_.gain(), [this](const std::string& t, const std::string& p) { tell_player(t, p); }),
      screenshots_(platform, [this](const std::string& t, const std::string& p) { tell_player(t, p); }) {
    sound_.open();
    poll_events();  // the output's size, told at start
}

Frontend::~Frontend() {
    finish_screenshots();
    sound_.close();
    input_.let_pointer_go();
}

void Frontend::play_script(ScriptPlayer& player) {
    script_ = &player;
    input_.scripted(!player.hands_over());
}

void Frontend::take_over_from_script() {
    if (!script_ || !script_->hands_over()) return;
    // The buttons the recording holds down are the devices' to let go.
    input_.assume_down(script_->buttons_held());
    if (script_->handed_over()) script_ = nullptr;
}

// --- the clock

TimeOfDay Frontend::time_of_day() { return script_ ? script_->start() : platform_.time_of_day(); }

void Frontend::game_time(double t) {
    game_t_ = t;
    platform_.game_time(t);
    // With no real time the game's own time is the clock: a loop-owning platform's frame ends here.
    if (!real_time()) platform_.wait_until(clock_.platform_time(t));
}

double Frontend::play_clock(double game_seconds) {
    // A recording's clock while it lasts; the game's own once it has handed over.
    if (script_ && !(script_->hands_over() && script_->ended()))
        if (const auto clock = script_->play_clock()) return *clock;
    return real_time() ? monotonic_seconds() : game_seconds;
}

void Frontend::sleep_until(double t) {
    for (;;) {
        poll_events();
        hold_while_paused();
        if (input_.quitting()) return;  // the pump that follows throws
        housekeeping();
        show_held();
        // On the platform's clock, so that waiting until a time and reading it agree exactly.
        const double now = platform_.now(), until = clock_.platform_time(t);
        if (now >= until) return;
        // A held change goes out from within the sleep, when it is due.
        double wake = std::min(until, picture_.held_due());
        if (input_.pads_moving()) wake = std::min(wake, now + kPadStepSeconds);
        platform_.wait_until(wake);
    }
}

void Frontend::pump(InputSink& sink, PumpReason why) {
    take_over_from_script();
    poll_events();
    hold_while_paused();
    housekeeping();
    show_held();
    screenshots_.report(false);
    const bool scripted = script_ && !input_.quitting() && script_->pump(sink, why, game_t_, picture_.last_screen());
    const InputQueue::Delivered d = input_.deliver(sink, why);
    if (input_.quitting()) throw QuitRequested();
    // A still screen waiting for a key: nothing to do until an event comes, the picture's blink
    // changes or the sound falls idle. The game's time stands still meanwhile, as in a stall. (With
    // no real time there is nothing to wait for: the game's time goes on.)
    if (why == PumpReason::waiting_for_key && real_time() && !scripted && d.keys == 0 && d.presses == 0 &&
        d.motion == 0 && !sink.keys_waiting() && picture_.last_screen())
        wait_idle(sink);
}

void Frontend::wait_idle(InputSink& sink) {
    const double now = platform_.now();
    double until = std::min(now + kIdleWait, picture_.next_change(now));
    until = std::min(until, sound_.next_change());
    if (input_.pads_moving()) until = std::min(until, now + kPadStepSeconds);
    platform_.wait_until(until);
    poll_events();
    hold_while_paused();
    housekeeping();
    present(*picture_.last_screen());  // a blink that changed shows now
    (void)input_.deliver(sink, PumpReason::waiting_for_key);
    if (input_.quitting()) throw QuitRequested();
}

// --- events

void Frontend::poll_events() {
    events_.clear();
    platform_.poll(events_);
    for (const PlatformEvent& e : events_) handle(e);
    input_.hold_touches(platform_.now());
    input_.move_pad_pointer(platform_.now());
}

void Frontend::handle(const PlatformEvent& event) {
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, PointerMotion>) {
                input_.pointer_motion(e.dx);
            } else if constexpr (std::is_same_v<T, PointerButton>) {
                input_.mouse_button(e.button, e.down);
            } else if constexpr (std::is_same_v<T, KeyDown>) {
                key_down(e);
            } else if constexpr (std::is_same_v<T, Text>) {
                input_.text(e.utf8);
            } else if constexpr (std::is_same_v<T, Focus>) {
                if (e.gained) return;
                input_.focus_lost();
                if (pause_on_focus_loss_) set_paused(true);
            } else if constexpr (std::is_same_v<T, Resized>) {
                picture_.resized(e.width, e.height);
            } else if constexpr (std::is_same_v<T, Visibility>) {
                picture_.visibility(e.visible);
            } else if constexpr (std::is_same_v<T, Exposed>) {
                picture_.redraw_whole();
            } else if constexpr (std::is_same_v<T, Quit>) {
                input_.quit();
            } else if constexpr (std::is_same_v<T, PadButtonChange>) {
                if (input_.pad_button(e)) set_paused(false);
            } else if constexpr (std::is_same_v<T, PadAxisMotion>) {
                input_.pad_axis(e);
            } else if constexpr (std::is_same_v<T, PadAdded>) {
                input_.pad_added(e.pad);
            } else if constexpr (std::is_same_v<T, PadRemoved>) {
                input_.pad_removed(e.pad);
            } else if constexpr (std::is_same_v<T, AudioLost>) {
                sound_.lost();
            } else if constexpr (std::is_same_v<T, TouchPoint>) {
                input_.touch(e, picture_.last_screen() && picture_.last_screen()->show_cursor);
            }
        },
        event);
}

void Frontend::key_down(const KeyDown& k) {
    if (const HostKey hk = host_key(k.key, k.mods); hk != HostKey::none) {
        // Host keys never reach the game; held down, only the volume steps repeat.
        if (platform_.frontend_owns(FrontendFeature::host_keys)) return;
        if (!k.repeat || repeats(hk) || hk == HostKey::release_pointer) host_key_pressed(hk, k.repeat);
        return;
    }
    if (input_.key(k)) set_paused(false);
}

void Frontend::host_key_pressed(HostKey k, bool repeat) {
    switch (k) {
        case HostKey::none: return;
        case HostKey::fullscreen:
            platform_.set_fullscreen(!platform_.fullscreen());
            picture_.redraw_whole();
            return;
        case HostKey::release_pointer: input_.release_pointer_key(); return;
        case HostKey::screenshot: save_screenshot_now(); return;
        case HostKey::pause: set_paused(!clock_.paused()); return;
        case HostKey::mute: volume_.toggle_mute(); break;
        case HostKey::volume_down:
        case HostKey::volume_up:
            // Held at a limit, the key says where it stands once, not at every repeat.
            if (!(k == HostKey::volume_up ? volume_.louder() : volume_.quieter()) && repeat) return;
            break;
    }
    sound_.set_gain(volume_.gain());
    tell(volume_.describe());
}

// --- pause

void Frontend::set_paused(bool on) {
    const double now = platform_.now();
    if (!clock_.set_paused(on, now)) return;
    if (on) sound_.silence(now);  // the speaker falls silent
    input_.pause(on);
    picture_.pause_notice(on, now);
}

void Frontend::hold_while_paused() {
    while (clock_.paused() && !input_.quitting()) {
        if (picture_.last_screen()) present(*picture_.last_screen());
        const double now = platform_.now();
        platform_.wait_until(std::min({now + kPausedWait, next_blink_change(now), picture_.held_due()}));
        events_.clear();
        platform_.poll(events_);
        for (const PlatformEvent& e : events_) handle(e);
        housekeeping();
    }
    if (picture_.last_screen() && picture_.paused_look_shown() && !input_.quitting()) present(*picture_.last_screen());
}

// --- the picture, notices and screenshots

void Frontend::present(const Screen& s) {
    if (!picture_.present(s, clock_.paused())) return;
    const double shown = monotonic_seconds();
    picture_.shown_at(shown);
    if (observer_) observer_(s, shown);
}

void Frontend::show_held() {
    if (picture_.take_held(platform_.now()) && picture_.last_screen()) present(*picture_.last_screen());
}

void Frontend::tell(const std::string& line) { tell_player("zun-korba: " + line, line); }

void Frontend::tell_player(const std::string& terminal_line, const std::string& picture_line) {
    if (platform_.frontend_owns(FrontendFeature::notices))
        return to_terminal_(picture_line.empty() ? terminal_line : picture_line);
    to_terminal_(terminal_line);
    if (!picture_line.empty()) picture_.show_notice(picture_line, platform_.now());
}

void Frontend::save_screenshot_now() {
    // The picture as shown: at the size of the rectangle it was last drawn in.
    screenshots_.save(picture_.picture(), picture_.letterbox().w, picture_.letterbox().h);
}

// --- sound

void Frontend::speaker(const ToneSchedule& t) {
    platform_.tone(t);
    sound_.speaker(t, clock_.platform_time(t.host_start));
}

}  // namespace zk
