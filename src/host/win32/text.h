// Typed text as Windows delivers it, one UTF-16 unit per WM_CHAR, made into the kit's UTF-8;
// and the UTF-16 the system's calls take. Plain C++, tested on any build.
#pragma once
#include <string>
#include <string_view>

namespace zk {

// WM_CHAR sends a character beyond U+FFFF as two messages, its surrogates: the first is held
// until the second comes. Control characters are dropped: their keys arrive as key presses.
class TypedText {
public:
    // The UTF-8 of what this unit completes; empty when it completes nothing.
    std::string take(char16_t unit);

private:
    char16_t high_ = 0;  // a high surrogate waiting for its low one
};

std::string utf8_from_utf16(std::u16string_view text);
// Ill-formed UTF-8 becomes U+FFFD, as the system itself would show it.
std::u16string utf16_from_utf8(std::string_view text);

}  // namespace zk
