// zun-korba: the program in a real window.
#include <exception>
#include <iostream>

#include "app/startup.h"
#include "app/std_streams.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/x_errors.h"

int main() {
    zk::open_missing_standard_descriptors();
    zk::install_x_error_handlers();
    try {
        zk::SdlHost host;
        return zk::run_program(host, std::cerr);
    } catch (const zk::HostError& e) {  // no window could be opened
        std::cerr << "zun-korba: " << e.what() << '\n';
        return e.status();
    } catch (const std::exception& e) {  // out of memory, at start or while closing
        std::cerr << "zun-korba: " << e.what() << '\n';
        return 1;
    }
}
