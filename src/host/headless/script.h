#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"

namespace zk {

// A script line the runner cannot take, or a command that failed (a file not written, a wait that
// never ended). The runner reports it with its line number and exits 2.
class ScriptError : public HostError {
public:
    static constexpr int kStatus = 2;
    ScriptError(int line, const std::string& what)
        : HostError("line " + std::to_string(line) + ": " + what, kStatus), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

struct ScriptCommand {
    enum Kind { wait, run, keys, type, mouse, press, release, snap, dump, quit } kind = wait;
    int line = 0;
    double seconds = 0;              // run
    std::vector<std::string> codes;  // keys, type: key codes as poll_key returns them
    int amount = 0;                  // mouse: dx; press/release: button
    std::string file;                // snap, dump
};

struct Script {
    TimeOfDay start;  // from a first `time` line, default 12:00:00.00
    std::vector<ScriptCommand> commands;
};

// Throws ScriptError for the first bad line.
Script parse_script(const std::string& text);

// Game time a `wait` may last before the runner gives up on it.
constexpr double kWaitLimitSeconds = 3600.0;

}  // namespace zk
