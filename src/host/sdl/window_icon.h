#pragma once
#include <SDL.h>

namespace zk {

// Gives the window the program's icon (the metal donut, as on the desktop).
void set_window_icon(SDL_Window* window);

}  // namespace zk
