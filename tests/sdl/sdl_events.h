// Events a test puts on SDL's queue as if the player or the window system had sent them.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "input/keyboard.h"

namespace zk::testing {

// Every key waiting in the keyboard buffer, taken out in order.
inline std::vector<std::string> take_keys(KeyBuffer& keyboard) {
    std::vector<std::string> out;
    while (!keyboard.empty()) out.push_back(keyboard.pop());
    return out;
}

inline void push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

inline void key_down(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    push(e);
}

inline void alt_enter() { key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT); }

inline void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    push(e);
}

inline void motion(int dx) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    push(e);
}

inline void button(Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}

inline void click() {
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_LEFT, false);
}

// A window event; for a given window, with its id as the window system sends it.
inline void window_event(SDL_Window* w, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = w ? SDL_GetWindowID(w) : 0;
    push(e);
}
inline void window_event(Uint8 what) { window_event(nullptr, what); }

}  // namespace zk::testing
