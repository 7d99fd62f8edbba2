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
    // The pointer left the game with buttons held: the game is told they were let go.
    void release_held_buttons();

    Delivered deliver(InputSink& sink);
    bool empty() const { return queue_.empty(); }

private:
    struct Item {
        enum Kind { kKey, kMotion, kButton } kind;
        std::string code;
        int value = 0;  // motion: dx; button: number
        bool down = false;
    };

    std::deque<Item> queue_;
    int delivered_buttons_ = 0;  // buttons the game was told (or will be told) are down
    int swallowed_ = 0;          // clicks that took the pointer back: their releases are kept too
};

}  // namespace zk
