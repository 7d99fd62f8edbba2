// zun-korba-headless SCRIPT [OUTDIR]: the whole program on the headless host, fed by a script.
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <ostream>

#include "app/runner.h"
#include "app/std_streams.h"

int main(int argc, char** argv) {
    const int closed = zk::open_missing_standard_descriptors();
    // A closed pipe or a file over its size limit is a write that fails and is reported, not a
    // signal that ends the run with no word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        if (argc < 2 || argc > 3) {
            std::cerr << "usage: zun-korba-headless SCRIPT [OUTDIR]\n";
            return 2;
        }
        // A log nobody can read is a failure, even though /dev/null now stands in for it.
        zk::FdWriteBuf out(closed & 2 ? -1 : 1, "cannot write the run log");
        std::ostream log(&out);
        log.exceptions(std::ios::badbit);
        return zk::run_headless_file(argv[1], argc == 3 ? argv[2] : "", log, std::cerr);
    } catch (const std::exception& e) {
        // The runner ends its own log; this is for what escaped it (no memory for the log itself).
        std::cerr << "zun-korba-headless: " << e.what() << '\n';
        const ssize_t ignored = ::write(1, "end 2\n", 6);
        (void)ignored;
        return 2;
    }
}
