// zun-korba: the program in a real window.
#include <iostream>

#include "host/sdl/sdl_host.h"
#include "input/machine.h"
#include "screen/errors.h"
#include "shell/program.h"

int main() {
    try {
        zk::SdlHost host;
        zk::Machine machine(host);
        return zk::start_program(machine);
    } catch (const zk::QuitRequested&) { return 0; } catch (const zk::IllegalFunctionCall& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const zk::DisplayUnavailable& e) {
        std::cerr << "zun-korba: " << e.what() << '\n';
        return 1;
    }
}
