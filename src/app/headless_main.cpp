// zun-korba-headless [--check] SCRIPT [OUTDIR]: the whole program on the headless host, fed by a script.
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/runner.h"
#include "app/std_streams.h"
#include "boundary/host.h"

int main(int argc, char** argv) {
    const int closed = zk::open_missing_standard_descriptors();
    // A closed pipe or a file over its size limit is a write that fails and is reported, not a
    // signal that ends the run with no word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        // --check (anywhere) compares the end of the run with a recording's `expect` line.
        bool check = false;
        std::vector<const char*> args;
        for (int i = 1; i < argc; ++i) {
            if (std::string_view(argv[i]) == "--check")
                check = true;
            else
                args.push_back(argv[i]);
        }
        if (args.empty() || args.size() > 2) {
            std::cerr << "usage: zun-korba-headless [--check] SCRIPT [OUTDIR]\n";
            return zk::exit_code(zk::ExitStatus::bad_use);
        }
        // A log nobody can read is a failure, even though /dev/null now stands in for it.
        zk::FdWriteBuf out(closed & 2 ? -1 : 1, "cannot write the run log");
        std::ostream log(&out);
        log.exceptions(std::ios::badbit);
        return zk::run_headless_file(args[0], args.size() == 2 ? args[1] : "", log, std::cerr, check);
    } catch (const std::exception& e) {
        // The runner ends its own log; this is for what escaped it (no memory for the log itself).
        std::cerr << "zun-korba-headless: " << e.what() << '\n';
        const ssize_t ignored = ::write(1, "end 2\n", 6);
        (void)ignored;
        return zk::exit_code(zk::ExitStatus::bad_use);
    }
}
