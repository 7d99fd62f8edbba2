// Watching the X display's connection for input without asking SDL to read it.
#include "host/sdl/x_watch.h"

#ifdef ZK_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#endif

namespace zk {

#ifdef ZK_HAVE_X11

// Borrows SDL's own X connection and tells the platform when having SDL read it is worthwhile. The
// looks at the connection take no event off Xlib's queue, so SDL's pump still finds them there.
// Questions about the screen and the fullscreen state go straight to the X server over the same
// connection. Under another video driver the constructor returns before taking a display.
XWatch::XWatch(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know the struct's layout, so it must be filled before the call.
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return;
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
    fd_ = ConnectionNumber(info.info.x11.display);
}

bool XWatch::screen_size(int& w, int& h) const {
    if (!display_) return false;
    auto* d = static_cast<Display*>(display_);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, DefaultRootWindow(d), &root, &x, &y, &width, &height, &border, &depth)) return false;
    w = static_cast<int>(width), h = static_cast<int>(height);
    return true;
}

int XWatch::fullscreen_shown() const {
    if (!display_ || !window_) return -1;
    auto* d = static_cast<Display*>(display_);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to 64 atoms. A window without the property still gives Success, with no matching
    // type, and so counts as not fullscreen (0), not unknown (-1).
    if (XGetWindowProperty(d, window_, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) != Success)
        return -1;
    int shown = 0;
    if (data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);  // format 32 comes as longs
        for (unsigned long i = 0; i < count; ++i) shown = shown || atoms[i] == full;
    }
    if (data) XFree(data);
    return shown;
}

bool XWatch::pending() {
    if (fd_ < 0) return false;
    // Events Xlib has already read, perhaps while awaiting a reply, no longer show on the socket:
    // polling alone would miss them.
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;  // data, a hang-up or an error: SDL's pump deals with each
}

bool XWatch::wait(double seconds) {
    if (fd_ < 0) return true;
    if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
    seconds = std::max(seconds, 0.0);
    const double whole = std::floor(seconds);
    // 0.0045 s becomes 0 s and about 4500000 ns; poll's whole milliseconds would lose the half.
    const timespec timeout{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
    pollfd p{fd_, POLLIN, 0};
    const int n = ::ppoll(&p, 1, &timeout, nullptr);
    if (n < 0 && errno != EINTR) fd_ = -1;  // cannot be watched: SDL waits from now on
    // Only a timeout gives 0. A signal gives -1 and counts as woken, so wait_until returns and a
    // quit is taken promptly.
    return n != 0;
}

#else

XWatch::XWatch(SDL_Window*) {}
bool XWatch::pending() { return false; }
bool XWatch::wait(double) { return true; }
bool XWatch::screen_size(int&, int&) const { return false; }
// Unknown: the caller falls back on SDL's own flag.
int XWatch::fullscreen_shown() const { return -1; }

#endif

}  // namespace zk
