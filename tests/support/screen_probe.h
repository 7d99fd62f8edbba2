// Reading the screen back in tests: pixels of a live screen or a dump, text cells matched against
// the font, and the colours found in a rectangle.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "screen/fonts.h"
#include "screen/screen.h"

namespace zk::testing {

// The pixel at (x, y) of some picture: the live screen or a dump.
using PixelAt = std::function<std::uint8_t(int x, int y)>;

inline PixelAt pixels_of(const Screen& s) {
    return [&s](int x, int y) { return s.pixel(x, y); };
}

// Reads back the characters of a graphics text row by matching its cells against the font.
inline std::string row_text(const PixelAt& at, int row, int from, int to) {
    std::string out;
    for (int col = from; col <= to; ++col) {
        char found = '?';
        for (int ch = 32; ch < 127; ++ch) {
            bool same = true;
            for (int y = 0; y < 8 && same; ++y) {
                for (int x = 0; x < 8 && same; ++x) {
                    const bool on = at((col - 1) * 8 + x, (row - 1) * 8 + y) != 0;
                    same = on == static_cast<bool>(kFont8x8[ch][y] & (0x80 >> x));
                }
            }
            if (same) {
                found = static_cast<char>(ch);
                break;
            }
        }
        out += found;
    }
    return out;
}

inline std::string row_text(const Screen& s, int row, int from, int to) {
    return row_text(pixels_of(s), row, from, to);
}

// The colour of the first lit pixel of a text cell (0 when it is blank).
inline int cell_colour(const Screen& s, int row, int col) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int p = s.pixel((col - 1) * 8 + x, (row - 1) * 8 + y);
            if (p) return p;
        }
    }
    return 0;
}

// The colours found in a rectangle, background left out.
inline std::set<int> colours_in(const Screen& s, int x1, int y1, int x2, int y2) {
    std::set<int> c;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (s.pixel(x, y) != 0) c.insert(s.pixel(x, y));
    return c;
}

// The colours in text cells (row, col1..col2), counting from 1.
inline std::set<int> cell_colours(const Screen& s, int row, int col1, int col2) {
    return colours_in(s, 8 * (col1 - 1), 8 * (row - 1), 8 * col2 - 1, 8 * row - 1);
}

}  // namespace zk::testing
