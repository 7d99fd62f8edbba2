// zun-korba: the program in a real window.
#include <iostream>

#include "app/startup.h"
#include "host/sdl/sdl_host.h"

int main() {
    try {
        zk::SdlHost host;
        return zk::run_program(host, std::cerr);
    } catch (const zk::HostError& e) {  // no window could be opened
        std::cerr << "zun-korba: " << e.what() << '\n';
        return e.status();
    }
}
