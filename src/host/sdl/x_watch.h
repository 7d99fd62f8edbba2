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

private:
    void* display_ = nullptr;  // Display*
    int fd_ = -1;
};

}  // namespace zk
