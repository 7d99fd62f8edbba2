#pragma once
#include <cstdint>

namespace zk {

struct MouseRegisters {
    std::int16_t m1 = 0, m2 = 0, m3 = 0, m4 = 0;
};

// The mouse driver model: counts motion and presses between requests as a DOS driver does.
class MouseDriver {
public:
    static constexpr std::int32_t kCountLimit = 1 << 30;  // counters saturate instead of overflowing

    // Host side.
    void motion(int dx);
    void button(int button, bool down);  // 0 left, 1 right, 2 middle
    // Whether a read has seen the button down since its last press: function 5 asked about that
    // button, or about the left one (whose state word the games test for any button), and
    // reported it down. With no mouse there is nothing to wait for.
    bool seen(int button) const;
    // Program side: functions 0 (reset), 5 (button press information), 11 (motion counters).
    void call(MouseRegisters& r);
    // How many times a call has taken the motion counter (function 11 read it, a reset cleared
    // it): motion given between two takes is the same whenever it comes between them.
    std::uint64_t motion_taken() const { return taken_; }
    void set_present(bool present) { present_ = present; }

private:
    bool present_ = true;
    int state_ = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int seen_ = 0;   // buttons a read has reported down since their last press
    std::int32_t presses_[3] = {0, 0, 0};
    std::int32_t motion_x_ = 0;
    std::uint64_t taken_ = 0;
};

}  // namespace zk
