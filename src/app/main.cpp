// zun-korba: the program in a real window.
#include <exception>
#include <iostream>

#include "app/options.h"
#include "app/recorder.h"
#include "app/startup.h"
#include "app/std_streams.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/x_errors.h"

int main(int argc, char** argv) {
    zk::open_missing_standard_descriptors();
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
        // The recording's file is opened before the window, so that a bad name ends nothing begun.
        int record_fd = -1;
        if (!o.record.empty()) {
            std::string why;
            record_fd = zk::SessionRecorder::open_file(o.record, why);
            if (record_fd < 0) {
                std::cerr << "zun-korba: cannot write the recording '" << o.record << "': " << why << '\n';
                return 2;
            }
        }
        zk::SdlHost host(host_options);
        if (record_fd < 0) return zk::run_program(host, std::cerr);
        zk::SessionRecorder recorder(host, record_fd, "'" + o.record + "'",
                                     [](const std::string& line) { std::cerr << "zun-korba: " << line << '\n'; });
        const int status = zk::run_program(recorder, std::cerr);
        // A recording lost on the way is not a success, though the game went on.
        return status == 0 && recorder.failed() ? 2 : status;
    } catch (const zk::HostError& e) {  // no window could be opened
        std::cerr << "zun-korba: " << e.what() << '\n';
        return zk::exit_code(e.status());
    } catch (const std::exception& e) {  // out of memory, at start or while closing
        std::cerr << "zun-korba: " << e.what() << '\n';
        return 1;
    }
}
