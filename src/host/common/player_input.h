// The frontend's input and pointer: what the player's keys, mouse and gamepads give the game, and
// when the pointer is the game's (captured) or the system's.
#pragma once
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/frontend_rules.h"
#include "host/common/input_queue.h"
#include "host/common/input_rules.h"
#include "host/common/platform.h"

namespace zk {

class PlayerInput {
public:
    explicit PlayerInput(Platform& platform) : platform_(platform) {}

    // A key that is not one of the host's. Returns whether it resumes the paused game (it is then
    // the game's neither as a key nor as the text it types); a modifier alone (KeyId::unknown)
    // does nothing.
    bool key(const KeyDown& k);
    void text(const std::string& utf8);
    void pointer_motion(int dx);
    void mouse_button(int button, bool down);
    void focus_lost();
    // Ctrl+F10.
    void release_pointer_key();
    // Returns whether the press asks the paused game to resume.
    bool pad_button(const PadButtonChange& e);
    void pad_axis(const PadAxisMotion& e);
    void pad_added(int pad);
    void pad_removed(int pad);
    // The pads' pointer, moved for the time since the last step.
    void move_pad_pointer(double now);
    // Whether a stick or the d-pad is held (the pointer then moves in steps).
    bool pads_moving() const;
    // A finger on a touch screen (the touchpad's rules, input_rules.h); `line_entry`: the screen
    // reads a line. A finger held still becomes a button at a poll.
    void touch(const TouchPoint& p, bool line_entry);
    void hold_touches(double now);

    // The game is in play (the pointer is captured) or not (it is free).
    void playing(bool on);
    // Paused, the pointer is let go; resumed, it is taken back if it was captured before.
    void pause(bool on);
    // A recording plays: the devices give only the host's keys and quitting.
    void scripted(bool on) {
        scripted_ = on;
        tell_click();
    }
    void quit() { quit_ = true; }
    bool quitting() const { return quit_; }
    bool captured() const { return captured_; }
    // At the end: the system's pointer back.
    void let_pointer_go();

    InputQueue::Delivered deliver(InputSink& sink, PumpReason why) { return queue_.deliver(sink, why); }
    // A recording left these mouse buttons down (bits): the devices' releases reach the game.
    void assume_down(int buttons) { queue_.assume_down(buttons); }

private:
    // One pad's state.
    struct Pad {
        int id = 0;
        double stick_x = 0;  // the stick, across
        int dpad_x = 0;      // the d-pad, across: -1, 0, 1
        PadPointer pointer{};
        int buttons_held = 0;  // the mouse buttons it holds down, as bits
    };

    void capture(bool on);
    void release_pointer();
    // Tells the platform when a click starts or stops taking the pointer.
    void tell_click();
    bool frontend_pointer() const { return platform_.frontend_owns(FrontendFeature::pointer); }
    bool mouse_reaches_game() const { return !scripted_ && (!playing_ || captured_ || frontend_pointer()); }

    Platform& platform_;
    InputQueue queue_;
    bool scripted_ = false, quit_ = false;
    bool playing_ = false, captured_ = false;
    bool paused_ = false;
    bool recapture_on_resume_ = false;
    bool drop_text_ = false;  // the key that resumed types no text
    std::vector<Pad> pads_;
    double pads_moved_at_ = -1;
    // The touchpad's meaning is this input's mouse and keys.
    class Fingers final : public TouchPad::Meaning {
    public:
        explicit Fingers(PlayerInput& to) : to_(to) {}
        void motion(int dx) override { to_.pointer_motion(dx); }
        void button(int which, bool down) override { to_.mouse_button(which, down); }
        void space() override { to_.text(" "); }

    private:
        PlayerInput& to_;
    };
    TouchPad touch_;
    Fingers fingers_{*this};
    bool click_told_ = false;
};

}  // namespace zk
