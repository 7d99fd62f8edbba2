// The program in a browser page (emscripten): the same start-up as every host, on the web host.
// Messages go to the page's line and the browser's console: no iostreams, which would double the
// size of the download.
#include <string>

#include "app/startup.h"
#include "host/web/web_host.h"

extern "C" {
void zk_web_error(const char* line);
void zk_web_ended(int status);
}

int main() {
    static zk::WebHost host;  // outlives main: the page's callbacks may still arrive
    const int status = zk::run_program(host, [](const std::string& line) { zk_web_error(line.c_str()); });
    zk_web_ended(status);
    return status;
}
