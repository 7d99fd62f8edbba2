/*
 * Translates between key names, poll_key codes and UTF-8 text. One table of names serves both
 * directions, and codes without a name in it are written by number, as chr:N or scan:N. A code is
 * one byte for a character, or a zero byte and a scan code for an extended key. Input that fits no
 * form gives an empty result.
 */
#include "host/common/keys.h"

#include <cctype>

#include "input/keyboard.h"
#include "screen/fonts.h"

namespace zk {

namespace {

// N in 0..255, from one to three decimal digits.
int byte_number(std::string_view digits) {
    // Three digits at most keep v from overflowing, so 0065 is refused although its value would
    // fit.
    if (digits.empty() || digits.size() > 3) return -1;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v <= 255 ? v : -1;
}

// Names stand here in lower case, because key_code_for_name lowers its input before it compares. A
// row with ch of 0 or more is a character, and its scan goes unused.
const struct KeyName {
    const char* name;
    int ch;    // character code, or -1
    int scan;  // scan code of an extended key
} kNames[] = {
    {"esc", keys::kEsc, 0},        {"enter", keys::kEnter, 0},    {"backspace", keys::kBackspace, 0},
    {"tab", keys::kTab, 0},        {"space", keys::kSpace, 0},    {"up", -1, keys::kScanUp},
    {"down", -1, keys::kScanDown}, {"left", -1, keys::kScanLeft}, {"right", -1, keys::kScanRight},
    {"home", -1, keys::kScanHome}, {"end", -1, keys::kScanEnd},   {"pgup", -1, keys::kScanPgUp},
    {"pgdn", -1, keys::kScanPgDn}, {"ins", -1, keys::kScanIns},   {"del", -1, keys::kScanDel},
    {"f1", -1, keys::kScanF1},     {"f2", -1, keys::kScanF1 + 1}, {"f3", -1, keys::kScanF1 + 2},
    {"f4", -1, keys::kScanF1 + 3}, {"f5", -1, keys::kScanF1 + 4}, {"f6", -1, keys::kScanF1 + 5},
    {"f7", -1, keys::kScanF1 + 6}, {"f8", -1, keys::kScanF1 + 7}, {"f9", -1, keys::kScanF1 + 8},
    {"f10", -1, keys::kScanF10},   {"f11", -1, keys::kScanF11},   {"f12", -1, keys::kScanF12},
};

}  // namespace

std::string key_code_for_name(std::string_view name) {
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(name[0]);
        // The character keeps its case, so a and A are different codes. Space is below 33 and has
        // to be spelled out.
        if (c >= 33 && c < 127) return std::string(name);
        return {};
    }
    std::string n(name);
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& k : kNames) {
        if (n == k.name) return k.ch >= 0 ? std::string(1, static_cast<char>(k.ch)) : keys::extended(k.scan);
    }
    if (n.rfind("chr:", 0) == 0) {
        const int v = byte_number(std::string_view(n).substr(4));
        // chr:0 gives a string of one zero byte, which is not the empty string that means failure.
        if (v >= 0) return std::string(1, static_cast<char>(v));
    }
    if (n.rfind("scan:", 0) == 0) {
        const int v = byte_number(std::string_view(n).substr(5));
        // Zero is refused, since key_name_for_code takes a second byte of zero for no key.
        if (v > 0) return keys::extended(v);
    }
    return {};
}

std::string key_name_for_code(std::string_view code) {
    auto capitalised = [](const char* name) {
        std::string s(name);
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        return s;
    };
    if (code.size() == 1) {
        const auto c = static_cast<unsigned char>(code[0]);
        if (c >= 33 && c < 127 && c != '#') return std::string(code);
        for (const auto& k : kNames)
            if (k.ch == c) return capitalised(k.name);
        return "chr:" + std::to_string(c);
    }
    if (code.size() == 2 && code[0] == '\0' && code[1] != '\0') {
        const auto scan = static_cast<unsigned char>(code[1]);
        for (const auto& k : kNames)
            if (k.ch < 0 && k.scan == scan) return capitalised(k.name);
        return "scan:" + std::to_string(scan);
    }
    return {};
}

std::vector<std::string> key_codes_for_text(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        // Stepping past the lead byte at once moves the loop on even when that byte is then
        // dropped.
        const auto c = static_cast<unsigned char>(text[i++]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1Fu, extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0Fu, extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07u, extra = 3;
        } else {
            continue;  // a stray continuation byte
        }
        bool whole = true;
        for (int k = 0; k < extra; ++k) {
            // A byte that does not continue the sequence is not eaten: it may start the next one.
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                whole = false;
                break;
            }
            // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233, an
            // e with an acute accent.
            cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
        }
        // Of the bytes C3 41 only C3 is lost: the next round reads 41 as the letter A.
        if (!whole) continue;
        const int code = unicode_to_cp437(cp);
        if (code >= 0) out.emplace_back(1, static_cast<char>(code));
    }
    return out;
}

}  // namespace zk
