#include "app/runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <ostream>

#include "app/startup.h"
#include "host/common/session_hash.h"
#include "host/headless/headless_host.h"
#include "host/common/script.h"

namespace zk {
namespace {

constexpr const char* kProgram = "zun-korba-headless";

// The last line of the log. A log that cannot take it turns the run into a failure.
int end_log(std::ostream& log, std::ostream& err, int status) {
    try {
        log << "end " << status << '\n';
        log.flush();
        if (!log) throw HostError("cannot write the run log", ExitStatus::bad_use);
    } catch (const std::exception& e) {
        // The log's first failure has been reported already when the run ended on it.
        if (status != exit_code(ExitStatus::bad_use)) err << kProgram << ": " << e.what() << '\n';
        return exit_code(ExitStatus::bad_use);
    }
    return status;
}

int refuse(std::ostream& log, std::ostream& err, const std::string& why) {
    err << kProgram << ": " << why << '\n';
    return end_log(log, err, ScriptError::kStatus);
}

std::string seconds_text(double s) { return format_real(s); }

// The first way the replay's end differs from the recording's, or nothing.
std::string first_difference(const ExpectedEnd& e, const HeadlessHost& host) {
    if (host.finished_at() != e.game_seconds)
        return "the replay ended at game time " + seconds_text(host.finished_at()) + " s, the recording at " +
               seconds_text(e.game_seconds) + " s";
    if (host.tone_log().count() != e.tones)
        return "the replay sounded " + std::to_string(host.tone_log().count()) + " tones, the recording " +
               std::to_string(e.tones);
    if (host.tone_log().value() != e.tone_hash)
        return "the tones differ (" + std::to_string(e.tones) + " of them; hash " + hex64(host.tone_log().value()) +
               ", the recording's " + hex64(e.tone_hash) + ")";
    if (host.final_screen_hash() != e.screen_hash)
        return "the last screen differs (hash " + hex64(host.final_screen_hash()) + ", the recording's " +
               hex64(e.screen_hash) + ")";
    return {};
}

}  // namespace

int run_headless(const std::string& script_text, const std::string& out_dir, std::ostream& log, std::ostream& err,
                 double* game_seconds, bool check) {
    const StartupNames names{kProgram, exit_code(ExitStatus::bad_use)};
    Script script;
    try {
        script = parse_script(script_text);
    } catch (const std::exception& e) {  // a bad line, or no memory for the script
        return refuse(log, err, e.what());
    }
    if (check && !script.expect)
        return refuse(log, err, "--check: the script has no 'expect' line (a recording cut short carries none)");
    const std::optional<ExpectedEnd> expect = script.expect;
    int status = exit_code(ExitStatus::bad_use);
    try {
        HeadlessHost host(std::move(script), out_dir, &log);
        status = run_program(host, err, names);
        if (game_seconds) *game_seconds = host.monotonic_seconds();
        if (check && status != exit_code(ExitStatus::bad_use)) {
            const std::string diff = first_difference(*expect, host);
            if (diff.empty()) {
                log << "check same\n";
            } else {
                log << "check differs: " << diff << '\n';
                err << kProgram << ": line " << expect->line << ": " << diff << '\n';
                status = exit_code(ExitStatus::game_error);
            }
        }
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << '\n';
        status = names.internal_error_status;
    }
    return end_log(log, err, status);
}

int run_headless_file(const std::string& script_path, const std::string& out_dir, std::ostream& log, std::ostream& err,
                      bool check) {
    const std::string name = quoted(script_path, 200);
    // O_NONBLOCK: a FIFO named as the script must not hold the runner before it is refused.
    const int fd = ::open(script_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refuse(log, err, "cannot read " + name + ": " + std::strerror(errno));
    struct stat st {};
    std::string text;
    std::string why;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a folder, not a script" : "not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > kScriptMaxBytes) {
        why = "larger than " + std::to_string(kScriptMaxBytes >> 20) + " MB";
    } else {
        // Read to the limit and a byte past it: a file still growing is caught as well.
        try {
            text.resize(static_cast<std::size_t>(st.st_size) + 1);
            std::size_t got = 0;
            for (;;) {
                if (got == text.size()) {
                    if (text.size() > kScriptMaxBytes) break;
                    text.resize(std::min(text.size() * 2, kScriptMaxBytes + 1));
                }
                const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    why = std::strerror(errno);
                    break;
                }
                if (n == 0) break;
                got += static_cast<std::size_t>(n);
            }
            text.resize(got);
            if (why.empty() && got > kScriptMaxBytes)
                why = "larger than " + std::to_string(kScriptMaxBytes >> 20) + " MB";
        } catch (const std::bad_alloc&) { why = "no memory to read it"; }
    }
    ::close(fd);
    if (!why.empty()) return refuse(log, err, "cannot run " + name + ": " + why);
    return run_headless(text, out_dir, log, err, nullptr, check);
}

}  // namespace zk
