// zun-korba: the program in a real window.
#include <iostream>
#include <memory>

#include "app/options.h"
#include "app/std_streams.h"
#include "app/window_program.h"
#include "host/common/os.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/x_errors.h"

int main(int argc, char** argv) {
    zk::open_missing_standard_descriptors();
    // A recording into a pipe whose reader has gone, or into a file over its size limit, is a write
    // that fails: the recording stops with one line and the game goes on, as on a full disk.
    zk::os::ignore_write_signals();
    const zk::CommandLine command_line = zk::parse_command_line(argc, argv, std::cout, std::cerr);
    if (command_line.exit_status) return *command_line.exit_status;
    const zk::ProgramOptions& o = command_line.options;
    zk::install_x_error_handlers();
    zk::SdlHostOptions host_options;
    host_options.width = o.width;
    host_options.height = o.height;
    host_options.fullscreen = o.fullscreen;
    host_options.volume = o.volume;
    host_options.muted = o.mute;
    host_options.integer_scaling = o.integer_scaling;
    host_options.pause_on_focus_loss = o.pause_on_focus_loss;
    return zk::run_window_program(o, [&] { return std::make_unique<zk::SdlHost>(host_options); });
}
