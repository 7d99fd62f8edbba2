#pragma once
#include <cstdint>
#include <string>

#include "boundary/host.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/play_clock.h"
#include "input/random.h"
#include "input/speaker.h"
#include "machine/pacer.h"
#include "screen/screen.h"

namespace zk {

// The period PC as the game sees it: the screen, keyboard, mouse driver, clock, speaker and
// random numbers, all paced in game time. Handed by reference to all game code.
class Machine final : public InputSink {
public:
    explicit Machine(Host& host);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Host& host;
    Screen screen;
    KeyBuffer keyboard;
    MouseDriver mouse;
    Random random;
    Pacer pacer;
    Speaker speaker;

    // --- keyboard
    std::string poll_key();   // never waits
    void wait_any_key();      // the key is discarded
    std::string wait_key();   // blocks until a key, returns it
    std::string read_line();  // line entry at the cursor

    // --- mouse
    void mouse_driver_call(MouseRegisters& r);

    // --- clock
    float clock_seconds();  // time of day in BIOS ticks, single precision
    // Seconds on a monotonic clock in the same tick steps: the 60-second budget is measured on it
    // so that a game running across midnight still ends on time. On a real host it is the host's
    // monotonic clock, so the budget is wall time (a step of that clock forward counts, a step
    // back does not: PlayClockTicks); on the headless host, game time.
    double play_clock();

    // --- sound, random numbers, delays
    void tone(int frequency, double ticks) { speaker.tone(frequency, ticks); }
    void bell();
    void seed_random(double v) { random.seed(v); }
    float random_unit() { return random.next_unit(); }
    void busy_wait(int count) { pacer.busy_wait(count); }

    // --- play: the host captures the pointer while a game is played
    enum class Play : bool { ends, begins };
    void playing(Play p) { host.playing(p == Play::begins); }
    void playing(bool on) { host.playing(on); }  // for callers not yet written with Play

    // InputSink (the host side)
    bool key(const std::string& code) override { return keyboard.push(code); }
    bool keys_waiting() const override { return !keyboard.empty(); }
    void mouse_motion(int dx) override { mouse.motion(dx); }
    void mouse_button(int button, bool down) override { mouse.button(button, down); }
    bool mouse_button_seen(int button) const override { return mouse.seen(button); }
    std::uint64_t mouse_motion_taken() const override { return mouse.motion_taken(); }

private:
    double start_of_day_ = 0;  // seconds since midnight at game time 0
    PlayClockTicks play_ticks_;
};

// The period formula: (((h*60 + m)*60 + s)*100 + c) / 100 in extended precision, then single.
float seconds_since_midnight(int h, int m, int s, int c);

// Ticks of the PC timer's clock: 1193180 / 65536 per second.
constexpr double kTicksPerSecond = 1193180.0 / 65536.0;

}  // namespace zk
