#pragma once
// The play clock as the program counts it: the host's clock in whole timer ticks, never stepping
// back.
#include <algorithm>
#include <cmath>

namespace zk {

// The largest play clock a recording may hold, in seconds (about 31 years); the program's own
// count stops below it.
constexpr double kPlayClockMaxSeconds = 1e9;

// A host's clock can step: forward when the process was stopped (Ctrl+Z) or the clock was set,
// back when it was set back. A step forward counts in full, as the wall time it is (a game's
// minute is spent); a step back is not given back, and nothing waits for the clock to return.
// The count starts at the first reading (at 0 when that is below 0), so a clock that already
// follows this rule (a recording's) reads back as it is.
class PlayClockTicks {
public:
    explicit PlayClockTicks(double ticks_per_second)
        : rate_(ticks_per_second),
          max_(std::floor(kPlayClockMaxSeconds * ticks_per_second) - 1) {}

    // The host's reading in seconds; the count in whole ticks, 0 to max_ticks().
    double read(double host_seconds) {
        if (!std::isfinite(host_seconds)) return ticks_;  // no reading: nothing to count
        const double raw = std::floor(std::clamp(host_seconds, -1e15, 1e15) * rate_);
        if (!started_)
            ticks_ = std::clamp(raw, 0.0, max_), started_ = true;
        else if (raw > last_)
            ticks_ = std::min(max_, ticks_ + (raw - last_));
        last_ = raw;
        return ticks_;
    }
    double max_ticks() const { return max_; }

private:
    double rate_;
    double max_;
    bool started_ = false;
    double last_ = 0;   // the host's last reading, in whole ticks
    double ticks_ = 0;  // the count
};

}  // namespace zk
