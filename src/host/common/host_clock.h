// The frontend's clock and pause: the host time the game sees, which stands still while paused,
// over the platform's clock.
#pragma once

#include "host/common/platform.h"

namespace zk {

class HostClock {
public:
    // Host time starts at 0 now.
    explicit HostClock(Platform& platform) : platform_(platform), origin_(platform.now()) {}

    // Seconds since the start, paused time left out: game time, the play clock and sound stand
    // still while paused.
    double seconds() const;
    // Host time to the platform's clock (where waits and the sound's timing are laid).
    double platform_time(double host_time) const { return host_time + origin_ + paused_total_; }

    bool paused() const { return paused_; }
    // Pauses or resumes at the platform's time `now`; false when it already was so.
    bool set_paused(bool on, double now);

private:
    Platform& platform_;
    double origin_;
    bool paused_ = false;
    double paused_since_ = 0, paused_total_ = 0;
};

}  // namespace zk
