#include "host/sdl/x_errors.h"

#ifdef ZK_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#endif

namespace zk {

#ifdef ZK_HAVE_X11
namespace {

// Only what is safe inside Xlib's handler: a write and _exit (exit would run the atexit
// handlers, SDL's among them, on a connection in the middle of failing).
[[noreturn]] void leave(const char* line) {
    const ssize_t ignored = ::write(2, line, std::strlen(line));
    (void)ignored;
    ::_exit(1);
}

int on_x_error(Display*, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable)
        leave("zun-korba: the window was destroyed by another program\n");
    char line[128];
    std::snprintf(line, sizeof line, "zun-korba: the X display refused a request (error %d, request %d.%d)\n",
                  e->error_code, e->request_code, e->minor_code);
    leave(line);
}

int on_x_io_error(Display*) { leave("zun-korba: the connection to the X display was lost\n"); }

}  // namespace

void install_x_error_handlers() {
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
}
#else
void install_x_error_handlers() {}
#endif

}  // namespace zk
