#include "machine/machine.h"

#include <cmath>

#include "screen/line_entry.h"

namespace zk {

Machine::Machine(Host& h)
    : host(h),
      screen(nullptr),
      pacer(h, *this, screen),
      speaker(pacer, h),
      play_ticks_(kTicksPerSecond) {
    screen.set_meter(&pacer);
    screen.on_mode_change = [this](int mode) { host.event(ModeChanged{mode}); };
    const TimeOfDay tod = host.time_of_day();
    start_of_day_ = tod.hours * 3600.0 + tod.minutes * 60.0 + tod.seconds + tod.hundredths / 100.0;
}

std::string Machine::poll_key() {
    pacer.request();
    return keyboard.pop();
}

std::string Machine::wait_key() {
    for (;;) {
        std::string k = poll_key();
        if (!k.empty()) return k;
        pacer.idle_for_key();
    }
}

void Machine::wait_any_key() { (void)wait_key(); }

std::string Machine::read_line() {
    const KeyReader reader{[this] { return wait_key(); }, [this] { bell(); }};
    return zk::read_line(screen, reader);
}

// A short beep for a key that line entry refuses.
void Machine::bell() { speaker.tone(800, 2); }

void Machine::mouse_driver_call(MouseRegisters& r) {
    pacer.request();
    mouse.call(r);
}

float Machine::clock_seconds() {
    pacer.request();
    // The BIOS counts timer ticks since midnight; DOS turns them into hours .. hundredths.
    const double tod = std::fmod(start_of_day_ + pacer.now(), 86400.0);
    const double ticks = std::floor(tod * kTicksPerSecond);
    const long long hundredths_total = static_cast<long long>(std::floor(ticks / kTicksPerSecond * 100.0));
    const long long c = hundredths_total % 100;
    const long long secs = hundredths_total / 100;
    const long long h = secs / 3600, mi = (secs / 60) % 60, s = secs % 60;
    return seconds_since_midnight(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(c));
}

float seconds_since_midnight(int h, int m, int s, int c) {
    const long double v = static_cast<long double>(((h * 60LL + m) * 60 + s) * 100 + c) / 100.0L;
    return static_cast<float>(v);
}

double Machine::play_clock() {
    pacer.request();
    // Wall time on a real host: a stall or a slow window costs passes, never lengthens the minute.
    // The headless host has only game time, or what a recording read.
    return play_ticks_.read(host.play_clock(pacer.now())) / kTicksPerSecond;
}

}  // namespace zk
