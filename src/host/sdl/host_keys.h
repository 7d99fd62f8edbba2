#pragma once
#include <SDL.h>

namespace zk {

// Keys the window keeps for itself and acts on: they never reach the game. (Ctrl+F10, which only
// releases the pointer, is the input's own; keymap.h tells Alt+Enter and Ctrl+F10 apart.)
enum class HostKey { none, fullscreen, screenshot, mute, volume_down, volume_up };

// Ctrl+F5 or PrintScreen (with any modifiers): screenshot; Ctrl+F8: mute; Ctrl+F11, Ctrl+F12:
// volume down and up. F5, F8, F11 and F12 alone are the game's.
HostKey host_key(const SDL_Keysym& key);

// Whether holding the key down repeats its action (the volume steps do; a screenshot or a mute
// is once per press).
inline bool repeats(HostKey k) { return k == HostKey::volume_down || k == HostKey::volume_up; }

}  // namespace zk
