#pragma once
#include <SDL.h>

#include <string>
#include <vector>

namespace zk {

// The poll_key code of a key-down for keys without a character code in text input: Esc, Enter,
// Backspace, Tab, arrows, F1..F12, Home, End, PgUp, PgDn, Ins, Del, and the keypad's movement
// keys with Num Lock off. Empty for every other key (printable keys arrive as text input).
std::string key_code_for_keydown(const SDL_Keysym& key);

// Keys the host keeps for itself.
bool is_fullscreen_toggle(const SDL_Keysym& key);  // Alt+Enter
bool is_pointer_release(const SDL_Keysym& key);    // Ctrl+F10

}  // namespace zk
