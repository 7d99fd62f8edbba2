#pragma once
#include <SDL.h>

#include <string>

#include "host/common/platform.h"

namespace zk {

// SDL's keys by their place on the keyboard, as the kit names them (the kit's key table then
// gives the game's codes and the host's keys). Printable keys arrive as text input.
KeyId key_id(const SDL_Keysym& key);
// SDL's modifier bits as the kit's.
unsigned key_mods(Uint16 sdl_mods);

}  // namespace zk
