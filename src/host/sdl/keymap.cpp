/*
 * Translates SDL's key symbols and modifier bits into the kit's own, keeping no state. A key is
 * looked up first by its physical place, which settles the keypad, and then by its symbol, which
 * follows the keyboard layout. What neither table knows becomes a function key or the catch-all
 * value.
 */
#include "host/sdl/keymap.h"

namespace zk {

KeyId key_id(const SDL_Keysym& key) {
    // The keypad by its place: SDL names its keys after what Num Lock makes them.
    switch (key.scancode) {
        case SDL_SCANCODE_KP_0: return KeyId::kp_0;
        case SDL_SCANCODE_KP_1: return KeyId::kp_1;
        case SDL_SCANCODE_KP_2: return KeyId::kp_2;
        case SDL_SCANCODE_KP_3: return KeyId::kp_3;
        case SDL_SCANCODE_KP_4: return KeyId::kp_4;
        case SDL_SCANCODE_KP_5: return KeyId::kp_5;
        case SDL_SCANCODE_KP_6: return KeyId::kp_6;
        case SDL_SCANCODE_KP_7: return KeyId::kp_7;
        case SDL_SCANCODE_KP_8: return KeyId::kp_8;
        case SDL_SCANCODE_KP_9: return KeyId::kp_9;
        case SDL_SCANCODE_KP_PERIOD: return KeyId::kp_period;
        case SDL_SCANCODE_KP_ENTER: return KeyId::kp_enter;
        case SDL_SCANCODE_PRINTSCREEN: return KeyId::print_screen;
        default: break;
    }
    switch (key.sym) {
        case SDLK_ESCAPE: return KeyId::escape;
        case SDLK_RETURN: return KeyId::enter;
        // Reached when a key at some other place carries the keypad's Enter symbol; the keypad's
        // own was settled above.
        case SDLK_KP_ENTER: return KeyId::kp_enter;
        case SDLK_BACKSPACE: return KeyId::backspace;
        case SDLK_TAB: return KeyId::tab;
        case SDLK_SPACE: return KeyId::space;
        case SDLK_UP: return KeyId::up;
        case SDLK_DOWN: return KeyId::down;
        case SDLK_LEFT: return KeyId::left;
        case SDLK_RIGHT: return KeyId::right;
        case SDLK_HOME: return KeyId::home;
        case SDLK_END: return KeyId::end;
        case SDLK_PAGEUP: return KeyId::page_up;
        case SDLK_PAGEDOWN: return KeyId::page_down;
        case SDLK_INSERT: return KeyId::insert;
        case SDLK_DELETE: return KeyId::del;
        case SDLK_PRINTSCREEN: return KeyId::print_screen;
        case SDLK_PAUSE: return KeyId::pause;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_CAPSLOCK: return KeyId::unknown;  // a modifier alone is no key
        default: break;
    }
    // SDL numbers F1 to F12 in one run, and KeyId must do the same from f1 on: F5 is 4 past
    // SDLK_F1, so it becomes f1 + 4. F13 and above fall through to other.
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12)
        return static_cast<KeyId>(static_cast<int>(KeyId::f1) + static_cast<int>(key.sym - SDLK_F1));
    return KeyId::other;
}

// Each SDL mask covers the left and the right key, so either one sets the kit's single bit. Left
// Ctrl with Num Lock on gives kModCtrl | kModNumLock; Caps Lock is dropped.
unsigned key_mods(Uint16 m) {
    unsigned out = 0;
    if (m & KMOD_SHIFT) out |= kModShift;
    if (m & KMOD_CTRL) out |= kModCtrl;
    if (m & KMOD_ALT) out |= kModAlt;
    if (m & KMOD_GUI) out |= kModGui;
    if (m & KMOD_NUM) out |= kModNumLock;
    return out;
}

}  // namespace zk
