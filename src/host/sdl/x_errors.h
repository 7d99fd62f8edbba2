#pragma once

namespace zk {

// Xlib's own handlers print several lines of protocol detail and exit; a window destroyed by
// another program, or a lost connection to the display, becomes one line of ours on standard
// error and exit status 1 instead. Installed once, before SDL opens the display: SDL's own
// handler passes on to the one it found. Does nothing where there is no X.
void install_x_error_handlers();

}  // namespace zk
