// Plays a runner's script (or a recording) into the game at its pumps, in game time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "boundary/host.h"
#include "host/common/input_queue.h"
#include "host/common/script.h"

namespace zk {

// What a script does at each pump: keys as a typist gives them (waiting for room in the buffer),
// `wait` until the program waits for a key with nothing left to read, `run` for a stretch of game
// time, one `moves` value a take of the mouse's motion counter, `press` and `release` through the
// quick-click rule a window's input follows, and `snap` and `dump` handed to its owner at their
// lines. The headless runner and a replay in a window run the same player, so a recording gives
// the same game in both.
class ScriptPlayer {
public:
    // Where a script's files go. `screen` is the one last shown, or null before any.
    class Files {
    public:
        virtual ~Files() = default;
        virtual void snap(const ScriptCommand& c, const Screen* screen) = 0;
        virtual void dump(const ScriptCommand& c, const Screen* screen) = 0;
    };

    // What the end of the script does: the run ends there (a runner's script, a replay in a
    // window), or the devices take over from the next pump on (a save state being loaded).
    enum class AtEnd : std::uint8_t { quit, live };

    ScriptPlayer(Script script, Files& files, AtEnd at_end = AtEnd::quit);
    virtual ~ScriptPlayer() = default;

    // At a pump at game time t, for the reason the program gives. Returns whether it gave the
    // program input. Throws QuitRequested at a `quit` line and at the end of the script, and
    // ScriptError for a line it cannot carry out. Virtual so that a program that never plays a
    // script (the page) links none of the player: only its constructor names it.
    virtual bool pump(InputSink& sink, PumpReason why, double t, const Screen* shown);

    const TimeOfDay& start() const { return script_.start; }
    // The value of the last `clock` line passed, if any: what the program reads as its play clock.
    std::optional<double> play_clock() const { return clock_; }
    const std::optional<ExpectedEnd>& expect() const { return script_.expect; }
    // Whether every line has been carried out.
    bool ended() const { return next_ >= script_.commands.size(); }
    // Whether the devices take over at the end (their input reaches the game meanwhile too).
    bool hands_over() const { return at_end_ == AtEnd::live; }
    // Whether the script has ended, every value of its lines given, and handed the game over to
    // the devices.
    bool handed_over() const {
        return at_end_ == AtEnd::live && ended() && moves_.empty() && pending_keys_.empty() && !buttons_.holding();
    }
    // The mouse buttons the script leaves held down, as bits.
    int buttons_held() const { return held_; }

private:
    bool feed_keys(InputSink& sink);
    bool follow(InputSink& sink, PumpReason why, double t, const Screen* shown);

    Script script_;
    Files& files_;
    AtEnd at_end_;
    int held_ = 0;
    std::size_t next_ = 0;
    double command_started_ = -1;  // game time at which the current command began
    double run_ended_ = -1;        // game time at which the line before it ended, if it was due then
    std::deque<std::string> pending_keys_;
    std::deque<std::size_t> moves_;  // `moves` lines not all given: a value for each take of the counter
    std::size_t moves_at_ = 0;       // the next value of the first
    std::uint64_t taken_ = 0;        // the takes seen so far
    bool moved_ = false;             // the first of moves_ waits for the next take
    InputQueue buttons_;             // the script's button changes, held as a window's are
    std::optional<double> clock_;
};

}  // namespace zk
