// Watching the X display's connection for input without asking SDL to read it.
#include "host/sdl/x_watch.h"

#ifdef ZK_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#endif

namespace zk {

#ifdef ZK_HAVE_X11

XWatch::XWatch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return;
    display_ = info.info.x11.display;
    fd_ = ConnectionNumber(info.info.x11.display);
}

bool XWatch::pending() {
    if (fd_ < 0) return false;
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;  // data, a hang-up or an error: SDL's pump deals with each
}

bool XWatch::wait(double seconds) {
    if (fd_ < 0) return true;
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
    seconds = std::max(seconds, 0.0);
    const double whole = std::floor(seconds);
    const timespec timeout{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
    pollfd p{fd_, POLLIN, 0};
    const int n = ::ppoll(&p, 1, &timeout, nullptr);
    if (n < 0 && errno != EINTR) fd_ = -1;  // cannot be watched: SDL waits from now on
    return n != 0;
}

#else

XWatch::XWatch(SDL_Window*) {}
bool XWatch::pending() { return false; }
bool XWatch::wait(double) { return true; }

#endif

}  // namespace zk
