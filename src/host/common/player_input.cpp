// The frontend's input and pointer: keys, text, the mouse, the gamepads and the pointer's capture.
#include "host/common/player_input.h"

#include <algorithm>

#include "host/common/keys.h"

namespace zk {

bool PlayerInput::key(const KeyDown& k) {
    // A modifier alone is no key: pressed for one of the window's keys (Ctrl+F12), it must not
    // resume the game.
    if (k.key == KeyId::unknown) return false;
    if (paused_) {
        // Any key of the game's resumes, and is the game's neither as a key nor as the text it types.
        drop_text_ = true;
        return !k.repeat;
    }
    drop_text_ = false;
    if (scripted_) return false;  // the recording types, not the devices
    std::string code = key_code_for(k.key, k.mods);
    if (!code.empty()) queue_.key(std::move(code));
    return false;
}

void PlayerInput::text(const std::string& utf8) {
    if (paused_ || drop_text_ || scripted_) return;
    for (auto& code : key_codes_for_text(utf8)) queue_.key(std::move(code));
}

void PlayerInput::pointer_motion(int dx) {
    if (!paused_ && mouse_reaches_game()) queue_.motion(dx);
}

void PlayerInput::mouse_button(int b, bool down) {
    if (b < 0 || b >= 3) return;
    if (scripted_ || (down && paused_)) return;
    if (down && playing_ && !captured_ && !frontend_pointer()) {
        capture(true);  // this click only takes the pointer back
        queue_.swallow_click(b);
        return;
    }
    queue_.button(b, down);
}

void PlayerInput::focus_lost() {
    if (captured_) release_pointer();
    touch_.release(fingers_);
}

void PlayerInput::release_pointer_key() {
    if (captured_) release_pointer();
}

void PlayerInput::capture(bool on) {
    // May be refused (no pointer at all, a browser without a gesture): the game plays on.
    (void)platform_.capture_pointer(on);
    captured_ = on;
    tell_click();
}

void PlayerInput::tell_click() {
    const bool takes = playing_ && !captured_ && !scripted_ && !paused_;
    if (takes == click_told_) return;
    click_told_ = takes;
    platform_.click_takes_pointer(takes);
}

void PlayerInput::release_pointer() {
    capture(false);
    // Buttons held while the pointer leaves would otherwise stay down for the game.
    queue_.release_held_buttons();
}

void PlayerInput::let_pointer_go() {
    if (captured_) platform_.capture_pointer(false);
}

void PlayerInput::playing(bool on) {
    playing_ = on;
    if (frontend_pointer()) return;  // the device's frontend keeps the pointer
    if (on && !scripted_)
        capture(true);
    else if (captured_)
        release_pointer();
    tell_click();
}

void PlayerInput::pause(bool on) {
    paused_ = on;
    if (on) {
        recapture_on_resume_ = captured_;
        if (captured_) release_pointer();
    } else if (recapture_on_resume_ && playing_) {
        capture(true);
    }
    tell_click();
}

// --- the gamepads

bool PlayerInput::pad_button(const PadButtonChange& e) {
    auto pad = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.pad; });
    if (pad == pads_.end()) pad = pads_.insert(pads_.end(), Pad{e.pad});
    // The d-pad across moves the pointer (the game reads it only in play, and resets it first).
    if (e.button == PadButton::dpad_left) pad->dpad_x = e.down ? -1 : (pad->dpad_x < 0 ? 0 : pad->dpad_x);
    if (e.button == PadButton::dpad_right) pad->dpad_x = e.down ? 1 : (pad->dpad_x > 0 ? 0 : pad->dpad_x);
    const PadAction a = pad_action(e.button, playing_);
    if (a.button >= 0) {
        if (e.down)
            pad->buttons_held |= 1 << a.button;
        else
            pad->buttons_held &= ~(1 << a.button);
        mouse_button(a.button, e.down);
    } else if (!a.key.empty() && e.down) {
        if (paused_) return true;
        if (!scripted_) queue_.key(a.key);
    }
    return false;
}

void PlayerInput::pad_axis(const PadAxisMotion& e) {
    for (Pad& p : pads_)
        if (p.id == e.pad && e.axis == PadAxis::left_x) p.stick_x = e.value;
}

void PlayerInput::pad_added(int pad) {
    if (std::none_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == pad; })) pads_.push_back(Pad{pad});
}

void PlayerInput::pad_removed(int pad) {
    for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (it->id != pad) continue;
        for (int b = 0; b < 2; ++b)  // what it held is let go
            if (it->buttons_held & (1 << b)) queue_.button(b, false);
        pads_.erase(it);
        break;
    }
}

bool PlayerInput::pads_moving() const {
    return std::any_of(pads_.begin(), pads_.end(),
                       [](const Pad& p) { return p.dpad_x != 0 || pad_push(p.stick_x) > 0; });
}

void PlayerInput::move_pad_pointer(double now) {
    const double dt = pads_moved_at_ < 0 ? 0 : std::clamp(now - pads_moved_at_, 0.0, 0.1);
    pads_moved_at_ = now;
    for (Pad& p : pads_)
        if (const int whole = p.pointer.step(p.dpad_x, p.stick_x, now, dt); whole != 0) pointer_motion(whole);
}

// --- the touch screen

void PlayerInput::touch(const TouchPoint& p, bool line_entry) { touch_.touch(p, {playing_, line_entry}, fingers_); }

void PlayerInput::hold_touches(double now) { touch_.hold(now, fingers_); }

}  // namespace zk
