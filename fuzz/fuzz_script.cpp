// Headless scripts from any text: the parser either refuses a line (naming it) or gives a script;
// a script that parses is then run on the whole program for a bounded stretch of game time. On
// such a run the program must never make an illegal call: nothing a player types or does with the
// mouse may take its own calls out of their limits.
//
// The bound: each `run` is cut to kMaxRunSeconds, and the host stops the program after
// kGameSecondsLimit of game time, room for the screens and one whole game (ZK_FUZZ_GAME_SECONDS
// overrides it; ZK_FUZZ_VERBOSE prints each run's event log). Snapshots and dumps go to one
// scratch folder, at most one of each per run.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "app/startup.h"
#include "boundary/forwarding_host.h"
#include "fuzz_input.h"
#include "host/headless/headless_host.h"

using zk::fuzz::broken;
using zk::fuzz::check;

namespace {

constexpr double kMaxRunSeconds = 65.0;
constexpr double kGameSecondsLimit = 150.0;

// Made on first use and removed at exit; kept in a plain array, which outlives the exit handlers.
char g_scratch[] = "/tmp/zk-fuzz-script-XXXXXX";

const char* scratch_dir() {
    static const bool made = [] {
        if (!mkdtemp(g_scratch)) broken("cannot make a scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(g_scratch, ignored);
        });
        return true;
    }();
    (void)made;
    return g_scratch;
}

double game_seconds_limit() {
    static const double limit = [] {
        const char* v = std::getenv("ZK_FUZZ_GAME_SECONDS");
        return v ? std::atof(v) : kGameSecondsLimit;
    }();
    return limit;
}

// The headless host, stopped once the run has lasted the game seconds given.
class Bounded final : public zk::ForwardingHost {
public:
    Bounded(zk::Host& inner, double limit) : ForwardingHost(inner), limit_(limit) {}
    void game_time(double t) override {
        t_ = t;
        ForwardingHost::game_time(t);
    }
    void pump(zk::InputSink& sink, zk::PumpReason why) override {
        if (t_ > limit_) throw zk::QuitRequested();
        ForwardingHost::pump(sink, why);
    }

private:
    double limit_, t_ = 0;
};

// A relative name of real components ("a..b" is one), with no byte that would cut or hide it.
bool stays_inside(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    for (char ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

int count_lines(const std::string& text) {
    int n = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) ++n;
    return n;
}

void run_bounded(zk::Script script) {
    bool snapped = false, dumped = false;
    zk::ScriptCommands kept;
    for (zk::ScriptCommand c : script.commands) {
        if (c.kind == zk::ScriptCommand::run && c.seconds > kMaxRunSeconds) c.seconds = kMaxRunSeconds;
        if (c.kind == zk::ScriptCommand::snap) {
            if (snapped) continue;
            snapped = true;
            c.file = "snap.png";
        }
        if (c.kind == zk::ScriptCommand::dump) {
            if (dumped) continue;
            dumped = true;
            c.file = "dump.bin";
        }
        kept.push_back(c);
    }
    script.commands = std::move(kept);

    std::ostringstream log;
    zk::HeadlessHost host(std::move(script), scratch_dir(), &log);
    Bounded bounded(host, game_seconds_limit());
    std::ostringstream err;
    constexpr int kUnforeseen = 3;  // any other exception: out of memory, a library's
    const int status = zk::run_program(bounded, err, {"fuzz_script", kUnforeseen});
    if (status == 1) broken("the program made an illegal call on scripted input");
    if (status == kUnforeseen) broken("an unforeseen exception ended the program");
    if (status != 0) {
        // Only a snapshot before the first picture, or an unwritable file, may fail a command here.
        const std::string what = err.str();
        check(status == zk::ScriptError::kStatus && (what.find("nothing has been shown") != std::string::npos ||
                                                     what.find("cannot write") != std::string::npos),
              "a command failed on a bounded run");
    }
    if (std::getenv("ZK_FUZZ_VERBOSE"))
        std::fprintf(stderr, "%s-- game time %.2f s\n", log.str().c_str(), host.monotonic_seconds());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zk::Script script;
    try {
        script = zk::parse_script(text);
    } catch (const zk::ScriptError& e) {
        check(e.line() >= 1 && e.line() <= count_lines(text), "a script error naming no line of the script");
        // The runner refuses the same script before running anything.
        std::ostringstream log, err;
        check(zk::run_headless(text, scratch_dir(), log, err) == 2, "the runner ran a script the parser refused");
        check(log.str() == "end 2\n", "the runner logged events for a refused script");
        return 0;
    }

    const zk::TimeOfDay& t = script.start;
    check(t.hours >= 0 && t.hours <= 23 && t.minutes >= 0 && t.minutes <= 59 && t.seconds >= 0 && t.seconds <= 59 &&
              t.hundredths >= 0 && t.hundredths <= 99,
          "a start time out of range");
    int last_line = 0;
    for (const zk::ScriptCommand& c : script.commands) {
        check(c.line > last_line, "commands out of line order");
        last_line = c.line;
        switch (c.kind) {
            case zk::ScriptCommand::run:
                check(c.seconds >= 0 && c.seconds <= zk::kWaitLimitSeconds, "a run of unbounded length");
                break;
            case zk::ScriptCommand::keys: check(!c.codes.empty(), "a key command with no keys"); [[fallthrough]];
            case zk::ScriptCommand::type:
                for (const std::string& k : c.codes)
                    check(k.size() == 1 || (k.size() == 2 && k[0] == '\0'), "a key code poll_key cannot return");
                break;
            case zk::ScriptCommand::press:
            case zk::ScriptCommand::release: check(c.amount >= 0 && c.amount <= 2, "an unknown mouse button"); break;
            case zk::ScriptCommand::moves: check(!c.amounts.empty(), "a moves command with no values"); break;
            case zk::ScriptCommand::play_clock:
                check(std::isfinite(c.seconds), "a play clock that is not a number");
                break;
            case zk::ScriptCommand::snap:
            case zk::ScriptCommand::dump:
                check(stays_inside(c.file), "an output file outside the output folder");
                break;
            default: break;
        }
    }
    run_bounded(std::move(script));
    return 0;
}
