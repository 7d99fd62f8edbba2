#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "host/common/png.h"
#include "screen/screen.h"

namespace zk {

HeadlessHost::HeadlessHost(Script script, std::string out_dir, std::ostream* log)
    : log_(log),
      script_(std::move(script)),
      out_dir_(std::move(out_dir)),
      start_(script_.start) {}

void HeadlessHost::feed_keys(InputSink& sink) {
    // A typist waits for room in the keyboard buffer rather than losing keys.
    while (!pending_keys_.empty() && sink.key(pending_keys_.front())) pending_keys_.pop_front();
}

void HeadlessHost::pump(InputSink& sink, PumpReason why) {
    if (sink.mouse_motion_taken() != taken_) taken_ = sink.mouse_motion_taken(), moved_ = false;
    follow_script(sink, why);
    // One `moves` value between one take of the motion counter and the next: at the first pump
    // after the take before, which comes to the same as where the session gave it.
    if (!moved_ && !moves_.empty()) {
        const std::size_t line = moves_.front();
        sink.mouse_motion(script_.commands.moves_value(line, moves_at_));
        if (++moves_at_ == script_.commands.moves_count(line)) moves_.pop_front(), moves_at_ = 0;
        moved_ = true;
    }
    // Button changes go through the rule a window's input follows, so that a `press` and a
    // `release` on the lines after it are a click the game sees, and a recording replays the same.
    buttons_.deliver(sink, why);
}

void HeadlessHost::follow_script(InputSink& sink, PumpReason why) {
    feed_keys(sink);
    while (next_ < script_.commands.size()) {
        const ScriptCommand& c = script_.commands[next_];
        // A line begins where the one before it ended: after a `run`, at the game time it was due
        // to end (the request that noticed may come a little later), so runs add up exactly.
        if (command_started_ < 0) command_started_ = run_ended_ >= 0 ? std::min(run_ended_, t_) : t_;
        run_ended_ = -1;
        switch (c.kind) {
            case ScriptCommand::wait:
                if (!(why == PumpReason::waiting_for_key && pending_keys_.empty() && !sink.keys_waiting())) {
                    if (t_ - command_started_ > kWaitLimitSeconds)
                        throw ScriptError(c.line, "wait: the program did not wait for a key within 3600 s");
                    return;
                }
                break;
            case ScriptCommand::run:
                if (t_ < command_started_ + c.seconds) return;
                run_ended_ = command_started_ + c.seconds;
                break;
            case ScriptCommand::keys:
            case ScriptCommand::type:
                for (const auto& k : c.codes) pending_keys_.push_back(k);
                feed_keys(sink);
                why = PumpReason::running;  // the program has keys to read now
                break;
            case ScriptCommand::mouse: sink.mouse_motion(c.amount); break;
            case ScriptCommand::moves: moves_.push_back(next_); break;
            case ScriptCommand::press: buttons_.button(c.amount, true); break;
            case ScriptCommand::release: buttons_.button(c.amount, false); break;
            case ScriptCommand::snap: write_snapshot(c); break;
            case ScriptCommand::dump: write_dump(c); break;
            case ScriptCommand::quit: throw QuitRequested();
            case ScriptCommand::play_clock:
                clock_set_ = true;
                clock_ = c.seconds;
                break;
        }
        ++next_;
        if (c.kind != ScriptCommand::run && c.kind != ScriptCommand::wait) run_ended_ = command_started_;
        command_started_ = -1;
    }
    throw QuitRequested();  // the script has ended
}

void HeadlessHost::write_out(const ScriptCommand& c, const std::vector<std::uint8_t>& bytes) {
    if (!out_) out_ = std::make_unique<OutDir>(out_dir_);
    const std::string why = out_->write(c.file, bytes.data(), bytes.size());
    if (!why.empty())
        throw ScriptError(c.line, std::string(c.kind == ScriptCommand::snap ? "snap" : "dump") + ": cannot write " +
                                      quoted(c.file) + ": " + why);
}

void HeadlessHost::write_snapshot(const ScriptCommand& c) {
    if (!screen_) throw ScriptError(c.line, "snap: nothing has been shown yet");
    // A snapshot holds the stored screen: blinking characters visible, no entry cursor.
    Picture picture;
    render_picture(*screen_, Phases{true, false}, picture);
    const std::vector<std::uint8_t> png = encode_png(picture);
    if (png.empty()) throw ScriptError(c.line, "snap: this runner cannot encode PNG files");
    write_out(c, png);
}

void HeadlessHost::write_dump(const ScriptCommand& c) {
    if (!screen_) throw ScriptError(c.line, "dump: nothing has been shown yet");
    write_out(c, screen_dump(*screen_));
}

void HeadlessHost::finished(const Screen& screen) {
    finished_ = true;
    finished_at_ = t_;
    final_screen_hash_ = screen_hash(screen);
}

void HeadlessHost::speaker(const ToneSchedule& tone) {
    // Logged and hashed, not kept: a long script does not hold every tone it ever played.
    const std::string line = tone_log_line(tone);
    tones_.add(line);
    if (log_) *log_ << line;
}

void HeadlessHost::event(const HostEvent& e) {
    if (log_) *log_ << event_line(e) << '\n';
}

}  // namespace zk
