// A host that passes every call on to another one. A host that watches what goes by (tones,
// events, the end) or adds to it derives from it, overriding only those calls and passing them on
// itself.
#pragma once
#include "boundary/host.h"

namespace zk {

class ForwardingHost : public Host {
public:
    explicit ForwardingHost(Host& inner) : inner_(inner) {}

    double monotonic_seconds() override { return inner_.monotonic_seconds(); }
    TimeOfDay time_of_day() override { return inner_.time_of_day(); }
    void sleep_until(double t) override { inner_.sleep_until(t); }
    bool real_time() const override { return inner_.real_time(); }
    void pump(InputSink& sink, PumpReason why) override { inner_.pump(sink, why); }
    void present(const Screen& screen) override { inner_.present(screen); }
    Showing showing() const override { return inner_.showing(); }
    void speaker(const ToneSchedule& tone) override { inner_.speaker(tone); }
    void playing(bool on) override { inner_.playing(on); }
    void event(const HostEvent& e) override { inner_.event(e); }
    void game_time(double t) override { inner_.game_time(t); }
    double play_clock(double game_seconds) override { return inner_.play_clock(game_seconds); }
    void finished(const Screen& screen) override { inner_.finished(screen); }

protected:
    Host& inner() { return inner_; }

private:
    Host& inner_;
};

}  // namespace zk
