// zun-korba-headless SCRIPT [OUTDIR]: the whole program on the headless host, fed by a script.
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/runner.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: zun-korba-headless SCRIPT [OUTDIR]\n";
        return 2;
    }
    return zk::run_headless_file(argv[1], argc == 3 ? argv[2] : "", std::cout, std::cerr);
}
