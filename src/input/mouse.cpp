#include "input/mouse.h"

#include <algorithm>

namespace zk {
namespace {

std::int16_t to16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }

}  // namespace

void MouseDriver::motion(int dx) {
    motion_x_ = static_cast<std::int32_t>(
        std::clamp<long long>(static_cast<long long>(motion_x_) + dx, -kCountLimit, kCountLimit));
}

void MouseDriver::button(int b, bool down) {
    if (b < 0 || b > 2) return;
    const int bit = 1 << b;
    if (down && !(state_ & bit)) {
        if (presses_[b] < kCountLimit) ++presses_[b];
        seen_ &= ~bit;
    }
    state_ = down ? (state_ | bit) : (state_ & ~bit);
}

bool MouseDriver::seen(int b) const { return !present_ || b < 0 || b > 2 || (seen_ & (1 << b)) != 0; }

void MouseDriver::call(MouseRegisters& r) {
    switch (r.m1) {
        case 0:  // reset
            if (!present_) {
                r.m1 = 0, r.m2 = 0;
                return;
            }
            presses_[0] = presses_[1] = presses_[2] = 0;
            motion_x_ = 0;
            ++taken_;
            r.m1 = -1, r.m2 = 3;
            return;
        case 5: {  // button press information
            r.m1 = static_cast<std::int16_t>(state_);
            const int b = r.m2;
            // A read about a button sees it; one about the left button sees all three, the games
            // testing its state word for any button (game 2 asks about the right one for its
            // count alone, just before).
            if (b >= 0 && b <= 2) {
                seen_ |= b == 0 ? state_ : state_ & (1 << b);
                r.m2 = to16(presses_[b]);
                presses_[b] = 0;
            } else {
                r.m2 = 0;
            }
            r.m3 = 0, r.m4 = 0;
            return;
        }
        case 11:  // motion counters
            r.m3 = to16(motion_x_);
            r.m4 = 0;
            motion_x_ = 0;
            ++taken_;
            return;
        default: return;  // functions the program does not use leave the registers as they were
    }
}

}  // namespace zk
