#include "app/startup.h"

#include <exception>
#include <ostream>

#include "input/errors.h"
#include "machine/machine.h"
#include "shell/program.h"

namespace zk {

int run_program(Host& host, std::ostream& err, const StartupNames& names) {
    try {
        Machine machine(host);
        return start_program(machine);
    } catch (const QuitRequested&) {
        return 0;
    } catch (const IllegalFunctionCall& e) {
        host.event(std::string("error ") + e.what());
        err << e.what() << '\n';
        return 1;
    } catch (const HostError& e) {
        err << names.program << ": " << e.what() << '\n';
        return e.status();
    } catch (const std::exception& e) {
        err << names.program << ": " << e.what() << '\n';
        return names.internal_error_status;
    }
}

}  // namespace zk
