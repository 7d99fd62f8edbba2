#include "app/runner.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "app/startup.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"

namespace zk {

int run_headless(const std::string& script_text, const std::string& out_dir, std::ostream& log, std::ostream& err,
                 double* game_seconds) {
    const StartupNames names{"zun-korba-headless", 2};
    Script script;
    try {
        script = parse_script(script_text);
    } catch (const ScriptError& e) {
        err << names.program << ": " << e.what() << '\n';
        return ScriptError::kStatus;
    }
    HeadlessHost host(std::move(script), out_dir, &log);
    const int status = run_program(host, err, names);
    if (game_seconds) *game_seconds = host.monotonic_seconds();
    log << "end " << status << '\n';
    log.flush();
    return status;
}

int run_headless_file(const std::string& script_path, const std::string& out_dir, std::ostream& log,
                      std::ostream& err) {
    std::ifstream f(script_path, std::ios::binary);
    if (!f) {
        err << "zun-korba-headless: cannot read " << script_path << '\n';
        return 2;
    }
    std::ostringstream text;
    text << f.rdbuf();
    return run_headless(text.str(), out_dir, log, err);
}

}  // namespace zk
