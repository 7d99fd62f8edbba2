#include "host/common/script_player.h"

#include <algorithm>
#include <utility>

namespace zk {

ScriptPlayer::ScriptPlayer(Script script, Files& files, AtEnd at_end)
    : script_(std::move(script)),
      files_(files),
      at_end_(at_end) {}

bool ScriptPlayer::feed_keys(InputSink& sink) {
    // A typist waits for room in the keyboard buffer rather than losing keys.
    bool gave = false;
    while (!pending_keys_.empty() && sink.key(pending_keys_.front())) pending_keys_.pop_front(), gave = true;
    return gave;
}

bool ScriptPlayer::pump(InputSink& sink, PumpReason why, double t, const Screen* shown) {
    if (sink.mouse_motion_taken() != taken_) taken_ = sink.mouse_motion_taken(), moved_ = false;
    bool gave = follow(sink, why, t, shown);
    // One `moves` value between one take of the motion counter and the next: at the first pump
    // after the take before, which comes to the same as where the session gave it.
    if (!moved_ && !moves_.empty()) {
        const std::size_t line = moves_.front();
        sink.mouse_motion(script_.commands.moves_value(line, moves_at_));
        if (++moves_at_ == script_.commands.moves_count(line)) moves_.pop_front(), moves_at_ = 0;
        moved_ = true;
        gave = true;
    }
    // Button changes go through the rule a window's input follows, so that a `press` and a
    // `release` on the lines after it are a click the game sees, and a recording replays the same.
    const InputQueue::Delivered d = buttons_.deliver(sink, why);
    return gave || d.presses > 0;
}

bool ScriptPlayer::follow(InputSink& sink, PumpReason why, double t, const Screen* shown) {
    bool gave = feed_keys(sink);
    while (next_ < script_.commands.size()) {
        const ScriptCommand& c = script_.commands[next_];
        // A line begins where the one before it ended: after a `run`, at the game time it was due
        // to end (the request that noticed may come a little later), so runs add up exactly.
        if (command_started_ < 0) command_started_ = run_ended_ >= 0 ? std::min(run_ended_, t) : t;
        run_ended_ = -1;
        switch (c.kind) {
            case ScriptCommand::wait:
                if (!(why == PumpReason::waiting_for_key && pending_keys_.empty() && !sink.keys_waiting())) {
                    if (t - command_started_ > kWaitLimitSeconds)
                        throw ScriptError(c.line, "wait: the program did not wait for a key within 3600 s");
                    return gave;
                }
                break;
            case ScriptCommand::run:
                if (t < command_started_ + c.seconds) return gave;
                run_ended_ = command_started_ + c.seconds;
                break;
            case ScriptCommand::keys:
            case ScriptCommand::type:
                for (const auto& k : c.codes) pending_keys_.push_back(k);
                gave = feed_keys(sink) || gave;
                why = PumpReason::running;  // the program has keys to read now
                break;
            case ScriptCommand::mouse:
                sink.mouse_motion(c.amount);
                gave = true;
                break;
            case ScriptCommand::moves: moves_.push_back(next_); break;
            case ScriptCommand::press:
                buttons_.button(c.amount, true);
                held_ |= 1 << c.amount;
                break;
            case ScriptCommand::release:
                buttons_.button(c.amount, false);
                held_ &= ~(1 << c.amount);
                break;
            case ScriptCommand::snap: files_.snap(c, shown); break;
            case ScriptCommand::dump: files_.dump(c, shown); break;
            case ScriptCommand::quit: throw QuitRequested();
            case ScriptCommand::play_clock: clock_ = c.seconds; break;
        }
        ++next_;
        if (c.kind != ScriptCommand::run && c.kind != ScriptCommand::wait) run_ended_ = command_started_;
        command_started_ = -1;
    }
    if (at_end_ == AtEnd::live) return gave;  // the devices go on from here
    throw QuitRequested();                    // the script has ended
}

}  // namespace zk
