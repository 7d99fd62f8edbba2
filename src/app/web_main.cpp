// The program in a browser page (emscripten): the same start-up as every host, on the web host.
// Messages go to the page's line and the browser's console; the kit's notices to the page's live
// region.
#include <string>

#include "app/recorder.h"
#include "app/startup.h"
#include "host/web/web_host.h"

extern "C" {
void zk_web_error(const char* line);
void zk_web_ended(int status);
void zk_web_record(const char* data, int size);
}

int main() {
    // Both outlive main: the page's callbacks may still arrive.
    static zk::WebPlatform platform;
    static zk::WebHost host(platform, zk::FrontendOptions{});
    // The session is recorded into the page, which offers it as a download when the program ends.
    static zk::SessionRecorder recorder(
        host,
        [](const char* data, std::size_t size) {
            zk_web_record(data, static_cast<int>(size));
            return std::string();
        },
        "in the page", [](const std::string& line) { zk_web_error(line.c_str()); });
    const int status = zk::run_program(recorder, [](const std::string& line) { zk_web_error(line.c_str()); });
    zk_web_ended(status);
    return status;
}
