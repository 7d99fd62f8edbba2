#include "host/common/input_queue.h"

#include <utility>

namespace zk {

void InputQueue::motion(int dx) {
    if (dx == 0) return;
    if (!queue_.empty() && queue_.back().kind == Item::kMotion)
        queue_.back().value += dx;
    else
        queue_.push_back({Item::kMotion, {}, dx});
}

void InputQueue::button(int b, bool down) {
    const int bit = 1 << b;
    if (down) {
        if (swallowed_ & bit) return;
        delivered_buttons_ |= bit;
    } else {
        if (swallowed_ & bit) {
            swallowed_ &= ~bit;
            return;
        }
        if (!(delivered_buttons_ & bit)) return;  // its press never reached the game
        delivered_buttons_ &= ~bit;
    }
    queue_.push_back({Item::kButton, {}, b, down});
}

void InputQueue::release_held_buttons() {
    for (int b = 0; b < 3; ++b) {
        if (!(delivered_buttons_ & (1 << b))) continue;
        button(b, false);
        queue_.back().at_once = true;
    }
}

InputQueue::Delivered InputQueue::deliver(InputSink& sink, PumpReason why) {
    Delivered d;
    const bool game_reads_buttons = why != PumpReason::waiting_for_key;
    // The release held at the last delivery goes once a read has seen its press.
    if (holding_ >= 0 && (!game_reads_buttons || sink.mouse_button_seen(holding_))) holding_ = -1;
    if (queue_.empty()) return d;  // most pumps: nothing came (and no queue to build)
    int pressed_now = 0;           // buttons pressed in this delivery: no read can see them before it ends
    std::deque<Item> kept;
    while (!queue_.empty()) {
        Item in = std::move(queue_.front());
        queue_.pop_front();
        switch (in.kind) {
            case Item::kKey:
                (void)sink.key(in.code);  // a full buffer loses the key, as on a PC
                ++d.keys;
                break;
            case Item::kMotion:
                sink.mouse_motion(in.value);
                d.motion += in.value;
                break;
            case Item::kButton: {
                const bool same_instant =
                    !in.down && !in.at_once && (pressed_now & (1 << in.value)) && game_reads_buttons;
                if (holding_ < 0 && same_instant) holding_ = in.value;
                if (holding_ >= 0) {  // button changes stay in order behind a held release
                    kept.push_back(std::move(in));
                    break;
                }
                sink.mouse_button(in.value, in.down);
                if (in.down) {
                    ++d.presses;
                    pressed_now |= 1 << in.value;
                }
                break;
            }
        }
    }
    queue_ = std::move(kept);
    return d;
}

}  // namespace zk
