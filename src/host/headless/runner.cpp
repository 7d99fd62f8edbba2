/*
 * Plays one script through the program and turns the way it ends into an exit status. Text that
 * does not parse returns 2 before the host exists, so the log then gets no "end" line. After that
 * the host owns the script, and both a normal return and an exception reach the closing log line.
 */
#include "host/headless/runner.h"

#include <fstream>
#include <ostream>
#include <sstream>

#include "host/headless/headless_host.h"
#include "input/machine.h"
#include "screen/errors.h"
#include "shell/program.h"

namespace zk {

int run_headless(const std::string& script_text, const std::string& out_dir, std::ostream& log, std::ostream& err,
                 double* game_seconds) {
    Script script;
    try {
        script = parse_script(script_text);
    } catch (const ScriptError& e) {
        err << "zun-korba-headless: " << e.what() << '\n';
        return 2;
    }
    // Declared outside the try block so that its clock can still be read after the Machine, which
    // is built on it, has been destroyed by an exception.
    HeadlessHost host(std::move(script), out_dir, &log);
    int status = 0;
    try {
        Machine m(host);
        status = start_program(m);
    } catch (const QuitRequested&) { status = 0; } catch (const IllegalFunctionCall& e) {
        log << "error " << e.what() << '\n';
        err << e.what() << '\n';
        status = 1;
    } catch (const ScriptError& e) {
        err << "zun-korba-headless: " << e.what() << '\n';
        status = 2;
    }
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
