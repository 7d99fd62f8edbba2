#include "host/sdl/keymap.h"

#include "input/keyboard.h"

namespace zk {
namespace {

using namespace keys;

int scan_for_keycode(SDL_Keycode k) {
    switch (k) {
        case SDLK_UP: return kScanUp;
        case SDLK_DOWN: return kScanDown;
        case SDLK_LEFT: return kScanLeft;
        case SDLK_RIGHT: return kScanRight;
        case SDLK_HOME: return kScanHome;
        case SDLK_END: return kScanEnd;
        case SDLK_PAGEUP: return kScanPgUp;
        case SDLK_PAGEDOWN: return kScanPgDn;
        case SDLK_INSERT: return kScanIns;
        case SDLK_DELETE: return kScanDel;
        case SDLK_F11: return kScanF11;
        case SDLK_F12: return kScanF12;
        default: break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F10) return kScanF1 + static_cast<int>(k - SDLK_F1);
    return 0;
}

// With Num Lock off the keypad's digits are the movement keys, as on a PC; with it on they type
// digits through text input.
int scan_for_keypad(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_KP_7: return kScanHome;
        case SDL_SCANCODE_KP_8: return kScanUp;
        case SDL_SCANCODE_KP_9: return kScanPgUp;
        case SDL_SCANCODE_KP_4: return kScanLeft;
        case SDL_SCANCODE_KP_6: return kScanRight;
        case SDL_SCANCODE_KP_1: return kScanEnd;
        case SDL_SCANCODE_KP_2: return kScanDown;
        case SDL_SCANCODE_KP_3: return kScanPgDn;
        case SDL_SCANCODE_KP_0: return kScanIns;
        case SDL_SCANCODE_KP_PERIOD: return kScanDel;
        default: return 0;
    }
}

bool is_enter(const SDL_Keysym& key) {
    return key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER || key.scancode == SDL_SCANCODE_KP_ENTER;
}

}  // namespace

std::string key_code_for_keydown(const SDL_Keysym& key) {
    if (is_enter(key)) return std::string(1, keys::kEnter);
    switch (key.sym) {
        case SDLK_ESCAPE: return std::string(1, keys::kEsc);
        case SDLK_BACKSPACE: return std::string(1, keys::kBackspace);
        case SDLK_TAB: return std::string(1, keys::kTab);
        default: break;
    }
    if (!(key.mod & KMOD_NUM)) {
        if (const int scan = scan_for_keypad(key.scancode)) return keys::extended(scan);
    }
    if (const int scan = scan_for_keycode(key.sym)) return keys::extended(scan);
    return {};
}

bool is_fullscreen_toggle(const SDL_Keysym& key) { return is_enter(key) && (key.mod & KMOD_ALT); }

bool is_pointer_release(const SDL_Keysym& key) { return key.sym == SDLK_F10 && (key.mod & KMOD_CTRL); }

}  // namespace zk
