#pragma once
#include <cstdint>

#include "boundary/host.h"
#include "input/game_clock.h"
#include "screen/cost.h"

namespace zk {

class Screen;

// What each operation costs on the reference machine, in seconds of game time. The one place to
// tune the pace of play.
struct CostModel {
    double sprite_per_pixel = 1e-6;
    double sprite_call = 50e-6;
    double line_per_pixel = 1e-6;
    double line_call = 20e-6;
    double fill_per_pixel = 0.1e-6;
    double character = 20e-6;
    double busy_wait_count = 0.5e-6;
    double request = 30e-6;  // a mouse request, poll_key, clock_seconds
};

// Keeps game time, which every operation advances by its cost, and real time together. At every
// input request (a mouse call, poll_key, the clock) and at every frame boundary of game time it
// meets real time: when game time is ahead it sleeps until real time has caught up, then pumps the
// host's input, so each request sees what arrived before it. A host that shows each change has
// the screen presented at every meeting it has changed by, before the sleep (the drawing is done,
// so what it changed goes out at once; the host merges presents that come too close), and at
// every frame boundary (for the blink); another host has it presented at frame boundaries, once
// real time has reached them. It never spins; when the host falls behind it drops all but kMaxLag
// of the lag instead of racing, and when the host's clock steps back it carries on from where it
// was. It owns the one mapping from game time to the host's clock (host_time).
class Pacer final : public CostMeter, public GameClock {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr double kMaxLag = 0.05;
    // A request ahead of real time by less than this does not sleep: the wake-up would cost more
    // than the input it could bring. Passes are several milliseconds long, so every pass still
    // meets real time once.
    static constexpr double kShortestSleep = 0.0005;

    Pacer(Host& host, InputSink& sink, const Screen& screen);

    void charge(Op op, std::int64_t count) override;
    void advance(double seconds);
    // An input request: charges its cost, then meets real time and takes the input that arrived.
    void request();
    void busy_wait(int count);
    // Waiting for a key with an empty buffer: let one frame of game time pass.
    void idle_for_key();
    // Let game time pass until t (tone waits).
    void idle_until(double t) override;

    double now() const override { return t_; }
    // The host time at which game time t comes: on a real host the host's monotonic clock (after
    // dropping a lag that has grown too long since the last meeting, as a meeting would); on the
    // headless host game time itself.
    double host_time(double t) override;
    const CostModel& model() const { return model_; }
    CostModel& model() { return model_; }
    std::uint64_t frames() const { return frames_; }

private:
    void sync(PumpReason why);
    // A host that shows each change: the screen, if it changed since it was last presented.
    void show_changes();
    // Sleeps until real time reaches game time `until` (not before kShortestSleep is worth it,
    // `least`), then pumps.
    void meet(PumpReason why, double until, double least);
    // The sleeping half of a meeting, without the pump.
    void wait_for(double until, double least);
    void catch_up(double now);

    Host& host_;
    InputSink& sink_;
    const Screen& screen_;
    CostModel model_;
    double t_ = 0;  // game time, seconds since start
    double next_sync_ = kFrame;
    double origin_ = 0;    // host monotonic time at game time 0
    double last_now_ = 0;  // the host's clock when last read
    bool started_ = false;
    std::uint64_t frames_ = 0;
    const bool each_change_;
    std::uint64_t presented_ = 0;  // the screen's version when last presented
};

}  // namespace zk
