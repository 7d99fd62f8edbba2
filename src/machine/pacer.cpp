#include "machine/pacer.h"

#include <algorithm>
#include <cmath>

#include "screen/screen.h"

namespace zk {

Pacer::Pacer(Host& host, InputSink& sink, const Screen& screen)
    : host_(host),
      sink_(sink),
      screen_(screen),
      each_change_(host.showing() == Showing::each_change) {}

void Pacer::charge(Op op, std::int64_t count) {
    const double n = static_cast<double>(count);
    switch (op) {
        case Op::sprite: advance(n * model_.sprite_per_pixel + model_.sprite_call); break;
        case Op::line: advance(n * model_.line_per_pixel + model_.line_call); break;
        case Op::fill: advance(n * model_.fill_per_pixel); break;
        case Op::character: advance(n * model_.character); break;
    }
}

void Pacer::advance(double seconds) {
    t_ += seconds;
    if (t_ >= next_sync_) sync(PumpReason::running);
}

void Pacer::busy_wait(int count) {
    if (count > 0) advance(count * model_.busy_wait_count);
}

void Pacer::idle_for_key() {
    t_ = std::max(t_, next_sync_);
    sync(PumpReason::waiting_for_key);
}

void Pacer::request() {
    advance(model_.request);
    meet(PumpReason::running, t_, kShortestSleep);
}

void Pacer::idle_until(double t) {
    while (t_ < t) {
        if (next_sync_ <= t) {
            t_ = next_sync_;
            sync(PumpReason::running);
        } else {
            t_ = t;
        }
    }
    // The tone that waited is queued right after: it goes on in real time, not up to a frame early.
    meet(PumpReason::running, t_, kShortestSleep);
}

double Pacer::host_time(double t) {
    if (!host_.real_time()) return t;
    catch_up(host_.monotonic_seconds());
    return origin_ + t;
}

void Pacer::catch_up(double now) {
    if (!started_) {
        origin_ = now - t_;
        started_ = true;
    } else if (now < last_now_) {
        // The host's clock stepped back: real time goes on from where it was, rather than the
        // game waiting for the clock to come back.
        origin_ -= last_now_ - now;
    }
    last_now_ = now;
    if (now - origin_ > t_ + kMaxLag) origin_ = now - t_ - kMaxLag;  // fell behind: drop the lag, do not race
}

void Pacer::show_changes() {
    if (!each_change_ || screen_.version() == presented_) return;
    presented_ = screen_.version();
    host_.present(screen_);
}

void Pacer::meet(PumpReason why, double until, double least) {
    show_changes();
    wait_for(until, least);
    host_.game_time(t_);
    host_.pump(sink_, why);
}

void Pacer::wait_for(double until, double least) {
    if (!host_.real_time()) return;
    const double now = host_.monotonic_seconds();
    catch_up(now);
    if (until - (now - origin_) > least) host_.sleep_until(origin_ + until);
}

void Pacer::sync(PumpReason why) {
    ++frames_;
    // The next boundary strictly after now, whatever the rounding of t_ / kFrame.
    double k = std::floor(t_ / kFrame) + 1.0;
    while (k * kFrame <= t_) k += 1.0;
    next_sync_ = k * kFrame;
    const double crossed = std::min(t_, (k - 1.0) * kFrame);
    if (each_change_) {
        // What was drawn goes out now, and the blink with it; the meeting waits after.
        presented_ = screen_.version();
        host_.present(screen_);
        wait_for(crossed, 0.0);
    } else {
        // The picture goes out when real time reaches the boundary just crossed, not when the
        // operation that crossed it ends (which may be early, the requests before it having
        // slept): each shows the input that the passes before it took.
        wait_for(crossed, 0.0);
        host_.present(screen_);
    }
    host_.game_time(t_);
    host_.pump(sink_, why);
}
}  // namespace zk
