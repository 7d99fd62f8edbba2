// Touch as a touchpad, and which keys the frontend around the program keeps.
#include "host/common/input_rules.h"

#include <algorithm>
#include <cmath>

namespace zk {

KeyClaim claim_key(KeyId key, unsigned mods, bool character, const FrontendOwns& owns) {
    const bool ctrl = (mods & kModCtrl) != 0, alt = (mods & kModAlt) != 0, cmd = (mods & kModGui) != 0;
    if (character) {
        // AltGr, which some systems report as Ctrl+Alt, types.
        if (owns.shortcuts && (ctrl || alt || cmd) && !(ctrl && alt && !cmd)) return {false, true};
        return {true, false};
    }
    if (key == KeyId::unknown || key == KeyId::other) return {false, true};
    const bool f_key = key >= KeyId::f1 && key <= KeyId::f12;
    if (owns.screenshots && (key == KeyId::print_screen || (key == KeyId::f5 && ctrl))) return {false, true};
    if (owns.shortcuts) {
        if (cmd) return {false, true};
        if ((ctrl || alt) && !(ctrl && f_key) && !(alt && (key == KeyId::enter || key == KeyId::kp_enter)))
            return {false, true};
        // The F-keys are the frontend's too (reload, its tools), but F11 and the kit's Ctrl+F-keys.
        return {true, f_key && key != KeyId::f11 && !ctrl};
    }
    return {true, false};
}

void TouchPad::touch(const TouchPoint& p, const Context& c, Meaning& out) {
    hold(p.t, out);
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == p.id; });
    switch (p.phase) {
        case TouchPoint::Phase::down: {
            if (it != fingers_.end()) return;  // told twice
            Finger f;
            f.id = p.id, f.x = p.x, f.y = p.y, f.began = p.t;
            if (!fingers_.empty()) {
                f.button = true, f.which = 1;
                out.button(1, true);
            }
            fingers_.push_back(f);
            return;
        }
        case TouchPoint::Phase::move: {
            if (it == fingers_.end()) return;
            const double dx = p.x - it->x, dy = p.y - it->y;
            it->x = p.x, it->y = p.y;
            it->moved += std::hypot(dx, dy);
            if (it != fingers_.begin() || it->which != 0) return;  // only the first finger steers
            it->carry += dx;
            const auto whole = static_cast<int>(std::trunc(it->carry));
            it->carry -= whole;
            if (whole != 0) out.motion(whole);
            return;
        }
        case TouchPoint::Phase::up:
        case TouchPoint::Phase::cancel: {
            if (it == fingers_.end()) return;
            const Finger f = *it;
            fingers_.erase(it);
            if (f.button) {
                out.button(f.which, false);
                return;
            }
            if (p.phase == TouchPoint::Phase::cancel || f.spent || f.which != 0 || f.moved > kTapTravel ||
                p.t - f.began >= kHoldSeconds)
                return;
            // A tap. In line entry it only brings up the soft keyboard (the frontend's part).
            if (c.line_entry) return;
            if (!c.playing) {
                out.space();
            } else {
                // Pressed and let go at once: the input queue keeps it a click.
                out.button(0, true);
                out.button(0, false);
            }
            return;
        }
    }
}

void TouchPad::hold(double now, Meaning& out) {
    if (fingers_.empty()) return;
    Finger& f = fingers_.front();
    if (!f.button && !f.spent && f.which == 0 && f.moved <= kTapTravel && now - f.began >= kHoldSeconds) {
        f.button = true;
        out.button(0, true);
    }
}

void TouchPad::release(Meaning& out) {
    for (Finger& f : fingers_) {
        if (f.button) out.button(f.which, false);
        f.button = false, f.spent = true;
    }
}

}  // namespace zk
