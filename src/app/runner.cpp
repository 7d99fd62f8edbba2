/*
 * Plays a script or a recording through the whole program and turns the way it ended into one exit
 * status, which also closes the log. Script text is parsed, refused if it cannot be played, then
 * moved into a headless host that run_program drives; when a check is asked for, that host's run
 * log is compared with the script's expected end. A replay on a real host goes through a wrapper
 * that keeps a run log while it forwards the calls.
 */
#include "app/runner.h"

#include <exception>
#include <optional>
#include <ostream>

#include "app/startup.h"
#include "boundary/forwarding_host.h"
#include "host/common/os.h"
#include "host/common/script.h"
#include "host/common/session_hash.h"
#include "host/headless/headless_host.h"
#include "host/headless/run_log.h"

namespace zk {
namespace {

constexpr const char* kProgram = "zun-korba-headless";

// The last line of the log. A log that cannot take it turns the run into a failure.
int end_log(std::ostream& log, std::ostream& err, int status, const char* program = kProgram) {
    try {
        log << "end " << status << '\n';
        log.flush();
        // A stream reports failure by its state unless told to throw; throwing here brings both
        // cases to the one handler below, where even a run that ended with 0 returns bad_use.
        if (!log) throw HostError("cannot write the run log", ExitStatus::bad_use);
    } catch (const std::exception& e) {
        // The log's first failure has been reported already when the run ended on it.
        if (status != exit_code(ExitStatus::bad_use)) err << program << ": " << e.what() << '\n';
        return exit_code(ExitStatus::bad_use);
    }
    return status;
}

// Ends a run that never started: the log still gets its closing status line, so its reader finds
// an end there too.
int refuse(std::ostream& log, std::ostream& err, const std::string& why) {
    err << kProgram << ": " << why << '\n';
    return end_log(log, err, ScriptError::kStatus);
}

// The run's end against the recording's: "check same", or the first difference (and status 1).
int check_end(const ExpectedEnd& expect, const RunLog& run, std::ostream& log, std::ostream& err, int status,
              const char* program) {
    const std::string diff = first_difference(expect, run);
    if (diff.empty()) {
        log << "check same\n";
        return status;
    }
    log << "check differs: " << diff << '\n';
    err << program << ": line " << expect.line << ": " << diff << '\n';
    return exit_code(ExitStatus::game_error);
}

// A real host playing a recording, watched as the runner's platform is: tones and events logged,
// its end kept.
class LoggedHost final : public ForwardingHost {
public:
    LoggedHost(Host& inner, std::ostream& log) : ForwardingHost(inner), log_(&log) {}
    void speaker(const ToneSchedule& tone) override {
        // Logged before it is forwarded, so the line is kept even if the wrapped host throws.
        log_.tone(tone);
        ForwardingHost::speaker(tone);
    }
    void event(const HostEvent& e) override {
        log_.event(e);
        ForwardingHost::event(e);
    }
    void game_time(double t) override {
        // Kept because finished() is given no time of its own: the log's end takes the last game
        // time told, or 0 if there was none.
        t_ = t;
        ForwardingHost::game_time(t);
    }
    void finished(const Screen& screen) override {
        log_.finished(screen, t_);
        ForwardingHost::finished(screen);
    }
    const RunLog& run_log() const { return log_; }

private:
    RunLog log_;
    double t_ = 0;
};

}  // namespace

int run_replay_logged(Host& host, const std::optional<ExpectedEnd>& expect, std::ostream& log, std::ostream& err) {
    constexpr const char* kWindow = "zun-korba";
    // Stands when an exception leaves the block below before a status is assigned, so the log then
    // ends with a failure.
    int status = exit_code(ExitStatus::game_error);
    try {
        LoggedHost logged(host, log);
        status = run_program(logged, err);
        // A run that ended with bad_use is not compared, as a difference would replace that status
        // with game_error. The comparison stays inside the block because the run log belongs to
        // the wrapper.
        if (expect && status != exit_code(ExitStatus::bad_use))
            status = check_end(*expect, logged.run_log(), log, err, status, kWindow);
    } catch (const std::exception& e) { err << kWindow << ": " << e.what() << '\n'; }
    return end_log(log, err, status, kWindow);
}

int run_headless(const std::string& script_text, const std::string& out_dir, std::ostream& log, std::ostream& err,
                 double* game_seconds, bool check) {
    const StartupNames names{kProgram, exit_code(ExitStatus::bad_use)};
    Script script;
    try {
        script = parse_script(script_text);
    } catch (const std::exception& e) {  // a bad line, or no memory for the script
        return refuse(log, err, e.what());
    }
    // A script with nothing in it is a mistake (an empty file, the wrong one), not a run.
    if (script.commands.empty() && !script.expect) return refuse(log, err, kEmptyScript);
    if (check && !script.expect)
        return refuse(log, err, "--check: the script has no 'expect' line (a recording cut short carries none)");
    // Copied before the script is moved into the host, as check_end needs it after the run; the
    // refusal above ensures it holds a value whenever check is set.
    const std::optional<ExpectedEnd> expect = script.expect;
    int status = exit_code(ExitStatus::bad_use);
    try {
        HeadlessHost host(std::move(script), out_dir, &log);
        status = run_program(host, err, names);
        // Set after a run that ended in an error too; a refused script, or an exception thrown
        // before this line, leaves the caller's value as it was.
        if (game_seconds) *game_seconds = host.monotonic_seconds();
        if (check && status != exit_code(ExitStatus::bad_use))
            status = check_end(*expect, host.run_log(), log, err, status, kProgram);
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << '\n';
        status = names.internal_error_status;
    }
    return end_log(log, err, status);
}

std::string read_script_file(const std::string& path, std::string& text) {
    const std::string name = quoted(path, 200);
    // The shift by 20 divides by 1048576 and drops the remainder: a limit of 16777216 bytes would
    // read as 16 MB.
    const std::string too_large = "larger than " + std::to_string(kScriptMaxBytes >> 20) + " MB";
    const os::ReadResult r = os::read_regular_file(path, kScriptMaxBytes, text);
    std::string why;
    switch (r.kind) {
        case os::ReadResult::ok: return {};
        case os::ReadResult::cannot_open: return "cannot read " + name + ": " + r.error;
        case os::ReadResult::folder: why = "a folder, not a script"; break;
        case os::ReadResult::not_regular: why = "not a regular file"; break;
        case os::ReadResult::too_large: why = too_large; break;
        case os::ReadResult::failed: why = r.error; break;
        case os::ReadResult::no_memory: why = "no memory to read it"; break;
    }
    return "cannot run " + name + ": " + why;
}

int run_headless_file(const std::string& script_path, const std::string& out_dir, std::ostream& log, std::ostream& err,
                      bool check) {
    std::string text;
    if (const std::string why = read_script_file(script_path, text); !why.empty()) return refuse(log, err, why);
    return run_headless(text, out_dir, log, err, nullptr, check);
}

}  // namespace zk
