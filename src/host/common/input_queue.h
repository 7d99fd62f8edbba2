#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "boundary/host.h"

namespace zk {

// Input a host has taken from its events and the game has not had yet: keys, motion and button
// changes, in order, handed over at the next pump. Motion that follows motion is summed. A
// button's release reaches the game only if its press did, and a click that only took the
// pointer back (swallowed) reaches it neither pressed nor released.
//
// The game reads the buttons as a state, so a press and its release handed over together (a tap
// on a touchpad or a screen, a fast click, a gamepad button) would be a click of no length that
// no read can see. Such a release is held back, with the button changes after it, until a read
// of the mouse has seen the press (the sink tells), or the game waits for a key and reads no
// buttons. A click whose press and release come at different pumps is left as it is: if no read
// fell between them, the game misses it, as it was designed to. Keys and motion are never held.
class InputQueue {
public:
    // What one delivery handed over (a host that reports it, a recorder).
    struct Delivered {
        int keys = 0;  // keys offered to the keyboard buffer (a full one loses them, as on a PC)
        long long motion = 0;
        int presses = 0;
    };

    void key(std::string code) { queue_.push_back({Item::kKey, std::move(code)}); }
    void motion(int dx);
    // which: 0 left, 1 right, 2 middle.
    void button(int which, bool down);
    void swallow_click(int which) { swallowed_ |= 1 << which; }
    // The game was told elsewhere (a script played before the devices took over) that these
    // buttons are down, as bits: their releases reach it.
    void assume_down(int buttons) { delivered_buttons_ = buttons; }
    // The pointer left the game with buttons held: the game is told they were let go, at once
    // (even a press that came with it).
    void release_held_buttons();

    // `why` is the pump's: while the game waits for a key, no release is held back.
    Delivered deliver(InputSink& sink, PumpReason why = PumpReason::running);
    bool empty() const { return queue_.empty(); }
    // A release is waiting for the game to read its press.
    bool holding() const { return holding_ >= 0; }

private:
    struct Item {
        enum Kind { kKey, kMotion, kButton } kind;
        std::string code;
        int value = 0;  // motion: dx; button: number
        bool down = false;
        bool at_once = false;  // a release never held back
    };

    std::deque<Item> queue_;
    int delivered_buttons_ = 0;  // buttons the game was told (or will be told) are down
    int swallowed_ = 0;          // clicks that took the pointer back: their releases are kept too
    int holding_ = -1;           // the button whose release waits for a read, or -1
};

}  // namespace zk
