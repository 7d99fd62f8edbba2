#pragma once
#include <SDL.h>

namespace zk {

// The X display's connection of a window, watched so that SDL is asked for events only when some
// came: asking costs a round of system calls even when nothing did. Inactive (active() false)
// where the window is not on X.
class XWatch {
public:
    explicit XWatch(SDL_Window* window);
    bool active() const { return fd_ >= 0; }
    // Whether events are waiting: read already into Xlib's queue, or on the connection. Never
    // blocks.
    bool pending();
    // Waits up to `seconds` (precisely, not in whole milliseconds) for events to be waiting;
    // returns whether they are, or a signal came (SDL turns it into an event when next asked).
    // A connection that cannot be watched makes the watch inactive (and returns true).
    bool wait(double seconds);

    // The X screen's size now (SDL 2 keeps the size a display had at start): false off X.
    bool screen_size(int& w, int& h) const;
    // Whether the window manager shows the window in fullscreen (its _NET_WM_STATE): 1 or 0, or
    // -1 off X. SDL's own flag says only what was last asked, which no window manager may have
    // carried out (none was running).
    int fullscreen_shown() const;

private:
    void* display_ = nullptr;   // Display*
    unsigned long window_ = 0;  // Window
    int fd_ = -1;
};

}  // namespace zk
