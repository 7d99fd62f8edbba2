/*
 * Checks the translation from SDL key presses and text to what the program takes in. Each press is
 * a hand-built SDL_Keysym, so no window or event queue is needed, and it goes through key_id and
 * key_mods before key_code_for or host_key sees it. Typed characters take a separate path, from
 * UTF-8 through key_codes_for_text. The two paths must not overlap: a press that also arrives as
 * text has to give an empty code here.
 */
#include <gtest/gtest.h>

#include "host/common/frontend.h"
#include "host/common/keys.h"
#include "host/sdl/keymap.h"
#include "input/keyboard.h"

namespace zk {
namespace {

// Num Lock counts as a modifier in SDL, so mod carries KMOD_NUM as well as Shift, Ctrl and Alt;
// the default means none held and Num Lock off.
SDL_Keysym keysym(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
    // The braces zero the fields that are not set below, so no key carries stray values.
    SDL_Keysym k{};
    k.sym = sym, k.scancode = sc, k.mod = mod;
    return k;
}

struct KeyCase {
    const char* name;
    SDL_Keysym key;
    // Empty when the press must give no code.
    std::string code;
};

// Keypad digits depend on Num Lock: keypad 8 gives extended(72), the same as Up, without KMOD_NUM
// and nothing with it. Keypad Enter gives "\r" even with Num Lock on.
TEST(KeyMap, KeyDownsGiveTheirPcCodes) {
    const std::vector<KeyCase> cases = {
        {"Esc", keysym(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), "\x1b"},
        {"Enter", keysym(SDLK_RETURN, SDL_SCANCODE_RETURN), "\r"},
        {"keypad Enter", keysym(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM), "\r"},
        {"Backspace", keysym(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), "\b"},
        {"Tab", keysym(SDLK_TAB, SDL_SCANCODE_TAB), "\t"},
        {"Up", keysym(SDLK_UP, SDL_SCANCODE_UP), keys::extended(72)},
        {"Down", keysym(SDLK_DOWN, SDL_SCANCODE_DOWN), keys::extended(80)},
        {"Left", keysym(SDLK_LEFT, SDL_SCANCODE_LEFT), keys::extended(75)},
        {"Right", keysym(SDLK_RIGHT, SDL_SCANCODE_RIGHT), keys::extended(77)},
        {"F1", keysym(SDLK_F1, SDL_SCANCODE_F1), keys::extended(59)},
        {"F10", keysym(SDLK_F10, SDL_SCANCODE_F10), keys::extended(68)},
        {"F11", keysym(SDLK_F11, SDL_SCANCODE_F11), keys::extended(133)},
        {"F12", keysym(SDLK_F12, SDL_SCANCODE_F12), keys::extended(134)},
        {"Home", keysym(SDLK_HOME, SDL_SCANCODE_HOME), keys::extended(71)},
        {"End", keysym(SDLK_END, SDL_SCANCODE_END), keys::extended(79)},
        {"PgUp", keysym(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP), keys::extended(73)},
        {"PgDn", keysym(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN), keys::extended(81)},
        {"Ins", keysym(SDLK_INSERT, SDL_SCANCODE_INSERT), keys::extended(82)},
        {"Del", keysym(SDLK_DELETE, SDL_SCANCODE_DELETE), keys::extended(83)},
        {"Shift+Up", keysym(SDLK_UP, SDL_SCANCODE_UP, KMOD_LSHIFT), keys::extended(72)},
        {"keypad 8, Num Lock off", keysym(SDLK_KP_8, SDL_SCANCODE_KP_8), keys::extended(72)},
        {"keypad ., Num Lock off", keysym(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD), keys::extended(83)},
        // Keys that type a character come through text input instead, so they are not counted twice.
        {"keypad 8, Num Lock on", keysym(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), ""},
        {"keypad 5, Num Lock off", keysym(SDLK_KP_5, SDL_SCANCODE_KP_5), ""},
        {"a", keysym(SDLK_a, SDL_SCANCODE_A), ""},
        {"Space", keysym(SDLK_SPACE, SDL_SCANCODE_SPACE), ""},
        {"Shift", keysym(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), ""},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
    // which row failed.
    for (const auto& c : cases) EXPECT_EQ(key_code_for(key_id(c.key), key_mods(c.key.mod)), c.code) << c.name;
}

TEST(KeyMap, TextInputBecomesCodePage437) {
    const struct {
        const char* utf8;
        // One string per character that has a code, in input order; characters without one leave
        // no gap. In the broken-sequence case the literal is split because a hex escape takes in
        // every hex digit after it, so "\x80b" would be read as a single escape.
        std::vector<std::string> codes;
    } cases[] = {
        {"aZ ~", {"a", "Z", " ", "~"}},
        {"\xC3\xA9\xC3\x84", {"\x82", "\x8e"}},  // é Ä
        {"\xE2\x82\xAC"
         "x",
         {"x"}},                   // no euro sign in the code page
        {"\xF0\x9F\x98\x80", {}},  // nor emoji
        {"\x80"
         "b"
         "\xC3",
         {"b"}},  // broken sequences are skipped
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(key_codes_for_text(c.utf8), c.codes) << c.utf8;
}

TEST(KeyMap, HostKeys) {
    // Takes the same key_id and key_mods steps as the key code test, so both tests cover the whole
    // path from the SDL struct.
    auto hk = [](const SDL_Keysym& k) { return host_key(key_id(k), key_mods(k.mod)); };
    EXPECT_EQ(hk(keysym(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)), HostKey::fullscreen);
    EXPECT_EQ(hk(keysym(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT)), HostKey::fullscreen);
    // EXPECT_NE rules out this one action only, leaving open what else host_key returns.
    EXPECT_NE(hk(keysym(SDLK_RETURN, SDL_SCANCODE_RETURN)), HostKey::fullscreen);
    EXPECT_EQ(hk(keysym(SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL)), HostKey::release_pointer);
    EXPECT_NE(hk(keysym(SDLK_F10, SDL_SCANCODE_F10)), HostKey::release_pointer);
    // Ctrl alone is not enough: the key must be F10 too.
    EXPECT_NE(hk(keysym(SDLK_F9, SDL_SCANCODE_F9, KMOD_RCTRL)), HostKey::release_pointer);
    // The modifier's own press before a window key is no key for the kit (it resumes no pause).
    for (const auto& [sym, sc] : {std::pair{SDLK_LCTRL, SDL_SCANCODE_LCTRL}, std::pair{SDLK_RCTRL, SDL_SCANCODE_RCTRL},
                                  std::pair{SDLK_LALT, SDL_SCANCODE_LALT}, std::pair{SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},
                                  std::pair{SDLK_LGUI, SDL_SCANCODE_LGUI}})
        EXPECT_EQ(key_id(keysym(sym, sc, KMOD_LCTRL)), KeyId::unknown) << SDL_GetKeyName(sym);
}

}  // namespace
}  // namespace zk
