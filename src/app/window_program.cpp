#include "app/window_program.h"

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "app/recorder.h"
#include "app/runner.h"
#include "app/startup.h"
#include "host/common/os.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/headless/script_files.h"

namespace zk {
namespace {

// A replay without --replay-out leaves the recording's snap and dump lines undone: the window
// writes no files nobody asked for.
class NoFiles final : public ScriptPlayer::Files {
public:
    void snap(const ScriptCommand&, const Screen*) override {}
    void dump(const ScriptCommand&, const Screen*) override {}
};

// --replay: the recording read and checked before any window opens, then played in the window.
int replay(const ProgramOptions& o, const OpenWindow& open_window) {
    std::string text;
    Script script;
    std::string why = read_script_file(o.replay, text);
    if (why.empty()) {
        try {
            script = parse_script(text);
            if (script.commands.empty() && !script.expect) why = quoted(o.replay, 200) + ": " + kEmptyScript;
        } catch (const std::exception& e) { why = quoted(o.replay, 200) + ": " + e.what(); }
    }
    if (!why.empty()) {
        std::cerr << "zun-korba: --replay: " << why << '\n';
        return exit_code(ExitStatus::bad_use);
    }
    text = {};
    const std::optional<ExpectedEnd> expect = script.expect;
    OutDirFiles out_files(o.replay_out);
    NoFiles no_files;
    ScriptPlayer player(std::move(script),
                        o.replay_out.empty() ? static_cast<ScriptPlayer::Files&>(no_files) : out_files);
    const std::unique_ptr<Frontend> host = open_window();
    host->play_script(player);
    if (o.replay_out.empty()) return run_program(*host, std::cerr);
    return run_replay_logged(*host, expect, std::cout, std::cerr);
}

int record_or_play(const ProgramOptions& o, const OpenWindow& open_window) {
    if (!o.replay.empty()) return replay(o, open_window);
    // The recording's file is opened before the window, so that a bad name ends nothing begun;
    // an existing file is replaced only once the session is being recorded.
    os::WriteFile record_file;
    bool record_created = false;
    if (!o.record.empty()) {
        std::string why;
        record_file = SessionRecorder::open_file(o.record, why, &record_created);
        if (!record_file.is_open()) {
            std::cerr << "zun-korba: cannot write the recording '" << o.record << "': " << why << '\n';
            return exit_code(ExitStatus::bad_use);
        }
    }
    // No window: a file made for the recording goes again, one that was there is left as it was.
    struct Unrecorded {
        os::WriteFile& file;
        bool created;
        const std::string& path;
        ~Unrecorded() {
            if (!file.is_open()) return;
            (void)file.close();
            if (created) os::remove_file(path);
        }
    } unrecorded{record_file, record_created, o.record};
    const std::unique_ptr<Frontend> host = open_window();
    if (!record_file.is_open()) return run_program(*host, std::cerr);
    SessionRecorder recorder(*host, std::move(record_file), "'" + o.record + "'",
                             [](const std::string& line) { std::cerr << "zun-korba: " << line << '\n'; });
    const int status = run_program(recorder, std::cerr);
    // A recording lost on the way is not a success, though the game went on.
    return status == exit_code(ExitStatus::ok) && recorder.failed() ? exit_code(ExitStatus::bad_use) : status;
}

}  // namespace

int run_window_program(const ProgramOptions& options, const OpenWindow& open_window) {
    try {
        return record_or_play(options, open_window);
    } catch (const HostError& e) {  // no window could be opened
        std::cerr << "zun-korba: " << e.what() << '\n';
        return exit_code(e.status());
    } catch (const std::exception& e) {  // out of memory, at start or while closing
        std::cerr << "zun-korba: " << e.what() << '\n';
        return exit_code(ExitStatus::game_error);
    }
}

}  // namespace zk
