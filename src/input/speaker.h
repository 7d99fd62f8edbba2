#pragma once
#include "boundary/host.h"
#include "input/game_clock.h"

namespace zk {

// The PC speaker driven by the timer: tone() follows the period queue rules in game time and hands
// each tone, with its start, to the host.
class Speaker {
public:
    static constexpr double kTimerHz = 1193180.0;
    static constexpr double kUnitSeconds = 2048.0 / 1193180.0;  // one period of the 582.6 Hz timer
    static constexpr double kLeadSeconds = 0.0034;

    Speaker(GameClock& clock, Host& host) : clock_(clock), host_(host) {}
    // frequency in Hz (37..32767), duration in clock ticks of 1/18.2 s (0 <= d < 65536).
    void tone(int frequency, double ticks);
    // Game time at which the speaker falls silent.
    double busy_until() const { return end_; }

private:
    GameClock& clock_;
    Host& host_;
    double end_ = 0;         // end of the last queued tone
    double last_start_ = 0;  // start of the last queued tone
};

}  // namespace zk
