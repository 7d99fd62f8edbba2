// zun-korba: the program in a real window.
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "app/options.h"
#include "app/recorder.h"
#include "app/runner.h"
#include "app/startup.h"
#include "app/std_streams.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/headless/script_files.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/x_errors.h"

namespace {

// A replay without --replay-out leaves the recording's snap and dump lines undone: the window
// writes no files nobody asked for.
class NoFiles final : public zk::ScriptPlayer::Files {
public:
    void snap(const zk::ScriptCommand&, const zk::Screen*) override {}
    void dump(const zk::ScriptCommand&, const zk::Screen*) override {}
};

// --replay: the recording read and checked before any window opens, then played in the window.
int replay(const zk::ProgramOptions& o, const zk::SdlHostOptions& host_options) {
    std::string text;
    zk::Script script;
    std::string why = zk::read_script_file(o.replay, text);
    if (why.empty()) {
        try {
            script = zk::parse_script(text);
            if (script.commands.empty() && !script.expect) why = zk::quoted(o.replay, 200) + ": " + zk::kEmptyScript;
        } catch (const std::exception& e) { why = zk::quoted(o.replay, 200) + ": " + e.what(); }
    }
    if (!why.empty()) {
        std::cerr << "zun-korba: --replay: " << why << '\n';
        return zk::exit_code(zk::ExitStatus::bad_use);
    }
    text = {};
    const std::optional<zk::ExpectedEnd> expect = script.expect;
    zk::OutDirFiles out_files(o.replay_out);
    NoFiles no_files;
    zk::ScriptPlayer player(std::move(script),
                            o.replay_out.empty() ? static_cast<zk::ScriptPlayer::Files&>(no_files) : out_files);
    zk::SdlHost host(host_options);
    host.play_script(player);
    if (o.replay_out.empty()) return zk::run_program(host, std::cerr);
    return zk::run_replay_logged(host, expect, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    zk::open_missing_standard_descriptors();
    // A recording into a pipe whose reader has gone, or into a file over its size limit, is a write
    // that fails: the recording stops with one line and the game goes on, as on a full disk.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const zk::CommandLine command_line = zk::parse_command_line(argc, argv, std::cout, std::cerr);
    if (command_line.exit_status) return *command_line.exit_status;
    const zk::ProgramOptions& o = command_line.options;
    zk::install_x_error_handlers();
    try {
        zk::SdlHostOptions host_options;
        host_options.width = o.width;
        host_options.height = o.height;
        host_options.fullscreen = o.fullscreen;
        host_options.volume = o.volume;
        host_options.muted = o.mute;
        host_options.integer_scaling = o.integer_scaling;
        host_options.pause_on_focus_loss = o.pause_on_focus_loss;
        if (!o.replay.empty()) return replay(o, host_options);
        // The recording's file is opened before the window, so that a bad name ends nothing begun;
        // an existing file is replaced only once the session is being recorded.
        int record_fd = -1;
        bool record_created = false;
        if (!o.record.empty()) {
            std::string why;
            record_fd = zk::SessionRecorder::open_file(o.record, why, &record_created);
            if (record_fd < 0) {
                std::cerr << "zun-korba: cannot write the recording '" << o.record << "': " << why << '\n';
                return zk::exit_code(zk::ExitStatus::bad_use);
            }
        }
        // No window: a file made for the recording goes again, one that was there is left as it was.
        struct Unrecorded {
            int& fd;
            bool created;
            const std::string& path;
            ~Unrecorded() {
                if (fd < 0) return;
                ::close(fd);
                if (created) ::unlink(path.c_str());
            }
        } unrecorded{record_fd, record_created, o.record};
        zk::SdlHost host(host_options);
        if (record_fd < 0) return zk::run_program(host, std::cerr);
        const int fd = std::exchange(record_fd, -1);  // the recorder has it now
        zk::SessionRecorder recorder(host, fd, "'" + o.record + "'",
                                     [](const std::string& line) { std::cerr << "zun-korba: " << line << '\n'; });
        const int status = zk::run_program(recorder, std::cerr);
        // A recording lost on the way is not a success, though the game went on.
        return status == zk::exit_code(zk::ExitStatus::ok) && recorder.failed() ? zk::exit_code(zk::ExitStatus::bad_use)
                                                                                : status;
    } catch (const zk::HostError& e) {  // no window could be opened
        std::cerr << "zun-korba: " << e.what() << '\n';
        return zk::exit_code(e.status());
    } catch (const std::exception& e) {  // out of memory, at start or while closing
        std::cerr << "zun-korba: " << e.what() << '\n';
        return zk::exit_code(zk::ExitStatus::game_error);
    }
}
