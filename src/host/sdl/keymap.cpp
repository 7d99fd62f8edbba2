#include "host/sdl/keymap.h"

#include "input/keyboard.h"
#include "screen/fonts.h"

namespace zk {
namespace {

// PC scan codes of the extended keys.
constexpr int kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
constexpr int kScanHome = 71, kScanEnd = 79, kScanPgUp = 73, kScanPgDn = 81, kScanIns = 82, kScanDel = 83;
constexpr int kScanF1 = 59, kScanF11 = 133, kScanF12 = 134;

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

std::vector<std::string> key_codes_for_text(const char* utf8) {
    std::vector<std::string> out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        const unsigned char c = *p++;
        char32_t cp;
        int extra;
        if (c < 0x80)
            cp = c, extra = 0;
        else if ((c & 0xE0) == 0xC0)
            cp = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0)
            cp = c & 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0)
            cp = c & 0x07, extra = 3;
        else
            continue;  // a stray continuation byte
        bool whole = true;
        for (int k = 0; k < extra; ++k) {
            if ((*p & 0xC0) != 0x80) {
                whole = false;
                break;
            }
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        if (!whole) continue;
        const int code = unicode_to_cp437(cp);
        if (code >= 0) out.emplace_back(1, static_cast<char>(code));
    }
    return out;
}

bool is_fullscreen_toggle(const SDL_Keysym& key) { return is_enter(key) && (key.mod & KMOD_ALT); }

bool is_pointer_release(const SDL_Keysym& key) { return key.sym == SDLK_F10 && (key.mod & KMOD_CTRL); }

}  // namespace zk
