/*
 * Turns screens and tones into exact bytes or text, so that two runs can be compared by hash.
 * screen_hash covers just what screen_dump returns, so a change to the dump's layout changes the
 * hashes too.
 */
#include "host/common/session_hash.h"

#include <cstdio>

#include "screen/screen.h"

namespace zk {

std::string hex64(std::uint64_t v) {
    // Sixteen digits and the terminating null; the padding fixes the width, so 255 gives
    // 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string tone_log_line(const ToneSchedule& tone) {
    char buf[96];
    // Starts of 1.00001 and 1.00002 both print as 1.0000, so the line cannot tell them apart.
    std::snprintf(buf, sizeof buf, "tone %.4f %d %g\n", tone.start, tone.requested_hz, tone.ticks);
    return buf;
}

std::vector<std::uint8_t> screen_dump(const Screen& screen) {
    std::vector<std::uint8_t> bytes;
    if (screen.graphics()) {
        const std::uint8_t* pixels = screen.pixels();
        bytes.reserve(Screen::kWidth * Screen::kHeight + 768);
        bytes.assign(pixels, pixels + Screen::kWidth * Screen::kHeight);
        for (const Rgb6& e : screen.palette()) bytes.insert(bytes.end(), {e.r, e.g, e.b});
    } else {
        // Columns run to the maximum whatever the current text width, so the size stays constant.
        bytes.reserve(Screen::kTextRows * Screen::kMaxTextCols * 2);
        for (int row = 1; row <= Screen::kTextRows; ++row) {
            for (int col = 1; col <= Screen::kMaxTextCols; ++col) {
                bytes.push_back(static_cast<std::uint8_t>(screen.text_char(row, col)));
                bytes.push_back(static_cast<std::uint8_t>(screen.text_attr(row, col)));
            }
        }
    }
    return bytes;
}

std::uint64_t screen_hash(const Screen& screen) {
    const std::vector<std::uint8_t> bytes = screen_dump(screen);
    Fnv1a64 h;
    h.add(bytes.data(), bytes.size());
    return h.value();
}

}  // namespace zk
