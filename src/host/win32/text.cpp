/*
 * Converts between UTF-16 and UTF-8, one typed unit at a time or a whole string at once. The
 * whole-string functions put U+FFFD in place of ill-formed input, while TypedText drops it. Only
 * TypedText keeps state between calls, so each stream of typed units needs its own.
 */
#include "host/win32/text.h"

namespace zk {
namespace {

// Writes one to four bytes by size: U+20AC becomes E2 82 AC. It checks nothing, so callers must
// keep lone surrogates out.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_high(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool is_low(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

}  // namespace

// Zero in high_ means nothing is held, as 0 is no surrogate. D83D then DE00 gives U+1F600; a low
// unit with no high one before it gives nothing.
std::string TypedText::take(char16_t unit) {
    std::string out;
    if (is_high(unit)) {
        high_ = unit;  // a second high one replaces a lone first
        return out;
    }
    if (is_low(unit)) {
        if (high_) append_utf8(out, 0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
        return out;
    }
    high_ = 0;
    if (unit >= 0x20 && unit != 0x7F) append_utf8(out, unit);
    return out;
}

std::string utf8_from_utf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (is_high(u) && i + 1 < text.size() && is_low(text[i + 1])) {
            append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            append_utf8(out, is_high(u) || is_low(u) ? 0xFFFD : u);
        }
    }
    return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
    std::u16string out;
    // This is enough for any input, since no UTF-8 sequence makes more UTF-16 units than it has
    // bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Counts the bytes that should follow; -1 marks a byte that cannot start a sequence.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1Fu : extra == 2 ? c & 0x0Fu : c & 0x07u;
        ++i;
        bool good = extra >= 0;
        for (int k = 0; good && k < extra; ++k) {
            // A byte that does not continue the sequence is not eaten: it may start the next one.
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                good = false;
            } else {
                cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
            }
        }
        // Overlong forms, surrogates and what lies past U+10FFFF are not characters.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // Testing good first also keeps an extra of -1 from indexing the table. C0 AF decodes to
        // 0x2F, below the two-byte least of 0x80, so it is refused.
        if (good && (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))) good = false;
        if (!good) {
            out += u'\uFFFD';
        } else if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: the top ten bits give D83D, the low ten DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

}  // namespace zk
