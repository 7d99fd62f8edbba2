#include "host/common/input_queue.h"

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
    for (int b = 0; b < 3; ++b)
        if (delivered_buttons_ & (1 << b)) button(b, false);
}

InputQueue::Delivered InputQueue::deliver(InputSink& sink) {
    Delivered d;
    while (!queue_.empty()) {
        const Item& in = queue_.front();
        switch (in.kind) {
            case Item::kKey:
                (void)sink.key(in.code);  // a full buffer loses the key, as on a PC
                ++d.keys;
                break;
            case Item::kMotion:
                sink.mouse_motion(in.value);
                d.motion += in.value;
                break;
            case Item::kButton:
                sink.mouse_button(in.value, in.down);
                if (in.down) ++d.presses;
                break;
        }
        queue_.pop_front();
    }
    return d;
}

}  // namespace zk
