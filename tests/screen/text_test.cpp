/*
 * Prints through Screen's text calls and checks the resulting cells, colours and cursor, first in
 * the 40-column graphics mode and then in 80-column text mode. In graphics mode text exists as
 * pixels, so row_text reads it back from the screen, while text mode is checked through the
 * character and attribute of a cell. Rows and columns count from 1, and the cursor left by one
 * print decides where the next one wraps or scrolls.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/errors.h"
#include "screen/fonts.h"
#include "screen/screen.h"
#include "support/screen_probe.h"

namespace zk {
namespace {

using testing::row_text;

// A number that is not negative gets a space in place of the sign, and a space follows every
// number. The width counts when deciding whether it fits on the row.
TEST(Text, NumberFormat) {
    const struct {
        int v;
        const char* text;
    } cases[] = {{0, " 0 "}, {60, " 60 "}, {-5, "-5 "}, {32767, " 32767 "}, {-32768, "-32768 "}};
    for (const auto& c : cases) EXPECT_EQ(number_text(c.v), c.text);
}

TEST(Text, CellsColoursAndCursor) {
    Screen s;
    s.locate(6, 18);
    s.set_text_colour(32);
    s.print_text("GAME", Line::keep);
    s.print_number(2, Line::end);
    EXPECT_EQ(row_text(s, 6, 18, 24), "GAME 2 ");
    EXPECT_EQ(s.text_row(), 7);
    EXPECT_EQ(s.text_col(), 1);
    EXPECT_EQ(s.default_colour, 32);
    // Glyph pixels take the text colour, the rest of the cell index 0.
    bool saw_fg = false;
    // Cells are 8 by 8 pixels, so row 6, column 18 starts at y = 5 * 8 = 40 and x = 17 * 8 = 136.
    for (int y = 40; y < 48; ++y)
        for (int x = 136; x < 144; ++x) {
            const auto p = s.pixel(x, y);
            EXPECT_TRUE(p == 0 || p == 32);
            saw_fg |= p == 32;
        }
    EXPECT_TRUE(saw_fg);
}

TEST(Text, StatusRowNeverScrollsButALineBreakThereDoes) {
    Screen s;
    s.fill_box(0, 8, 319, 15, 9);  // something on text row 2
    s.locate(25, 36);
    // The five characters exactly fill columns 36 to 40. The cursor then waits at column 41, and
    // the wrap that would scroll is put off.
    s.print_number(123, Line::keep);
    EXPECT_EQ(row_text(s, 25, 36, 40), " 123 ");
    EXPECT_EQ(s.pixel(0, 8), 9);
    EXPECT_EQ(s.text_col(), 41);

    s.locate(25, 36);
    s.print_number(1234, Line::keep);  // does not fit: new line, which scrolls rows 1..24
    EXPECT_EQ(s.pixel(0, 0), 9);
    EXPECT_EQ(s.pixel(0, 8), 0);
    EXPECT_EQ(row_text(s, 24, 1, 6), " 1234 ");
    EXPECT_EQ(row_text(s, 25, 36, 40), " 123 ");  // row 25 is not touched
}

TEST(Text, WrappingAndLineEnds) {
    Screen s;
    s.locate(12, 1);
    // A full row followed by a line end moves down one row, not two, because the wrap is still
    // pending at column 41.
    s.print_text(std::string(40, 'x'), Line::end);
    EXPECT_EQ(s.text_row(), 13);
    EXPECT_EQ(s.text_col(), 1);

    s.locate(3, 38);
    s.print_text("abcd", Line::keep);  // longer than the three columns left: starts a new line
    EXPECT_EQ(row_text(s, 4, 1, 4), "abcd");
    s.locate(5, 1);
    s.print_text(std::string(45, 'y'), Line::keep);  // longer than a row: wraps at column 41
    EXPECT_EQ(s.text_row(), 6);
    EXPECT_EQ(s.text_col(), 6);
}

TEST(Text, SpacesAndTabs) {
    struct Case {
        int start_col;
        void (*op)(Screen&);
        int row_after, col_after;
    };
    // Counts wrap at the row width: 43 spaces act as 3, 40 as none, and tab 45 as tab 5. A
    // negative count does nothing. A tab to a column already passed goes to the next row, while
    // one to the current column stays.
    const Case cases[] = {
        {1, [](Screen& s) { s.spaces(3); }, 10, 4},    {1, [](Screen& s) { s.spaces(43); }, 10, 4},
        {1, [](Screen& s) { s.spaces(40); }, 10, 1},   {1, [](Screen& s) { s.spaces(-2); }, 10, 1},
        {25, [](Screen& s) { s.tab_to(20); }, 11, 20}, {5, [](Screen& s) { s.tab_to(20); }, 10, 20},
        {20, [](Screen& s) { s.tab_to(20); }, 10, 20}, {5, [](Screen& s) { s.tab_to(45); }, 10, 5},
    };
    for (const auto& c : cases) {
        Screen s;
        s.locate(10, c.start_col);
        c.op(s);
        EXPECT_EQ(s.text_row(), c.row_after) << c.start_col;
        EXPECT_EQ(s.text_col(), c.col_after) << c.start_col;
    }
}

TEST(Text, LimitsAreIllegalCalls) {
    Screen s;
    EXPECT_THROW(s.locate(0, 1), IllegalFunctionCall);
    EXPECT_THROW(s.locate(26, 1), IllegalFunctionCall);
    EXPECT_THROW(s.locate(1, 41), IllegalFunctionCall);
    EXPECT_THROW(s.set_text_colour(256), IllegalFunctionCall);
    EXPECT_THROW(s.set_text_colour(14, 1), IllegalFunctionCall);  // no background in graphics
    EXPECT_THROW(s.set_text_width(80), IllegalFunctionCall);
    s.set_screen_mode(0);
    EXPECT_THROW(s.set_text_colour(32), IllegalFunctionCall);
    EXPECT_THROW(s.set_text_colour(14, 8), IllegalFunctionCall);
}

TEST(TextMode, EightyColumnsAttributesAndScroll) {
    Screen s;
    s.set_screen_mode(0);
    s.set_text_width(80);
    s.set_text_colour(14, 1);
    s.clear_screen();
    // The background is in the high half and the foreground in the low half: 1 * 16 + 14 = 0x1E.
    EXPECT_EQ(s.text_attr(25, 80), 0x1E);
    EXPECT_EQ(s.text_char(25, 80), ' ');
    s.locate(2, 30);
    s.print_text("Hello", Line::end);
    EXPECT_EQ(s.text_char(2, 30), 'H');
    EXPECT_EQ(s.text_attr(2, 30), 0x1E);
    // Colour 20 is 16 + 4: the 16 becomes attribute bit 0x80 and the 4 stays as the foreground.
    s.set_text_colour(20, 1);  // 16 and above blink
    s.print_text("b", Line::keep);
    EXPECT_EQ(s.text_attr(3, 1), 0x80 | 0x10 | 4);
    s.locate(24, 1);
    s.print_text("last", Line::end);  // scrolls rows 1..24
    EXPECT_EQ(s.text_char(1, 30), 'H');
    EXPECT_EQ(s.text_char(23, 1), 'l');
    EXPECT_EQ(s.text_char(24, 1), ' ');
    EXPECT_EQ(s.text_row(), 24);
}

}  // namespace
}  // namespace zk
