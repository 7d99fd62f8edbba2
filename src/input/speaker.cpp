#include "input/speaker.h"

#include <algorithm>
#include <cmath>

#include "input/errors.h"

namespace zk {

void Speaker::tone(int frequency, double ticks) {
    if (!(ticks >= 0.0) || ticks >= 65536.0) illegal_call();
    const double now0 = clock_.now();
    if (ticks == 0.0) {
        // Silence at once: the queue is dropped.
        end_ = last_start_ = now0;
        host_.speaker({now0, now0, 0.0, 0.0, 0, 0.0, clock_.host_time(now0)});
        return;
    }
    if (frequency < 37 || frequency > 32767) illegal_call();
    const long units = std::lrint(22.0 * ticks);  // halves to even
    if (units == 0) {
        host_.speaker({now0, now0, 0.0, 0.0, frequency, ticks, clock_.host_time(now0)});
        return;
    }
    // Wait while a tone is queued or the one sounding has more than a few milliseconds left.
    const double ready = std::max(last_start_, end_ - kLeadSeconds);
    if (clock_.now() < ready) clock_.idle_until(ready);
    const double now = clock_.now();
    const double start = std::max(now, end_);
    const double length = static_cast<double>(units + units / 2) * kUnitSeconds;
    const long divisor = 1193180L / frequency;
    last_start_ = start;
    end_ = start + length;
    host_.speaker(
        {now, start, length, kTimerHz / static_cast<double>(divisor), frequency, ticks, clock_.host_time(start)});
}

}  // namespace zk
