// zun-korba-headless [--check] SCRIPT [OUTDIR]: the whole program on the headless host, fed by a script.
#include <exception>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/std_streams.h"
#include "boundary/host.h"
#include "host/common/os.h"

int main(int argc, char** argv) {
    const int closed = zk::open_missing_standard_descriptors();
    // A closed pipe or a file over its size limit is a write that fails and is reported, not a
    // signal that ends the run with no word.
    zk::os::ignore_write_signals();
    try {
        const std::vector<std::string> arg = zk::os::arguments(argc, argv);
        // --check (anywhere) compares the end of the run with a recording's `expect` line.
        bool check = false;
        std::vector<std::string> args;
        for (std::size_t i = 1; i < arg.size(); ++i) {
            if (arg[i] == "--check")
                check = true;
            else
                args.push_back(arg[i]);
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
        std::string ignored;
        (void)zk::os::write_standard(1, "end 2\n", 6, ignored);
        return zk::exit_code(zk::ExitStatus::bad_use);
    }
}
