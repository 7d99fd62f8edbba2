#pragma once
#include <cstdint>

#include "host/host.h"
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

// Keeps game time, which every operation advances by its cost, and real time together. At each
// frame boundary of game time it presents the screen, sleeps until real time has caught up and
// pumps the host's input. It never spins; when the host falls behind it drops all but kMaxLag of
// the lag instead of racing.
class Pacer final : public CostMeter, public GameClock {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr double kMaxLag = 0.05;

    Pacer(Host& host, InputSink& sink, const Screen& screen);

    void charge(Op op, std::int64_t count) override;
    void advance(double seconds);
    void request() { advance(model_.request); }
    void busy_wait(int count);
    // Waiting for a key with an empty buffer: let one frame of game time pass.
    void idle_for_key();
    // Let game time pass until t (tone waits).
    void idle_until(double t) override;

    double now() const override { return t_; }
    const CostModel& model() const { return model_; }
    CostModel& model() { return model_; }
    std::uint64_t frames() const { return frames_; }

private:
    void sync(PumpReason why);

    Host& host_;
    InputSink& sink_;
    const Screen& screen_;
    CostModel model_;
    double t_ = 0;  // game time, seconds since start
    double next_sync_ = kFrame;
    double origin_ = 0;  // host monotonic time at game time 0
    bool started_ = false;
    std::uint64_t frames_ = 0;
};

}  // namespace zk
