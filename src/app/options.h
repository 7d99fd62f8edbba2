#pragma once
#include <iosfwd>
#include <optional>
#include <string>

namespace zk {

// What the command line of `zun-korba` sets: the host's picture and sound only, nothing of the game.
struct ProgramOptions {
    static constexpr int kDefaultWidth = 960, kDefaultHeight = 720;
    static constexpr int kMinWidth = 320, kMinHeight = 240;
    // The largest display made (8K): a window larger than any screen only costs memory.
    static constexpr int kMaxWidth = 7680, kMaxHeight = 4320;

    bool fullscreen = false;
    int width = kDefaultWidth, height = kDefaultHeight;  // the window at start
    int volume = 100;                                    // 0..100
    bool mute = false;
    bool integer_scaling = false;      // whole multiples of the picture only
    bool pause_on_focus_loss = false;  // losing the focus pauses the game
    std::string record;                // the file to record the session into (a script of the headless runner)
    std::string replay;                // a recording to play in the window, the player watching
    std::string replay_out;            // with replay: its snap and dump files go here, the runner's log to stdout
};

struct CommandLine {
    ProgramOptions options;
    // Set when the program is to end at once: 0 after --help or --version (printed on `out`),
    // 2 after a bad option or value (one line naming it and a hint on `err`).
    std::optional<int> exit_status;
};

CommandLine parse_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// "zun-korba 1.0.0"
const char* program_version();

}  // namespace zk
