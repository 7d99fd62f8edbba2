// When a change goes out on a platform that shows each change: at once, unless the last picture
// went out less than kSeconds ago; then it is held until kSeconds after that picture, and goes out
// from the sleep it falls in (which wakes for it) or at the first meeting after it is due.
#pragma once

namespace zk {

class PresentMerge {
public:
    static constexpr double kSeconds = 0.002;

    // A change to show at `now`: whether it goes out now (then shown(now)), or is held.
    bool show_now(double now) {
        if (last_ < 0 || now >= due()) return true;  // the same sum as take_due: no rounding between them
        held_ = true;
        return false;
    }
    void shown(double now) {
        last_ = now;
        held_ = false;
    }
    // A change is waiting, and from when it may go out.
    bool held() const { return held_; }
    double due() const { return last_ + kSeconds; }
    // A held change whose time has come: true once, and it is no longer held (the present that
    // follows shows it, or finds nothing left to show).
    bool take_due(double now) {
        if (!held_ || now < due()) return false;
        held_ = false;
        return true;
    }

private:
    double last_ = -1;  // when the last picture went out, on the platform's clock
    bool held_ = false;
};

}  // namespace zk
