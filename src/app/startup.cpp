#include "app/startup.h"

#include <exception>
#include <ostream>

#include "input/errors.h"
#include "machine/machine.h"
#include "shell/program.h"

namespace zk {

int run_program(Host& host, const std::function<void(const std::string&)>& err, const StartupNames& names) {
    try {
        Machine machine(host);
        return start_program(machine);
    } catch (const QuitRequested&) { return 0; } catch (const IllegalFunctionCall& e) {
        host.event(std::string("error ") + e.what());
        err(e.what());
        return 1;
    } catch (const HostError& e) {
        err(names.program + ": " + e.what());
        return e.status();
    } catch (const std::exception& e) {
        err(names.program + ": " + e.what());
        return names.internal_error_status;
    }
}

int run_program(Host& host, std::ostream& err, const StartupNames& names) {
    return run_program(
        host, [&err](const std::string& line) { err << line << '\n'; }, names);
}

}  // namespace zk
