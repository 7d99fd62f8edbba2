/*
 * Draws on in-memory Screen objects and reads the pixels back to check the palette, lines, boxes,
 * circles, sprites and the reset done by a clear. The usual path is to draw in one colour index,
 * gather that colour's pixels into a set with lit, and compare the set with exact points, a count
 * or bounds. Screen also carries state from call to call, such as the pen, the drawing colour and
 * the turtle scale, so many tests check where a call leaves it. Drawing works without a prior
 * set_screen_mode call because a new Screen starts in graphics mode.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "input/errors.h"
#include "screen/screen.h"

namespace zk {
namespace {

using Points = std::set<std::pair<int, int>>;

// Scans the whole screen rather than the expected area, so a stray pixel anywhere makes a
// comparison fail. A point drawn twice counts once, and a shape must use a colour that nothing
// else on that screen has.
Points lit(const Screen& s, std::uint8_t c) {
    Points p;
    for (int y = 0; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x)
            if (s.pixel(x, y) == c) p.insert({x, y});
    return p;
}

// Components run from 0 to 63. The samples sit at the edges of the table's groups: 16 and 31 end
// the grey ramp, 32 starts the colours, and 247 is the last entry before the black ones from 248.
TEST(Palette, DefaultTableFollowsTheBiosRule) {
    const Palette& p = default_vga_palette();
    const struct {
        int index;
        Rgb6 rgb;
    } cases[] = {
        {0, {0, 0, 0}},      {6, {42, 21, 0}},   {15, {63, 63, 63}},  {16, {0, 0, 0}},    {23, {24, 24, 24}},
        {31, {63, 63, 63}},  {32, {0, 0, 63}},   {36, {63, 0, 63}},   {40, {63, 0, 0}},   {42, {63, 31, 0}},
        {44, {63, 63, 0}},   {48, {0, 63, 0}},   {51, {0, 63, 47}},   {52, {0, 63, 63}},  {56, {31, 31, 63}},
        {58, {47, 31, 63}},  {64, {63, 31, 31}}, {65, {63, 39, 31}},  {66, {63, 47, 31}}, {100, {45, 63, 63}},
        {102, {45, 54, 63}}, {104, {0, 0, 28}},  {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(p[c.index], c.rgb) << "index " << c.index;
}

TEST(Palette, EntryChangeShowsOnOldAndNewPixelsAndChecksComponents) {
    Screen s;
    s.set_palette_entry(0, 20);
    EXPECT_EQ(s.palette()[0], (Rgb6{20, 0, 0}));
    // The colour number packs red in the low byte, then green, then blue, so this value must come
    // back as red 2, green 1, blue 63.
    s.set_palette_entry(5, 65536 * 63 + 256 * 1 + 2);
    EXPECT_EQ(s.palette()[5], (Rgb6{2, 1, 63}));
    // Each component is checked by itself: 64 is one too many for red, and 64 * 256 is the same
    // excess in green. Index 256 and a negative colour are refused as well.
    EXPECT_THROW(s.set_palette_entry(1, 64), IllegalFunctionCall);
    EXPECT_THROW(s.set_palette_entry(1, 64 * 256), IllegalFunctionCall);
    EXPECT_THROW(s.set_palette_entry(256, 0), IllegalFunctionCall);
    EXPECT_THROW(s.set_palette_entry(1, -1), IllegalFunctionCall);
}

struct LineCase {
    int x1, y1, x2, y2;
    Points expected;
};

TEST(Line, FourAMinusBRuleAndBothDirections) {
    // The minor step comes early: from (0,0) to (4,1) y already changes at x = 1, where the exact
    // height is just 0.25. Stepping the same way from the other end would change y at x = 3, so
    // the second case, which expects identical pixels, pins down that the direction given does not
    // alter the line.
    const std::vector<LineCase> cases = {
        {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {5, 5, 5, 5, {{5, 5}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 4, 4, 3, {{0, 4}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {7, 2, 7, 5, {{7, 2}, {7, 3}, {7, 4}, {7, 5}}},
    };
    for (const auto& c : cases) {
        Screen s;
        s.draw_line(c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(lit(s, 9), c.expected) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        // The pen ends at the second point as the caller gave it, whichever way the pixels were
        // set, and the line's colour becomes the current drawing colour.
        EXPECT_EQ(s.pen_x, c.x2);
        EXPECT_EQ(s.pen_y, c.y2);
        EXPECT_EQ(s.draw_colour, 9);
    }
}

TEST(Line, FortyFiveDegreesSetsOnePixelPerRow) {
    Screen s;
    s.draw_line(10, 10, 60, 60, 3);
    const Points p = lit(s, 3);
    // Both ends are included, so 60 - 10 + 1 = 51. With that count, finding the 51 diagonal points
    // below also proves that there are no others.
    EXPECT_EQ(p.size(), 51u);
    for (int y = 10; y <= 60; ++y) EXPECT_TRUE(p.count({y, y}));
}

TEST(Line, ClippingDrawsOnlyTheVisiblePart) {
    Screen s;
    // Only x from 0 to 319 is visible, which gives 320 pixels.
    s.draw_line(-100, 50, 400, 50, 4);
    EXPECT_EQ(lit(s, 4).size(), 320u);
    Screen t;
    t.draw_line(-10, -10, -1, 300, 4);  // wholly outside
    EXPECT_TRUE(lit(t, 4).empty());
    // The pen takes the unclipped end point even when nothing was drawn, so a later relative move
    // starts from off the screen.
    EXPECT_EQ(t.pen_y, 300);
    Screen u;
    u.draw_line(310, 190, 330, 210, 4);  // diagonal leaving the corner
    EXPECT_EQ(lit(u, 4), (Points{{310, 190},
                                 {311, 191},
                                 {312, 192},
                                 {313, 193},
                                 {314, 194},
                                 {315, 195},
                                 {316, 196},
                                 {317, 197},
                                 {318, 198},
                                 {319, 199}}));
    Screen v;
    // The differences of 60000 exceed a 16-bit integer. Clipping so long a line must still leave
    // the visible pixels on the exact diagonal.
    v.draw_line(-30000, -30000, 30000, 30000, 4);
    for (const auto& pt : lit(v, 4)) EXPECT_EQ(pt.first, pt.second);
}

TEST(Box, OutlineFillAndCornerOrder) {
    Screen a, b;
    // The corners come in reverse order here. Both corners are part of the box, so it covers 212 -
    // 108 + 1 = 105 columns and 144 - 56 + 1 = 89 rows, and the pen ends at the corner named
    // second.
    a.fill_box(212, 144, 108, 56, 7);
    b.fill_box(108, 56, 212, 144, 7);
    EXPECT_EQ(lit(a, 7), lit(b, 7));
    EXPECT_EQ(lit(a, 7).size(), 105u * 89u);
    EXPECT_EQ(a.pen_x, 108);
    EXPECT_EQ(a.pen_y, 56);

    Screen c;
    // A box without width collapses to a single column, rows 10 to 20, which is 11 pixels.
    c.draw_box(10, 10, 10, 20, 2);
    EXPECT_EQ(lit(c, 2).size(), 11u);
    Screen d;
    d.draw_box(10, 18, 308, 66, 36);
    // The top and bottom edges have 299 pixels each. The sides span 49 rows, but their end pixels
    // already belong to those edges, which leaves 47 each.
    EXPECT_EQ(lit(d, 36).size(), 2u * 299 + 2u * 47);
    Screen e;
    e.fill_box(-50, -50, 400, 3, 1);
    EXPECT_EQ(lit(e, 1).size(), 320u * 4);
    e.fill_box(-50, -50, -1, -1, 2);
    EXPECT_TRUE(lit(e, 2).empty());
}

TEST(Circle, AspectRadiusRoundingAndPen) {
    Screen s;
    // The radius applies across, giving x from 144 to 176. Vertically it shrinks to 13, in line
    // with a ratio of 5/6: 16 * 5 / 6 = 13.3.
    s.draw_circle(160, 100, 16, 5);
    const Points p = lit(s, 5);
    EXPECT_TRUE(p.count({144, 100}));
    EXPECT_TRUE(p.count({176, 100}));
    EXPECT_TRUE(p.count({160, 87}));
    EXPECT_TRUE(p.count({160, 113}));
    for (const auto& pt : p) {
        EXPECT_GE(pt.first, 144);
        EXPECT_LE(pt.first, 176);
        EXPECT_GE(pt.second, 87);
        EXPECT_LE(pt.second, 113);
    }
    EXPECT_EQ(s.pen_x, 160);

    // Halves round to the even neighbour: 15.5 and 16.5 both reach 16, 0.5 reaches 0 and 1.5
    // reaches 2. Plain rounding up would fail on 16.5 and 0.5.
    const struct {
        float r;
        int reach;
    } radii[] = {{15.5f, 16}, {16.5f, 16}, {0.0f, 0}, {0.5f, 0}, {1.5f, 2}};
    for (const auto& c : radii) {
        Screen t;
        t.draw_circle(100, 100, c.r, 6);
        int maxx = 0;
        for (const auto& pt : lit(t, 6)) maxx = std::max(maxx, pt.first - 100);
        EXPECT_EQ(maxx, c.reach) << c.r;
    }
    Screen z;
    z.draw_circle(50, 50, 0, 6);
    EXPECT_EQ(lit(z, 6), (Points{{50, 50}}));
    EXPECT_THROW(z.draw_circle(50, 50, -1, 6), IllegalFunctionCall);

    Screen edge;  // partly off the screen: only the visible points
    edge.draw_circle(0, 0, 10, 8);
    for (const auto& pt : lit(edge, 8)) EXPECT_TRUE(pt.first >= 0 && pt.second >= 0);
    EXPECT_TRUE(lit(edge, 8).count({10, 0}));
}

TEST(Sprite, CaptureLayoutAndPutModes) {
    Screen s;
    s.draw_line(10, 10, 14, 10, 3);
    s.set_pixel_unmetered(12, 11, 9);
    SpriteImage img = SpriteImage::for_size(5, 2);
    // The corners are swapped on purpose: the image must still start at the top left, so the pixel
    // at (12, 11) lands at (2, 1). The pen goes to the second corner given.
    s.capture_sprite(14, 11, 10, 10, img);
    // The image starts with its width in bits, low byte first: 5 pixels of 8 bits make 40.
    EXPECT_EQ(img.bytes()[0] | (img.bytes()[1] << 8), 40);
    EXPECT_EQ(img.width(), 5);
    EXPECT_EQ(img.height(), 2);
    EXPECT_EQ(img.at(0, 0), 3);
    EXPECT_EQ(img.at(2, 1), 9);
    EXPECT_EQ(img.at(0, 1), 0);
    EXPECT_EQ(s.pen_x, 10);

    // A copy of the screen serves as reference: putting the same image twice with XOR must restore
    // what was there, also in a margin around it.
    Screen before = s;
    s.put_sprite(100, 100, img, put_xor);
    EXPECT_EQ(s.pixel(102, 101), 9);
    s.put_sprite(100, 100, img, put_xor);
    for (int y = 95; y < 110; ++y)
        for (int x = 95; x < 110; ++x) EXPECT_EQ(s.pixel(x, y), before.pixel(x, y));

    s.fill_box(200, 100, 210, 110, 7);
    s.put_sprite(200, 100, img, put_copy);  // background pixels of the image are copied too
    EXPECT_EQ(s.pixel(200, 101), 0);
    // The image covers columns 200 to 204, so column 205 keeps the fill.
    EXPECT_EQ(s.pixel(205, 100), 7);
    EXPECT_EQ(s.pen_x, 200);

    // Columns 10 to 14 need a width of 5, and a buffer made for 4 is refused.
    SpriteImage small = SpriteImage::for_size(4, 2);
    EXPECT_THROW(s.capture_sprite(10, 10, 14, 11, small), IllegalFunctionCall);
}

TEST(Sprite, PutLimitsAndRealPositions) {
    Screen s;
    SpriteImage wide = SpriteImage::for_size(105, 89);
    s.capture_sprite(0, 0, 104, 88, wide);
    struct Case {
        int x, y;
        bool ok;
    };
    // The whole image must fit, since sprites are not clipped: 215 + 105 = 320 and 111 + 89 = 200
    // are the last positions allowed.
    const Case cases[] = {{215, 0, true}, {216, 0, false}, {-1, 0, false},  {0, -1, false},
                          {0, 111, true}, {0, 112, false}, {215, 111, true}};
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(s.put_sprite(c.x, c.y, wide, put_copy)) << c.x << "," << c.y;
        } else {
            EXPECT_THROW(s.put_sprite(c.x, c.y, wide, put_copy), IllegalFunctionCall) << c.x << "," << c.y;
        }
    }
    EXPECT_THROW(s.put_sprite(0, 0, wide, 5), IllegalFunctionCall);

    SpriteImage dot = SpriteImage::for_size(1, 1);
    s.set_pixel_unmetered(0, 0, 1);
    s.capture_sprite(0, 0, 0, 0, dot);
    // Fractional positions also round halves to even, so 130.5 becomes 130 and 131.5 becomes 132.
    s.put_sprite(130.5f, 10.0f, dot, put_copy);
    EXPECT_EQ(s.pen_x, 130);
    s.put_sprite(131.5f, 10.0f, dot, put_copy);
    EXPECT_EQ(s.pen_x, 132);
}

TEST(Screen, ModesClearAndGraphicsOnlyOperations) {
    Screen s;
    s.set_screen_mode(13);
    // This and the next calls move colour, pen, scale and cursor away from their defaults, so that
    // the reset by clear_screen can be seen.
    s.set_text_colour(44);
    s.draw_line(0, 0, 10, 10, 3);
    s.turtle_scale = 8;
    s.locate(10, 10);
    s.clear_screen();
    EXPECT_EQ(s.draw_colour, 44);  // the current text foreground
    EXPECT_EQ(s.pen_x, 160);
    EXPECT_EQ(s.pen_y, 100);
    EXPECT_EQ(s.turtle_scale, 0);
    EXPECT_EQ(s.text_row(), 1);
    EXPECT_EQ(s.pixel(5, 5), 0);

    // Mode 0 is text only, so drawing calls throw there instead of being ignored.
    s.set_screen_mode(0);
    EXPECT_THROW(s.draw_line(0, 0, 1, 1, 1), IllegalFunctionCall);
    EXPECT_THROW(s.fill_box(0, 0, 1, 1, 1), IllegalFunctionCall);
    SpriteImage img = SpriteImage::for_size(1, 1);
    EXPECT_THROW(s.put_sprite(0, 0, img, put_copy), IllegalFunctionCall);
    EXPECT_THROW(s.set_screen_mode(7), IllegalFunctionCall);
}

}  // namespace
}  // namespace zk
