// The Windows adapter's own tables: keys by scan code, and WM_CHAR's UTF-16 made into UTF-8.
#include <gtest/gtest.h>

#include "host/win32/keymap.h"
#include "host/win32/text.h"

namespace zk {
namespace {

TEST(Win32Keys, ScanCodesByPlace) {
    constexpr unsigned kVkPause = 0x13, kVkSnapshot = 0x2C, kVkNumLock = 0x90, kVkLetter = 0x41;
    const struct {
        WinKey key;
        KeyId want;
    } cases[] = {
        {{0x01, false, 0}, KeyId::escape},
        {{0x1C, false, 0}, KeyId::enter},
        {{0x1C, true, 0}, KeyId::kp_enter},
        {{0x0E, false, 0}, KeyId::backspace},
        {{0x0F, false, 0}, KeyId::tab},
        {{0x39, false, 0}, KeyId::space},
        // The movement block has the prefix; the keypad's same codes have none.
        {{0x48, true, 0}, KeyId::up},
        {{0x48, false, 0}, KeyId::kp_8},
        {{0x50, true, 0}, KeyId::down},
        {{0x4B, true, 0}, KeyId::left},
        {{0x4D, true, 0}, KeyId::right},
        {{0x47, true, 0}, KeyId::home},
        {{0x47, false, 0}, KeyId::kp_7},
        {{0x4F, true, 0}, KeyId::end},
        {{0x49, true, 0}, KeyId::page_up},
        {{0x51, true, 0}, KeyId::page_down},
        {{0x52, true, 0}, KeyId::insert},
        {{0x52, false, 0}, KeyId::kp_0},
        {{0x53, true, 0}, KeyId::del},
        {{0x53, false, 0}, KeyId::kp_period},
        {{0x3B, false, 0}, KeyId::f1},
        {{0x44, false, 0}, KeyId::f10},
        {{0x57, false, 0}, KeyId::f11},
        {{0x58, false, 0}, KeyId::f12},
        {{0x37, true, kVkSnapshot}, KeyId::print_screen},
        {{0x54, false, 0}, KeyId::print_screen},  // with Alt held
        // Pause and Num Lock share 0x45: the virtual key tells them apart.
        {{0x45, false, kVkPause}, KeyId::pause},
        {{0x45, true, kVkNumLock}, KeyId::unknown},
        // Modifiers alone are no key; a letter is a key with no name (its character is text).
        {{0x2A, false, 0}, KeyId::unknown},
        {{0x1D, true, 0}, KeyId::unknown},
        {{0x38, true, 0}, KeyId::unknown},
        {{0x5B, true, 0}, KeyId::unknown},
        {{0x1E, false, kVkLetter}, KeyId::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win_key_id(c.key), c.want) << "scan 0x" << std::hex << c.key.scan << " extended " << c.key.extended;
}

TEST(Win32Keys, Modifiers) {
    EXPECT_EQ(win_key_mods({}), 0u);
    EXPECT_EQ(win_key_mods({true, false, true, false, true}), kModShift | kModAlt | kModNumLock);
    EXPECT_EQ(win_key_mods({false, true, false, true, false}), kModCtrl | kModGui);
}

TEST(Win32Text, CharactersOfWmChar) {
    TypedText t;
    EXPECT_EQ(t.take(u'a'), "a");
    EXPECT_EQ(t.take(u'\u00e9'), "\xc3\xa9");
    EXPECT_EQ(t.take(u'\u20ac'), "\xe2\x82\xac");
    // Control characters come with their keys: Enter, Backspace, Tab, Esc, Ctrl+letters, Delete.
    for (char16_t c : {u'\r', u'\b', u'\t', u'\x1b', u'\x01', u'\x7f'}) EXPECT_EQ(t.take(c), "");
    // U+1F600 as its two surrogates: nothing until the second.
    EXPECT_EQ(t.take(0xD83D), "");
    EXPECT_EQ(t.take(0xDE00), "\xf0\x9f\x98\x80");
    // A lone low surrogate, or a high one not followed by its low one, is nothing.
    EXPECT_EQ(t.take(0xDE00), "");
    EXPECT_EQ(t.take(0xD83D), "");
    EXPECT_EQ(t.take(u'b'), "b");
    EXPECT_EQ(t.take(0xDE00), "");
}

TEST(Win32Text, Utf16AndUtf8RoundTrip) {
    const std::string text = "Pictures \xc3\x84rger \xe2\x82\xac \xf0\x9f\x98\x80";
    EXPECT_EQ(utf8_from_utf16(utf16_from_utf8(text)), text);
    EXPECT_EQ(utf16_from_utf8("\xf0\x9f\x98\x80"), std::u16string({0xD83D, 0xDE00}));
    // Ill-formed input: each bad sequence one U+FFFD, a good byte after it kept.
    EXPECT_EQ(utf16_from_utf8("a\xc3"
                              "b"),
              u"a\uFFFDb");
    EXPECT_EQ(utf16_from_utf8("\xc0\xaf/"), u"\uFFFD/");    // an overlong "/" is not one
    EXPECT_EQ(utf16_from_utf8("\xed\xa0\x80"), u"\uFFFD");  // a surrogate's UTF-8
    EXPECT_EQ(utf8_from_utf16(std::u16string({0xD800, u'x'})), "\xef\xbf\xbdx");
}

}  // namespace
}  // namespace zk
