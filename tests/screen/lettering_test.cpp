/*
 * Checks the large lettering from the bottom up: turning a word into letter numbers, the turtle
 * string of each glyph, and whole words drawn on the screen. Most tests draw on a blank screen and
 * collect the colours found in rectangles, so a stray pixel shows up as an unexpected colour. The
 * pen position matters as much as the ink, because each letter starts where the one before it left
 * the pen.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "input/errors.h"
#include "screen/lettering.h"
#include "screen/screen.h"
#include "screen/turtle.h"
#include "support/screen_probe.h"

namespace zk {
namespace {

using testing::colours_in;

// Graphics mode with nothing drawn, so any pixel other than 0 was put there by the test.
Screen blank() {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    return s;
}

TEST(BigWord, OfCapitals) {
    const BigWord w = BigWord::of("KORBA", 160, 40, 32, 8);
    EXPECT_EQ(w.letter_count, 5);
    // Letters are numbered from A = 1, so K is 11 and O is 15, while the array holding them counts
    // from 0.
    const std::int16_t korba[] = {11, 15, 18, 2, 1};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(w.letters[k], korba[k]);
    EXPECT_EQ(w.x, 160);
    EXPECT_EQ(w.y, 40);
    EXPECT_EQ(w.colour, 32);
    EXPECT_EQ(w.scale, 8);
    // Twelve letters is the longest word accepted. The refused ones below are empty, thirteen
    // letters long, or contain a lowercase letter, a space or a digit.
    EXPECT_EQ(BigWord::of("INSTRUCTIONS", 88, 12, 32, 8).letter_count, 12);
    for (const char* bad : {"", "THIRTEENCHARS", "Zun", "ZU N", "Z1"})
        EXPECT_THROW(BigWord::of(bad, 0, 0, 32, 4), IllegalFunctionCall) << bad;
}

// Each glyph draws inside its 5 x 7 box and ends on the corner it started from.
TEST(GlyphTable, EveryLetterStaysInItsBoxAndReturnsHome) {
    const GlyphTable& g = glyph_table();
    for (int k = 1; k <= 26; ++k) {
        const char letter = static_cast<char>('A' + k - 1);
        Screen s = blank();
        // Sets colour 40 and moves to (100,50) without drawing, so the only ink is the glyph's
        // own. The default scale makes one unit one pixel.
        draw_turtle(s, "c40bm100,50");
        draw_turtle(s, g[k]);
        EXPECT_EQ(s.pen_x, 100) << letter;
        EXPECT_EQ(s.pen_y, 50) << letter;
        EXPECT_EQ(colours_in(s, 0, 0, 319, 199), (std::set<int>{40})) << letter;
        // The bounds start inside out, so the first inked pixel sets all four.
        int left = 319, right = 0, top = 199, bottom = 0;
        for (int y = 0; y < Screen::kHeight; ++y)
            for (int x = 0; x < Screen::kWidth; ++x)
                if (s.pixel(x, y) != 0)
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
        EXPECT_GE(left, 100) << letter;
        EXPECT_GE(top, 50) << letter;
        EXPECT_LE(bottom, 56) << letter;
        const int expected_right = letter == 'I' || letter == 'J' ? 103 : 104;
        EXPECT_EQ(right, expected_right) << letter;
        EXPECT_EQ(left, letter == 'I' ? 101 : 100) << letter;
    }
}

// Scale 8 doubles the default. A 5 x 7 glyph spans 4 steps by 6, which become 8 by 12 pixels. With
// the starting pixel that makes 9 x 13, columns 20 to 28 and rows 30 to 42.
TEST(GlyphTable, LetterAAtScaleEightFillsNineByThirteen) {
    Screen s = blank();
    draw_turtle(s, "s8c33bm20,30");
    draw_turtle(s, glyph_table()[1]);
    EXPECT_EQ(s.pen_x, 20);
    EXPECT_EQ(s.pen_y, 30);
    EXPECT_EQ(colours_in(s, 20, 30, 28, 42), (std::set<int>{33}));
    EXPECT_EQ(colours_in(s, 0, 0, 319, 29), std::set<int>{});
    EXPECT_EQ(colours_in(s, 29, 0, 319, 199), std::set<int>{});
    EXPECT_EQ(colours_in(s, 0, 43, 319, 199), std::set<int>{});
    EXPECT_EQ(s.pixel(20, 42), 33);  // left leg down to the bottom
    EXPECT_EQ(s.pixel(28, 42), 33);  // right leg
    EXPECT_EQ(s.pixel(20, 30), 0);   // the corners are cut
    EXPECT_EQ(s.pixel(24, 30), 33);  // the top
    EXPECT_EQ(s.pixel(24, 38), 33);  // the cross bar
}

// Letter k of a word takes colour + k - 1 in its own cell, 6 units on from the one before.
TEST(WriteBigWord, ColoursCellsAndTheTurtleLeftBehind) {
    // At scale s a unit is s / 4 pixels, so a cell is 6 * s / 4 and the box 4 * s / 4 + 1 by 6 * s
    // / 4 + 1. Scale 20 gives 30, 21 and 31.
    const struct {
        const char* word;
        int x, y, colour, scale;
        int cell;          // pixels from one cell to the next
        int box_w, box_h;  // the glyph box in pixels
    } cases[] = {
        {"INSTRUCTIONS", 88, 12, 32, 8, 12, 9, 13},
        {"HAVE", 134, 176, 48, 4, 6, 5, 7},
        {"SCORE", 148, 88, 56, 4, 6, 5, 7},
        {"PLAY", 18, 120, 32, 20, 30, 21, 31},
    };
    for (const auto& c : cases) {
        Screen s = blank();
        const BigWord w = BigWord::of(c.word, c.x, c.y, c.colour, c.scale);
        write_big_word(s, w);
        const int n = w.letter_count;
        for (int k = 0; k < n; ++k) {
            const int x0 = c.x + k * c.cell;
            // A set holding just one colour proves both that the letter was drawn and that no
            // neighbour reaches into its box.
            EXPECT_EQ(colours_in(s, x0, c.y, x0 + c.box_w - 1, c.y + c.box_h - 1), (std::set<int>{c.colour + k}))
                << c.word << " letter " << k + 1;
        }
        // For PLAY this is 18 + 3 * 30 + 21 - 1 = 128. Everything to its right must be blank.
        const int last_column = c.x + (n - 1) * c.cell + c.box_w - 1;
        EXPECT_EQ(colours_in(s, last_column + 1, 0, 319, 199), std::set<int>{}) << c.word;
        EXPECT_EQ(colours_in(s, 0, c.y + c.box_h, 319, 199), std::set<int>{}) << c.word;
        EXPECT_EQ(colours_in(s, 0, 0, 319, c.y - 1), std::set<int>{}) << c.word;
        // Scale, colour and pen stay as the last letter left them. The pen rests one cell past the
        // word: 88 + 12 * 12 = 232 for INSTRUCTIONS.
        EXPECT_EQ(s.turtle_scale, c.scale) << c.word;
        EXPECT_EQ(s.draw_colour, c.colour + n - 1) << c.word;
        EXPECT_EQ(s.pen_x, c.x + n * c.cell) << c.word;
        EXPECT_EQ(s.pen_y, c.y) << c.word;
    }
}

TEST(WriteBigWord, LongestWordEndsOnColumn228) {
    Screen s = blank();
    write_big_word(s, BigWord::of("INSTRUCTIONS", 88, 12, 32, 8));
    // The twelfth letter starts at 88 + 11 * 12 = 220, is 9 pixels wide and so ends on 228, in
    // colour 32 + 11 = 43.
    EXPECT_EQ(colours_in(s, 228, 0, 228, 199), (std::set<int>{43}));
    EXPECT_EQ(colours_in(s, 220, 0, 228, 199), (std::set<int>{43}));  // the last S in the last colour
    EXPECT_EQ(colours_in(s, 229, 0, 319, 199), std::set<int>{});
}

TEST(WriteBigWord, RefusesWordsOutsideItsLimits) {
    Screen s = blank();
    BigWord w = BigWord::of("FUN", 166, 176, 48, 4);
    // The fields can be changed after of() has checked them, so write_big_word has to test letters
    // and count again. 27 is one past Z.
    w.letters[1] = 27;
    EXPECT_THROW(write_big_word(s, w), IllegalFunctionCall);
    w = BigWord::of("FUN", 166, 176, 48, 4);
    w.letter_count = 13;
    EXPECT_THROW(write_big_word(s, w), IllegalFunctionCall);
    w.letter_count = 0;
    EXPECT_THROW(write_big_word(s, w), IllegalFunctionCall);
    // of() accepts the zero scale, and the refusal comes only when the word is drawn.
    w = BigWord::of("FUN", 166, 176, 48, 0);  // "S0" is no scale
    EXPECT_THROW(write_big_word(s, w), IllegalFunctionCall);
}

}  // namespace
}  // namespace zk
