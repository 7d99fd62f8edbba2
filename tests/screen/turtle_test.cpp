/*
 * Runs turtle command strings on a Screen and compares the pixels and the final pen with lines
 * drawn directly by draw_line. Commands move the pen from where it stands, so a string's result
 * depends on the pen, colour and scale left by earlier commands, and these last from one
 * draw_turtle call to the next. Bad strings and text mode must end in IllegalFunctionCall.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "input/errors.h"
#include "screen/screen.h"
#include "screen/turtle.h"

namespace zk {
namespace {

using Points = std::set<std::pair<int, int>>;

// Collects pixels of any colour but 0, so shapes can be compared even when they were drawn in
// different colours.
Points lit(const Screen& s) {
    Points p;
    for (int y = 0; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x)
            if (s.pixel(x, y) != 0) p.insert({x, y});
    return p;
}

Points line_points(int x1, int y1, int x2, int y2) {
    Screen s;
    s.draw_line(x1, y1, x2, y2, 1);
    return lit(s);
}

Points join(std::initializer_list<Points> parts) {
    Points all;
    for (const auto& p : parts) all.insert(p.begin(), p.end());
    return all;
}

TEST(Turtle, ArrowsOfTheThrowingGame) {
    Screen s;
    s.pen_x = 3, s.pen_y = 7;
    // The blank move leads to (150, 92), r5 draws to 155 and br1 skips to 156. N brings the pen
    // back after each barb, so both start at (156, 92) and the pen ends there.
    draw_turtle(s, "c102bm=" + turtle_ref(150) + ",92r5br1nm-2,-2nm-2,+2");
    EXPECT_EQ(lit(s),
              join({line_points(150, 92, 155, 92), line_points(156, 92, 154, 90), line_points(156, 92, 154, 94)}));
    EXPECT_EQ(s.pixel(150, 92), 102);
    EXPECT_EQ(s.pen_x, 156);
    EXPECT_EQ(s.pen_y, 92);

    Screen t;
    draw_turtle(t, "c102bm=" + turtle_ref(150) + ",92r5br1bl7nm+2,-2nm+2,+2");
    EXPECT_EQ(lit(t),
              join({line_points(150, 92, 155, 92), line_points(149, 92, 151, 90), line_points(149, 92, 151, 94)}));
    EXPECT_EQ(t.pen_x, 149);
    EXPECT_EQ(t.pen_y, 92);
}

TEST(Turtle, LetterAAtScaleEightAndTheCellStep) {
    Screen s;
    // Scale 8 makes each unit 8 / 4 = 2 pixels.
    draw_turtle(s, "s8bm40,50");
    draw_turtle(s, "BD1D5BU2R4BD2U5H1L2G1BU1");
    EXPECT_EQ(s.pen_x, 40);
    EXPECT_EQ(s.pen_y, 50);
    int minx = 999, maxx = -1, miny = 999, maxy = -1;
    for (const auto& p : lit(s)) {
        minx = std::min(minx, p.first), maxx = std::max(maxx, p.first);
        miny = std::min(miny, p.second), maxy = std::max(maxy, p.second);
    }
    // The letter is 4 units wide and 6 high, which gives 4 * 2 + 1 = 9 and 6 * 2 + 1 = 13 pixels
    // with both ends counted.
    EXPECT_EQ(maxx - minx + 1, 9);
    EXPECT_EQ(maxy - miny + 1, 13);
    draw_turtle(s, "BR6");
    EXPECT_EQ(s.pen_x, 52);
}

TEST(Turtle, ScalingCountsAndPrefixes) {
    struct Case {
        const char* text;
        int pen_x, pen_y;
        Points drawn;
    };
    // Scaled lengths are cut toward zero: 3 * 6 / 4 = 4.5 moves 4 pixels, to the right or left
    // alike. Scale applies to relative M but not to absolute M, so at s8 +10,-20 moves by 20 and
    // -40. A length of 0 still sets one pixel, a missing one counts as 1, spaces inside a number
    // are skipped, and each minus flips the sign.
    const Case cases[] = {
        {"bm100,100 s6 r3", 104, 100, line_points(100, 100, 104, 100)},
        {"bm100,100 s6 l3", 96, 100, line_points(100, 100, 96, 100)},
        {"bm100,100 u0", 100, 100, {{100, 100}}},
        {"bm100,100 n u5", 100, 100, line_points(100, 100, 100, 95)},
        {"bm100,100 s8 m10,20", 10, 20, line_points(100, 100, 10, 20)},
        {"bm100,100 s8 bm+10,-20", 120, 60, {}},
        {"bm100,100 s8 bm-10,20", 80, 140, {}},
        {"bm100,100 u 1 0", 100, 90, line_points(100, 100, 100, 90)},
        {"BM100,100 U10", 100, 90, line_points(100, 100, 100, 90)},
        {"bm100,100 bu", 100, 99, {}},
        {"bm100,100 b c3 s4 r2", 102, 100, {}},  // B stays pending across C and S
        {"bm100,100 d--3", 100, 103, line_points(100, 100, 100, 103)},
        {"bm100,100 d-+3;r1", 101, 97, join({line_points(100, 100, 100, 97), line_points(100, 97, 101, 97)})},
        {"bm100,100 bm="
         "\x02\xF6\xFF"
         ",50",
         -10,
         50,
         {}},  // "M=" is absolute even for -10
    };
    for (const auto& c : cases) {
        Screen s;
        draw_turtle(s, c.text);
        EXPECT_EQ(s.pen_x, c.pen_x) << c.text;
        EXPECT_EQ(s.pen_y, c.pen_y) << c.text;
        EXPECT_EQ(lit(s), c.drawn) << c.text;
    }
}

TEST(Turtle, ScaleFourAndZeroDrawAlikeAndStateCarriesOver) {
    Screen a, b;
    // Without an S command the scale is still 0, which must act like 4, or nothing would move.
    draw_turtle(a, "bm50,50 r7 f3 g2");
    draw_turtle(b, "s4 bm50,50 r7 f3 g2");
    EXPECT_EQ(lit(a), lit(b));
    draw_turtle(b, "c9");
    draw_turtle(b, "r1");
    EXPECT_EQ(b.pixel(b.pen_x, b.pen_y), 9);
    EXPECT_EQ(b.turtle_scale, 4);
}

TEST(Turtle, ErrorsAreIllegalCalls) {
    const char* bad[] = {"x",   "c",      "s",  "s0", "s256",  "r123456",
                         "m10", "m10 20", "c;", "u-", "=\x02", "bm=\x01\x00\x00,1"};
    for (const char* text : bad) {
        Screen s;
        EXPECT_THROW(draw_turtle(s, text), IllegalFunctionCall) << text;
    }
    Screen t;
    t.set_screen_mode(0);
    EXPECT_THROW(draw_turtle(t, "r1"), IllegalFunctionCall);
}

TEST(Turtle, HugeMovesStayBounded) {
    Screen s;
    std::string text;
    // One step is 99999 * 255 / 4, about 6.4 million pixels, so 2000 of them would overflow a
    // 32-bit pen if it were not held within bounds.
    for (int i = 0; i < 2000; ++i) text += "s255r99999";
    EXPECT_NO_THROW(draw_turtle(s, text));
    EXPECT_LE(s.pen_x, 1 << 24);
}

}  // namespace
}  // namespace zk
