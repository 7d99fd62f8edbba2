/*
 * Checks the shaded metal shapes pixel by pixel, from single bands up to cones, funnels, donuts
 * and sprites. Each test draws on a blank screen and measures the result with helpers that find
 * the first and last inked pixel of a row or column, or the box around a sprite's ink. The
 * expected numbers follow from two facts: a metal band is 29 lines thick, shaded 16 up to 30 and
 * back, and circle outlines are flattened vertically by squash().
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/metal.h"
#include "screen/screen.h"

namespace zk {
namespace {

// The vertical half-axis of a circle outline: the pixels are taller than wide.
int squash(int v) { return (213 * v + 128) / 256; }

Screen blank() {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    return s;
}

// Both ends are inclusive. The default of -1 stands for a line without ink, so comparing with
// Extent{} checks for emptiness.
struct Extent {
    int first = -1, last = -1;
    bool operator==(const Extent&) const = default;
};

// Records only the outermost inked pixels. A hole between them goes unnoticed, so shades are
// checked separately.
Extent column_extent(const Screen& s, int x) {
    Extent e;
    for (int y = 0; y < Screen::kHeight; ++y)
        if (s.pixel(x, y) != 0) {
            if (e.first < 0) e.first = y;
            e.last = y;
        }
    return e;
}

Extent row_extent(const Screen& s, int y) {
    Extent e;
    for (int x = 0; x < Screen::kWidth; ++x)
        if (s.pixel(x, y) != 0) {
            if (e.first < 0) e.first = x;
            e.last = x;
        }
    return e;
}

struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
};

// The smallest rectangle holding every pixel that is not background.
Box ink_box(const SpriteImage& img) {
    // Starts inside out, so the first inked pixel sets every side. An image without ink keeps -1
    // as its right and bottom edge.
    Box b{img.width(), img.height(), -1, -1};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.at(x, y) != 0) b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
    return b;
}

// Lets a failed comparison print coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}
std::ostream& operator<<(std::ostream& o, const Extent& e) { return o << e.first << ".." << e.last; }

TEST(MetalBand, ThicknessAndShadesOfBothRamps) {
    // The metal ramp climbs through 15 shades and comes back without repeating the brightest, 2 *
    // 15 - 1 = 29 lines. The stroke ramp has 5 shades and 9 lines.
    const struct {
        Ramp ramp;
        Axis axis;
        std::vector<int> shades;  // line by line from `first`
    } cases[] = {
        {Ramp::metal, Axis::horizontal, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                         29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16}},
        {Ramp::metal, Axis::vertical, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                       29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16}},
        {Ramp::stroke, Axis::horizontal, {21, 22, 23, 24, 25, 24, 23, 22, 21}},
        {Ramp::stroke, Axis::vertical, {21, 22, 23, 24, 25, 24, 23, 22, 21}},
    };
    for (const auto& c : cases) {
        Screen s = blank();
        draw_metal_band(s, c.axis, c.ramp, 50, {10, 40, 0, 0}, {10, 40, 0, 0});
        const bool rows = c.axis == Axis::horizontal;
        // Swaps the coordinates for vertical bands, so one set of checks serves both axes.
        auto at = [&](int line, int along) { return rows ? s.pixel(along, line) : s.pixel(line, along); };
        // 2n - 1 lines: the highlight is drawn by both passes.
        EXPECT_EQ(at(49, 25), 0);
        // The line just past the band must be blank: 79 for the metal ramp, 59 for the stroke.
        EXPECT_EQ(at(50 + static_cast<int>(c.shades.size()), 25), 0);
        for (std::size_t k = 0; k < c.shades.size(); ++k) {
            const int line = 50 + static_cast<int>(k);
            EXPECT_EQ(at(line, 9), 0);
            EXPECT_EQ(at(line, 41), 0);
            // ASSERT stops at the first wrong pixel, where EXPECT would report a whole line of
            // them.
            for (int along = 10; along <= 40; ++along) ASSERT_EQ(at(line, along), c.shades[k]) << "line " << line;
        }
    }
}

TEST(MetalBand, StepsNarrowAndWidenTheWedges) {
    // The bow tie narrows from rows 32..62 to a waist of three rows and widens again from one.
    Screen s = blank();
    draw_bowtie(s, 100);
    const struct {
        int x;
        Extent rows;
        int shade;
    } bowtie[] = {{100, {32, 62}, 16}, {107, {39, 55}, 23}, {114, {46, 48}, 30},
                  {115, {46, 48}, 29}, {121, {40, 54}, 23}, {128, {33, 61}, 16}};
    // Up to the waist, column 100 + k covers rows 32 + k to 62 - k in shade 16 + k: for k = 7 that
    // is 39 to 55 in shade 23. The second half starts from row 47 alone on column 114, so column
    // 115 has three rows again and column 128 ends at 33 to 61.
    for (const auto& c : bowtie) {
        EXPECT_EQ(column_extent(s, c.x), c.rows) << "column " << c.x;
        EXPECT_EQ(s.pixel(c.x, c.rows.first), c.shade) << "column " << c.x;
    }
    EXPECT_EQ(s.pixel(114, 47), 30);
    EXPECT_EQ(column_extent(s, 129), Extent{});

    Screen h = blank();
    draw_hourglass(h, 20);
    // The same wedge turned on its side and centred on column 81: 31 pixels wide at the top, 3 at
    // the waist in row 34, and 29 in the last row.
    EXPECT_EQ(row_extent(h, 20), (Extent{66, 96}));
    EXPECT_EQ(row_extent(h, 34), (Extent{80, 82}));
    EXPECT_EQ(h.pixel(81, 34), 30);
    EXPECT_EQ(row_extent(h, 48), (Extent{67, 95}));
    EXPECT_EQ(h.pixel(67, 48), 16);
}

TEST(MetalShapes, ConeEndsAndHighlight) {
    // One cone widens to the right and the other to the left, so the ends are named by width and
    // not by side.
    const struct { int narrow_x, wide_x; } cases[] = {{34, 74}, {285, 245}};
    for (const auto& c : cases) {
        Screen s = blank();
        draw_cone_horizontal(s, c.narrow_x, c.wide_x, 84);
        EXPECT_EQ(column_extent(s, c.narrow_x), (Extent{84, 112}));
        EXPECT_EQ(column_extent(s, c.wide_x), (Extent{70, 127}));  // twice the rows of the narrow end
        // The highlight is the fifteenth line, 84 + 14 = 98. At the wide end each line covers two
        // rows, so it fills 70 + 28 = 98 and also 99.
        EXPECT_EQ(s.pixel(c.narrow_x, 98), 30);
        EXPECT_EQ(s.pixel(c.wide_x, 98), 30);
        EXPECT_EQ(s.pixel(c.wide_x, 99), 30);
        EXPECT_EQ(s.pixel(c.wide_x, 70), 16);
        EXPECT_EQ(s.pixel(c.wide_x, 127), 16);
    }
    Screen v = blank();
    // The same cone with the axes exchanged: 29 columns at the narrow end, 58 at the wide one, and
    // the highlight on 154, then 154 and 155.
    draw_cone_vertical(v, 170, 130, 140);
    EXPECT_EQ(row_extent(v, 170), (Extent{140, 168}));
    EXPECT_EQ(row_extent(v, 130), (Extent{126, 183}));
    EXPECT_EQ(v.pixel(154, 170), 30);
    EXPECT_EQ(v.pixel(154, 130), 30);
    EXPECT_EQ(v.pixel(155, 130), 30);
}

TEST(MetalShapes, LyingFunnelsMirrorEachOther) {
    Screen right = blank(), left = blank();
    // These arguments mirror the first call through 319 - x: 4 becomes 315, 34 becomes 285 and 74
    // becomes 245.
    draw_funnel_horizontal(right, 4, 34, 34, 74);
    draw_funnel_horizontal(left, 285, 315, 285, 245);
    // The spouts and the rims are exact mirrors about x = 159.5.
    for (int x = 4; x <= 34; ++x)
        for (int y = 84; y <= 112; ++y) ASSERT_EQ(right.pixel(x, y), left.pixel(319 - x, y)) << x << "," << y;
    for (int y = 0; y < Screen::kHeight; ++y) ASSERT_EQ(right.pixel(74, y), left.pixel(245, y)) << y;
    // The line rule walks every line from its left end, so the fan between them is mirrored in
    // outline to within two pixels, over the same rows.
    for (int y = 0; y < Screen::kHeight; ++y) {
        const Extent r = row_extent(right, y), l = row_extent(left, y);
        // Both pictures must have ink on the same rows. Once that holds, testing r alone is enough
        // to skip the blank ones.
        ASSERT_EQ(r.first < 0, l.first < 0) << "row " << y;
        if (r.first < 0) continue;
        EXPECT_EQ(319 - r.last, l.first) << "row " << y;
        EXPECT_NEAR(319 - r.first, l.last, 2) << "row " << y;
    }
    EXPECT_EQ(column_extent(right, 74), (Extent{70, 127}));
}

TEST(MetalShapes, SpoolFlaresAtBothEnds) {
    Screen s = blank();
    draw_spool(s, 100);
    // The middle is a plain 29-row tube. Towards columns 80 and 240 it widens to 58 rows, 14 more
    // above and 15 more below.
    EXPECT_EQ(column_extent(s, 160), (Extent{100, 128}));
    EXPECT_EQ(column_extent(s, 240), (Extent{86, 143}));
    EXPECT_EQ(column_extent(s, 80), (Extent{86, 143}));
    EXPECT_EQ(row_extent(s, 114), (Extent{80, 240}));
}

// Each sprite's rectangle leaves background around its shape on the sides the games move it to.
TEST(MetalShapes, SpriteRectanglesAndMargins) {
    // The ink box is relative to the rectangle's corner. For the donut, 108 + 8 = 116 = 160 - 44,
    // its outer radius, and 56 + 7 = 63 = 100 - 37, that radius after squash().
    const struct {
        const char* name;
        std::function<void(Screen&)> draw;
        Box rect;
        Box ink;  // in the sprite's own coordinates
    } cases[] = {
        {"donut", [](Screen& s) { draw_metal_donut(s, 160, 100, 16); }, {108, 56, 212, 144}, {8, 7, 96, 81}},
        {"ball", [](Screen& s) { draw_metal_ball(s, 17, 20); }, {1, 6, 33, 34}, {1, 2, 31, 26}},
        {"funnel opens right",
         [](Screen& s) { draw_funnel_horizontal(s, 4, 34, 34, 74); },
         {3, 68, 74, 128},
         {1, 2, 71, 59}},
        {"funnel opens left",
         [](Screen& s) { draw_funnel_horizontal(s, 285, 315, 285, 245); },
         {245, 68, 316, 128},
         {0, 2, 70, 59}},
        {"small donut", [](Screen& s) { draw_small_donut(s, 160, 90); }, {118, 60, 202, 120}, {7, 1, 77, 59}},
    };
    for (const auto& c : cases) {
        Screen s = blank();
        c.draw(s);
        // Corners are inclusive, hence the + 1: columns 108 to 212 make a sprite 105 wide.
        SpriteImage img = SpriteImage::for_size(c.rect.x2 - c.rect.x1 + 1, c.rect.y2 - c.rect.y1 + 1);
        s.capture_sprite(c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2, img);
        EXPECT_EQ(ink_box(img), c.ink) << c.name;
    }
}

TEST(MetalShapes, UprightFunnelSpriteCutsTheTopOfTheMouth) {
    Screen s = blank();
    draw_funnel_vertical(s, 170, 196, 170, 130);
    EXPECT_EQ(row_extent(s, 130), (Extent{126, 183}));
    SpriteImage img = SpriteImage::for_size(63, 61);
    // The rim lies on row 130 but the capture starts at 136. The mouth is already narrower there,
    // so the ink stays clear of both side edges, columns 0 and 62.
    s.capture_sprite(124, 136, 186, 196, img);
    const Box ink = ink_box(img);
    EXPECT_EQ(ink.y1, 0);   // the mouth is cut six rows below its rim
    EXPECT_EQ(ink.y2, 60);  // the spout's end
    EXPECT_GT(ink.x1, 0);
    EXPECT_LT(ink.x2, 62);
    EXPECT_EQ(img.at(16, 60), 16);  // the spout's dark edge, column 140
    EXPECT_EQ(img.at(30, 60), 30);  // its highlight, column 154
}

TEST(MetalShapes, BallRingsLightestInsideAndCentreLeftBackground) {
    Screen s = blank();
    // A colour other than 0 is needed here: on a blank screen, an untouched centre and one painted
    // with background would look the same.
    s.set_pixel_unmetered(17, 20, 7);  // whatever was under the centre stays there
    draw_metal_ball(s, 17, 20);
    EXPECT_EQ(s.pixel(17, 20), 7);
    // Shades fall by one for each ring, from 30 at radius 1 to 16 at radius 15. The next pixel
    // out, at radius 16, is background.
    for (int r = 1; r <= 15; ++r) {
        EXPECT_EQ(s.pixel(17 + r, 20), 31 - r) << r;
        EXPECT_EQ(s.pixel(17 - r, 20), 31 - r) << r;
    }
    EXPECT_EQ(s.pixel(33, 20), 0);
    // squash(15) = (3195 + 128) / 256 = 12 in whole numbers, so the ball covers rows 8 to 32.
    EXPECT_EQ(column_extent(s, 17), (Extent{20 - squash(15), 20 + squash(15)}));
}

// Row 100 meets each outline once at its full radius; column 160 at 213/256 of it, where two
// consecutive radii can land on the same row and the later outline wins.
TEST(MetalShapes, TitleDonutShadesAtTheirRadii) {
    Screen s = blank();
    draw_metal_donut(s, 160, 100, 16);
    auto shade = [](int r) { return r <= 30 ? r : 60 - r; };  // 16 at both rims, 30 on radius 30
    for (int r = 16; r <= 44; ++r) {
        EXPECT_EQ(s.pixel(160 + r, 100), shade(r)) << r;
        EXPECT_EQ(s.pixel(160 - r, 100), shade(r)) << r;
        // Finds the last radius that lands on the same row, since it was drawn over the others.
        // Radii 20 and 21 both squash to 17, so row 83 shows shade 21, not 20.
        int last = r;
        while (last < 44 && squash(last + 1) == squash(r)) ++last;
        EXPECT_EQ(s.pixel(160, 100 - squash(r)), shade(last)) << r;
        EXPECT_EQ(s.pixel(160, 100 + squash(r)), shade(last)) << r;
    }
    EXPECT_EQ(s.pixel(160 + 15, 100), 0);
    EXPECT_EQ(s.pixel(160 + 45, 100), 0);
    EXPECT_EQ(s.pixel(160, 100 - 12), 0);  // the hole: s(16) = 13
    // squash(44) = 9500 / 256 = 37 in whole numbers, which sets the donut's top and bottom.
    EXPECT_EQ(column_extent(s, 160), (Extent{100 - 37, 100 + 37}));
}

TEST(MetalShapes, SmallDonutShadesRoundHalvesToEven) {
    // The shades climb by 1.5 from 16 and then fall by 1.5 from 30. Halves go to the even
    // neighbour: 17.5 becomes 18 but 20.5 becomes 20, and on the way down 28.5 becomes 28 but 25.5
    // becomes 26. This is why the two halves of the list are not mirror images.
    const int expected[20] = {16, 18, 19, 20, 22, 24, 25, 26, 28, 30, 30, 28, 27, 26, 24, 22, 21, 20, 18, 16};
    Screen s = blank();
    draw_small_donut(s, 160, 90);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(s.pixel(160 + 16 + k, 90), expected[k]) << "radius " << 16 + k;
    // The outlines cover radii 16 to 35, so both 15, in the hole, and 36, outside, must be blank.
    EXPECT_EQ(s.pixel(160 + 15, 90), 0);
    EXPECT_EQ(s.pixel(160 + 36, 90), 0);
}

TEST(MetalShapes, TubesAreTwentyNineLinesThick) {
    Screen s = blank();
    // The tubes share one screen but no row that is measured: the first lies on rows 84 to 112,
    // the second on 150 to 190. Each has its highlight 14 lines in, at row 98 and column 214.
    draw_tube_horizontal(s, 10, 60, 84);
    draw_tube_vertical(s, 150, 190, 200);
    EXPECT_EQ(column_extent(s, 30), (Extent{84, 112}));
    EXPECT_EQ(row_extent(s, 98), (Extent{10, 60}));
    EXPECT_EQ(s.pixel(30, 98), 30);
    EXPECT_EQ(row_extent(s, 170), (Extent{200, 228}));
    EXPECT_EQ(s.pixel(214, 170), 30);
}

}  // namespace
}  // namespace zk
