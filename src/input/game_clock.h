#pragma once

namespace zk {

// Game time as the input models need it: read it, and let it pass (a tone waiting for the one
// before it). The pacer above provides it.
class GameClock {
public:
    virtual ~GameClock() = default;
    virtual double now() const = 0;
    virtual void idle_until(double t) = 0;
    // The host time at which game time t comes, right now (the speaker hands it to the host).
    virtual double host_time(double t) = 0;
};

}  // namespace zk
