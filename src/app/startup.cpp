/*
 * Builds the machine on the host, runs the program on it and maps each way it can end to an exit
 * status. Messages go to a callback, and the stream overload only wraps that callback. Whatever
 * the ending, the host is then shown the last screen, provided the machine was built.
 */
#include "app/startup.h"

#include <exception>
#include <optional>
#include <ostream>

#include "input/errors.h"
#include "machine/machine.h"
#include "shell/program.h"

namespace zk {

int run_program(Host& host, const std::function<void(const std::string&)>& err, const StartupNames& names) {
    // The machine outlives the game's own unwinding, so that the host sees the last screen however
    // the program ended.
    std::optional<Machine> machine;
    int status = exit_code(ExitStatus::ok);
    try {
        machine.emplace(host);
        status = start_program(*machine);
    } catch (const QuitRequested&) { status = exit_code(ExitStatus::ok); } catch (const IllegalFunctionCall& e) {
        host.event(GameError{e.what()});
        err(e.what());
        status = exit_code(ExitStatus::game_error);
    } catch (const HostError& e) {
        err(names.program + ": " + e.what());
        status = exit_code(e.status());
    } catch (const std::exception& e) {
        err(names.program + ": " + e.what());
        status = names.internal_error_status;
    }
    // Empty when the constructor itself threw: there is no screen to show then.
    if (machine) {
        try {
            host.finished(machine->screen);
        } catch (const HostError& e) {
            err(names.program + ": " + e.what());
            // The first failure decides the status: after a game_error, a host that also fails
            // here adds its message but leaves the status alone.
            if (status == exit_code(ExitStatus::ok)) status = exit_code(e.status());
        } catch (const std::exception& e) {
            err(names.program + ": " + e.what());
            if (status == exit_code(ExitStatus::ok)) status = names.internal_error_status;
        }
    }
    return status;
}

int run_program(Host& host, std::ostream& err, const StartupNames& names) {
    return run_program(
        host, [&err](const std::string& line) { err << line << '\n'; }, names);
}

}  // namespace zk
