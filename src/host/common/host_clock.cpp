// The frontend's clock and pause.
#include "host/common/host_clock.h"

namespace zk {

double HostClock::seconds() const {
    // paused_total_ gains a pause only on resume, so until then time stands at paused_since_.
    const double now = paused_ ? paused_since_ : platform_.now();
    return now - origin_ - paused_total_;
}

bool HostClock::set_paused(bool on, double now) {
    // A repeated pause would otherwise move paused_since_ forward and count paused time as host
    // time.
    if (on == paused_) return false;
    if (on)
        paused_since_ = now;
    else
        paused_total_ += now - paused_since_;
    paused_ = on;
    return true;
}

}  // namespace zk
