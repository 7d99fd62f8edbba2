#pragma once
#include <functional>
#include <iosfwd>
#include <string>

#include "boundary/host.h"

namespace zk {

// What a program is called in its messages, and the status of a failure nobody foresaw (out of
// memory, a library's exception).
struct StartupNames {
    std::string program = "zun-korba";
    int internal_error_status = exit_code(ExitStatus::game_error);
};

// Runs the whole program on a host and turns the way it ended into an exit status: ok when it ended
// or was asked to quit, game_error after an illegal function call (its text on `err`, and an
// "error" event to the host), a HostError's own status with its message.
int run_program(Host& host, std::ostream& err, const StartupNames& names = {});
// The same, with each message line (no newline) handed to `err`: for a program that has no
// standard error stream worth its size (the web page, where iostreams would double the code).
int run_program(Host& host, const std::function<void(const std::string&)>& err, const StartupNames& names = {});

}  // namespace zk
