// The big stroke capitals: one turtle string per letter, each drawn in a 5 x 7 unit box from its
// top-left corner and ending where it began, so a word is the strings one after another.
#include "screen/lettering.h"

#include <string>

#include "input/errors.h"
#include "screen/turtle.h"

namespace zk {

const GlyphTable& glyph_table() {
    static const GlyphTable table = {
        "",
        "BD1D5BU2R4BD2U5H1L2G1BU1",           // A
        "D6R3E1U1H1L3BR3E1U1H1L3",            // B
        "BD1D4F1R2E1BU4H1L2G1BU",             // C
        "D6R3E1U4H1L3",                       // D
        "D6R4BU3BL1L3BU3R4BL4",               // E
        "D6BU3R3BL3U3R4BL4",                  // F
        "BD1D4F1R3U3L1BU3BR1L3G1BU1",         // G
        "D6BU3R4BD3U6BL4",                    // H
        "BD6BR1R2BL1U6BR1L2BL1",              // I
        "BD5F1R1E1U5BL3",                     // J
        "D6BU3R1F3BU6G3L1BU3",                // K
        "D6R4BL4BU6",                         // L
        "D6BR4U6G2H2",                        // M
        "D6BR4U6BD4H4",                       // N
        "BD1D4F1R2E1U4H1L2G1BU1",             // O
        "D6BU3R3E1U1H1L3",                    // P
        "BD1D4F1R1BR2H2BF1BG1E2U3H1L2G1BU1",  // Q
        "D6BR4H3BL1R3E1U1H1L3",               // R
        "BD6R3E1U1H1L2H1U1E1R3BL4",           // S
        "BD6BR2U6BR2L4",                      // T
        "D5F1R2E1U5BL4",                      // U
        "D3F1D1F1E1U1E1U3BL4",                // V
        "D5F1E1U1BD1F1E1U5BL4",               // W
        "BD6U1E4U1BD6U1H4U1",                 // X
        "D2F2D2BU2E2U2BL4",                   // Y
        "BD6BR4L4U1E4U1L4",                   // Z
    };
    return table;
}

BigWord BigWord::of(std::string_view capitals, int x, int y, int colour, int scale) {
    BigWord w;
    if (capitals.empty() || capitals.size() > w.letters.size()) illegal_call();
    w.letter_count = static_cast<std::int16_t>(capitals.size());
    for (std::size_t k = 0; k < capitals.size(); ++k) {
        const char c = capitals[k];
        if (c < 'A' || c > 'Z') illegal_call();
        w.letters[k] = static_cast<std::int16_t>(c - 'A' + 1);
    }
    w.x = static_cast<std::int16_t>(x);
    w.y = static_cast<std::int16_t>(y);
    w.colour = static_cast<std::int16_t>(colour);
    w.scale = static_cast<std::int16_t>(scale);
    return w;
}

void write_big_word(Screen& s, const BigWord& word) {
    if (word.letter_count < 1 || word.letter_count > static_cast<int>(word.letters.size())) illegal_call();
    for (int k = 0; k < word.letter_count; ++k) {
        if (word.letters[k] < 1 || word.letters[k] > 26) illegal_call();
    }
    draw_turtle(s, "s=" + turtle_ref(word.scale) + "bm=" + turtle_ref(word.x) + ",=" + turtle_ref(word.y));
    std::int16_t colour = word.colour;
    for (int k = 0; k < word.letter_count; ++k) {
        // Each glyph ends on its own top-left corner, so "BR6" steps exactly one cell on.
        draw_turtle(s, "C=" + turtle_ref(colour) + std::string(glyph_table()[word.letters[k]]) + "BR6");
        ++colour;
    }
}

}  // namespace zk
