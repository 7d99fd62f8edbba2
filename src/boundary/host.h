#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace zk {

class Screen;

// How a program ends, as every entry point returns it to the system.
enum class ExitStatus : int {
    ok = 0,          // the player left, or asked to quit
    game_error = 1,  // the game's own error (an illegal function call), or no display
    bad_use = 2,     // a bad option, script or file; a write that failed
};
constexpr int exit_code(ExitStatus s) { return static_cast<int>(s); }

// The window was closed, or SIGINT/SIGTERM arrived, or a script ended: main exits 0 at once.
class QuitRequested : public std::exception {
public:
    const char* what() const noexcept override { return "quit requested"; }
};

// The host cannot go on (no display can be opened, a script line cannot be carried out). The
// program ends with the message in one line and the status.
class HostError : public std::runtime_error {
public:
    HostError(const std::string& what, ExitStatus status) : std::runtime_error(what), status_(status) {}
    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

struct TimeOfDay {
    int hours = 12, minutes = 0, seconds = 0, hundredths = 0;
};

// Where the host delivers input. key() returns false when the keyboard buffer is full (the key is
// then lost, as on a PC, or kept back by a host that can wait).
class InputSink {
public:
    virtual ~InputSink() = default;
    // A key as poll_key returns it: one character code, or "\0" followed by the scan code.
    virtual bool key(const std::string& code) = 0;
    virtual bool keys_waiting() const = 0;
    virtual void mouse_motion(int dx) = 0;
    // button: 0 left, 1 right, 2 middle.
    virtual void mouse_button(int button, bool down) = 0;
    // Whether a read of the mouse has seen the button down since its last press (a host holds
    // back the release of a click that took no time until then).
    virtual bool mouse_button_seen(int button) const = 0;
    // How many times the program has taken the mouse's motion counter (read it, or reset the
    // driver): a recording gives each take the motion that came before it, and its replay gives
    // that motion at the first pump after the take before.
    virtual std::uint64_t mouse_motion_taken() const = 0;
};

// Why the game pumps: it is running, or it is waiting for a key with an empty buffer.
enum class PumpReason { running, waiting_for_key };

// When a host shows the screen. A window shows each change as soon as it is drawn (the pacer
// presents before every sleep, and once a frame for the blink); a host whose loop belongs to
// someone else (a page's animation frame, a libretro frame) or where no one watches in real time
// (the headless runner) shows it once a frame of game time, at the frame boundary.
enum class Showing { each_change, each_frame };

// One tone as the speaker model schedules it, in game time.
struct ToneSchedule {
    double queued_at = 0;   // game time of the tone() call that queued it
    double start = 0;       // game time at which it starts sounding
    double length = 0;      // seconds
    double frequency = 0;   // Hz actually produced (1193180 / divisor); above 20000 it is silent
    int requested_hz = 0;   // the frequency asked for
    double ticks = 0;       // the duration asked for, in clock ticks
    double host_start = 0;  // the host time of `start`, from the pacer's mapping (real hosts)
};

// What the program tells its host besides pictures and tones: the screen's mode changed, or the
// program ends on an illegal function call.
struct ModeChanged {
    int mode = 0;
    bool operator==(const ModeChanged&) const = default;
};
struct GameError {
    std::string message;
    bool operator==(const GameError&) const = default;
};
using HostEvent = std::variant<ModeChanged, GameError>;

// The line of the runner's log for an event: "mode 13", "error Illegal function call".
inline std::string event_line(const HostEvent& e) {
    if (const auto* m = std::get_if<ModeChanged>(&e)) return "mode " + std::to_string(m->mode);
    return "error " + std::get<GameError>(e).message;
}

// What the game asks of a host, and nothing more.
class Host {
public:
    virtual ~Host() = default;
    // Real hosts: wall-clock seconds since an arbitrary origin. The headless host has no real time
    // and returns the game time it is told, so nothing ever sleeps there.
    virtual double monotonic_seconds() = 0;
    virtual TimeOfDay time_of_day() = 0;
    virtual void sleep_until(double t) = 0;
    // Whether real time paces the game (false: run as fast as possible, game time only).
    virtual bool real_time() const = 0;
    virtual void pump(InputSink& sink, PumpReason why) = 0;
    virtual void present(const Screen& screen) = 0;
    // When present() is called (see Showing).
    virtual Showing showing() const { return Showing::each_frame; }
    virtual void speaker(const ToneSchedule& tone) = 0;
    // Told when a game starts and ends: a real host captures the pointer only during play.
    virtual void playing(bool on) { (void)on; }
    // Mode changes and the game's error (the headless runner logs them, the page shows the error).
    virtual void event(const HostEvent& e) { (void)e; }
    // The game time now, told before every pump (at frame boundaries and input requests), after
    // the pacer has met real time there.
    virtual void game_time(double t) { (void)t; }
    // The play clock (the 60-second budget) in seconds, read just after the request at game time
    // `game_seconds`: wall time on a real host, game time where game time is the only time. A
    // recording keeps what was read, so that its replay reads the same.
    virtual double play_clock(double game_seconds) { return real_time() ? monotonic_seconds() : game_seconds; }
    // The program has ended, or is quitting: the screen as it is last, before it goes.
    virtual void finished(const Screen& screen) { (void)screen; }
};

}  // namespace zk
