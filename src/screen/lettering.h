#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "screen/screen.h"

namespace zk {

// The 26 stroke capitals as turtle strings, index 1 = A .. 26 = Z (index 0 unused).
using GlyphTable = std::array<std::string_view, 27>;
const GlyphTable& glyph_table();

struct BigWord {
    std::int16_t letter_count = 0;  // 1..12
    std::int16_t x = 0, y = 0;
    std::int16_t colour = 0;                 // first letter's colour; letter k takes colour + k - 1
    std::int16_t scale = 4;                  // turtle scale: a unit is scale/4 pixels
    std::array<std::int16_t, 12> letters{};  // 1 = A .. 26 = Z

    // A word from its capitals, e.g. BigWord::of("ZUN", 110, 40, 32, 8).
    static BigWord of(std::string_view capitals, int x, int y, int colour, int scale);
};

void write_big_word(Screen& s, const BigWord& word);

}  // namespace zk
