/*
 * Checks the way from a Screen to the pixels a host shows. A Screen is drawn through its public
 * calls, render_picture() turns it into an ARGB Picture, and known pixels are compared with values
 * worked out by hand. That full render then serves as the yardstick for PictureRenderer, which
 * keeps one picture and reports boxes of change. SharpScaler is judged first on striped sources,
 * where the right answer follows from arithmetic, and then by comparing a box by box redraw with a
 * full scale. Both incremental classes carry state from one call to the next, so the order of
 * calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/common/picture.h"
#include "screen/fonts.h"

namespace zk {

// Boxes in failure messages.
void PrintTo(const Box& b, std::ostream* os) {
    *os << "[" << b.x0 << ", " << b.x1 << ") x [" << b.y0 << ", " << b.y1 << ")";
}

namespace {

// Rows lie one after another with no gap, so the index is y * width + x. Nothing checks the range:
// x and y must lie inside the picture.
std::uint32_t at(const Picture& p, int x, int y) { return p.argb[static_cast<std::size_t>(y) * p.width + x]; }

// Palette components run from 0 to 63. The wanted values agree with shifting left by two and
// filling the low bits from the top two: 20 gives 80 + 1 = 81, 62 gives 248 + 3 = 251, and 63
// reaches a full 255, where times four alone would stop at 252.
TEST(Picture, GraphicsGoThroughThePaletteExpandedToEightBits) {
    const struct {
        std::uint8_t v;
        std::uint8_t want;
    } components[] = {{0, 0}, {1, 4}, {20, 81}, {21, 85}, {42, 170}, {62, 251}, {63, 255}};
    // The cast makes a failure print a number; a std::uint8_t would go to the stream as a
    // character.
    for (const auto& c : components) EXPECT_EQ(expand_component(c.v), c.want) << int(c.v);

    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    s.set_palette_entry(0, 20);  // red 20
    // A palette entry holds red in its lowest byte, then green, then blue, the reverse of the ARGB
    // picture. Here blue is 63 and green 21, which come out as 0xFF and 0x55 in 0xFF0055FF.
    s.set_palette_entry(7, 65536 * 63 + 21 * 256);
    // The last pixel of the last row, so that a wrong row length or an end one short shows up.
    // Pixel 0, 0 is left undrawn and takes palette entry 0.
    s.set_pixel_unmetered(319, 199, 7);
    Picture p;
    // The result tells whether the screen holds blinking text; here there is none.
    EXPECT_FALSE(render_picture(s, {}, p));
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    EXPECT_EQ(at(p, 0, 0), 0xFF510000u);
    EXPECT_EQ(at(p, 319, 199), 0xFF0055FFu);
}

// At 80 columns a cell is 8 by 16 pixels, which makes 640 by 400. The samples at x = 3, 11 and 20
// fall in the first, second and third cell of the top row: steady, blinking and blank.
TEST(Picture, TextModeCellsWithTheirColoursAndBlink) {
    Screen s;
    s.set_screen_mode(Screen::kTextMode);
    s.set_text_width(80);
    s.set_text_colour(14, 1);
    s.clear_screen();
    s.locate(1, 1);
    s.print_text("\xDB", false);  // a full block: every pixel of the cell is foreground
    // Adding 16 to a foreground colour makes the text blink; the colour itself stays 14.
    s.set_text_colour(14 + 16, 1);
    s.print_text("\xDB", false);  // the same, blinking
    Picture on, off;
    EXPECT_TRUE(render_picture(s, {true, true}, on));
    // The first phase is the blinking text's and the second the cursor's, so only the text goes
    // dark here.
    render_picture(s, {false, true}, off);
    ASSERT_EQ(on.width, 640);
    ASSERT_EQ(on.height, 400);
    const std::uint32_t yellow = kTextModeColours[14], blue = kTextModeColours[1];
    // Pins one table entry to a literal. The checks below take their colours from the same table,
    // so they alone would not notice a wrong one.
    EXPECT_EQ(yellow, 0xFFFFFF55u);
    EXPECT_EQ(at(on, 3, 8), yellow);
    EXPECT_EQ(at(off, 3, 8), yellow);  // not blinking
    EXPECT_EQ(at(on, 11, 8), yellow);
    EXPECT_EQ(at(off, 11, 8), blue);  // blinking, in its dark phase: background only
    EXPECT_EQ(at(on, 20, 8), blue);
    EXPECT_EQ(at(on, 639, 399), blue);
}

// With each glyph column doubled a cell is 16 pixels wide. Row 2, column 3 therefore starts at x =
// (3 - 1) * 16 = 32 and y = (2 - 1) * 16 = 16.
TEST(Picture, FortyColumnTextShowsEachGlyphColumnTwice) {
    Screen s;
    s.set_screen_mode(Screen::kTextMode);  // 40 columns
    s.set_text_colour(15, 0);
    s.locate(2, 3);
    s.print_text("A", false);
    Picture p;
    render_picture(s, {}, p);
    const std::uint32_t white = kTextModeColours[15], black = kTextModeColours[0];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The highest bit of a font row is its leftmost pixel.
            const bool on = (kFont8x16['A'][y] & (0x80 >> x)) != 0;
            const std::uint32_t want = on ? white : black;
            EXPECT_EQ(at(p, 32 + 2 * x, 16 + y), want);
            EXPECT_EQ(at(p, 33 + 2 * x, 16 + y), want);
        }
    }
}

// Graphics text has cells of 8 by 8, and locate() counts rows and columns from 1. Row 20, column
// 16 thus covers x 120 to 127, with its bottom pixel row at y = 159, where the cursor's underline
// is.
TEST(Picture, CursorBlinksAtTheTextPosition) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    s.set_text_colour(56);
    s.locate(20, 16);
    s.show_cursor = true;
    Picture on, off;
    render_picture(s, {true, true}, on);
    render_picture(s, {true, false}, off);
    // The ink is read from the picture, not computed, so the next check, that it differs from the
    // dark phase, is what proves a cursor was drawn at all.
    const std::uint32_t ink = at(on, 8 * 15, 8 * 20 - 1);
    EXPECT_NE(ink, at(off, 8 * 15, 8 * 20 - 1));
    EXPECT_EQ(at(on, 8 * 15 + 7, 8 * 20 - 1), ink);
    EXPECT_EQ(at(on, 8 * 15, 8 * 20 - 2), at(off, 8 * 15, 8 * 20 - 2));  // only the underline

    // A pending wrap keeps the cursor in the last column.
    s.locate(5, 40);
    // Printing in column 40 fills the row, but the move to the next one waits for more text. The
    // underline must then be at x = 8 * 39 = 312, y = 39, still in row 5.
    s.print_text("x", false);
    render_picture(s, {true, true}, on);
    EXPECT_EQ(at(on, 8 * 39, 8 * 5 - 1), ink);
}

// Equal keys mean that the picture need not be drawn again, so a phase may count only while
// something on the screen follows it. The last argument says whether there is blinking text; it is
// passed by hand here, whatever the screen holds.
TEST(Picture, KeyIgnoresPhasesTheScreenDoesNotShow) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    EXPECT_EQ(picture_key(s, {true, true}, false), picture_key(s, {false, false}, false));
    s.show_cursor = true;
    EXPECT_NE(picture_key(s, {true, true}, false), picture_key(s, {true, false}, false));
    s.set_screen_mode(Screen::kTextMode);
    // The cursor is still on, but its phase is the same in both keys; only the text's phase
    // differs, and that counts only when the last argument is true.
    EXPECT_EQ(picture_key(s, {true, true}, false), picture_key(s, {false, true}, false));
    EXPECT_NE(picture_key(s, {true, true}, true), picture_key(s, {false, true}, true));
    const PictureKey before = picture_key(s, {}, false);
    s.print_text("x", false);
    EXPECT_NE(picture_key(s, {}, false), before);
}

// The incremental renderer through a play of drawing, palette changes, mode switches, blinking
// and the cursor: after every step its picture is exactly the full render, and outside the boxes
// it reports the picture is as it was (a host uploads only those). Where a step changes a known
// box, the report is that box and no more.
TEST(PictureRenderer, EveryUpdateIsTheFullRender) {
    // One screen and one sprite serve all the steps, so each step starts from what the earlier
    // ones left. The sprite steps need "capture" to have run first, and it needs the fill.
    Screen screen;
    // The size matches the capture from 10, 20 to 17, 27, whose corners are both included: 8 by 8.
    SpriteImage block = SpriteImage::for_size(8, 8);
    // An absent `changed` leaves the boxes open, while an empty list demands that none are
    // reported. Boxes exclude their right and bottom ends, so a fill from 10, 20 to 50, 30 is {10,
    // 20, 51, 31}. A step that writes {} for its phases gets the defaults of Phases itself, not
    // the {true, true} given here.
    struct Step {
        const char* what;
        std::function<void(Screen&)> act;
        Phases phases{true, true};
        std::optional<std::vector<Box>> changed = std::nullopt;  // when known exactly
    };
    const std::vector<Step> steps = {
        {"first picture", [](Screen& s) { s.set_screen_mode(Screen::kGraphicsMode); }},
        {"nothing", [](Screen&) {}, {}, std::vector<Box>{}},
        {"fill", [](Screen& s) { s.fill_box(10, 20, 50, 30, 4); }, {}, std::vector<Box>{{10, 20, 51, 31}}},
        {"the same fill again", [](Screen& s) { s.fill_box(10, 20, 50, 30, 4); }, {}, std::vector<Box>{}},
        {"line", [](Screen& s) { s.draw_line(0, 199, 319, 100, 9); }},
        {"line half off the screen", [](Screen& s) { s.draw_line(-50, -40, 200, 60, 12); }},
        {"line wholly off it", [](Screen& s) { s.draw_line(-50, -40, -10, -5, 12); }, {}, std::vector<Box>{}},
        {"box", [](Screen& s) { s.draw_box(100, 150, 140, 190, 14); }},
        {"circle over the edge", [](Screen& s) { s.draw_circle(310, 5, 30.0f, 2); }},
        {"capture", [&](Screen& s) { s.capture_sprite(10, 20, 17, 27, block); }, {}, std::vector<Box>{}},
        {"sprite",
         [&](Screen& s) { s.put_sprite(200, 50, block, put_copy); },
         {},
         std::vector<Box>{{200, 50, 208, 58}}},
        {"sprite flashed twice",
         [&](Screen& s) {
             // The second exclusive or undoes the first, so the picture ends as it was. No box may
             // be reported, although the screen was drawn on twice.
             s.put_sprite(60, 60, block, put_xor);
             s.put_sprite(60, 60, block, put_xor);
         },
         {},
         std::vector<Box>{}},
        {"sprite by exclusive or", [&](Screen& s) { s.put_sprite(204, 54, block, put_xor); }},
        {"sprite by and, or, preset",
         [&](Screen& s) {
             s.put_sprite(0, 0, block, put_and);
             s.put_sprite(300, 190, block, put_or);
             s.put_sprite(150, 100, block, put_preset);
         }},
        {"unmetered pixel",
         [](Screen& s) { s.set_pixel_unmetered(319, 199, 77); },
         {},
         std::vector<Box>{{319, 199, 320, 200}}},
        {"palette", [](Screen& s) { s.set_palette_entry(4, 63 + 256 * 30); }},
        {"text",
         [](Screen& s) {
             s.set_text_colour(13);
             s.locate(12, 5);
             s.print_text("MOVE", false);
         }},
        {"cursor", [](Screen& s) { s.show_cursor = true; }},
        {"cursor dark", [](Screen&) {}, {true, false}},
        {"cursor lit", [](Screen&) {}, {true, true}},
        {"cursor moved", [](Screen& s) { s.locate(25, 40); }},
        {"cursor colour", [](Screen& s) { s.set_text_colour(200); }},
        {"cursor gone", [](Screen& s) { s.show_cursor = false; }},
        // Every row the scroll moves or blanks then looks different after it.
        {"ground", [](Screen& s) { s.fill_box(0, 150, 319, 199, 5); }},
        {"scroll",
         [](Screen& s) {
             // A new line on row 24 scrolls, even though there is a row 25 below it.
             s.locate(24, 1);
             s.new_line();
         }},
        {"clear", [](Screen& s) { s.clear_screen(); }},
        {"text mode",
         [](Screen& s) {
             // The picture grows from 320 by 200 to 640 by 400 here, so there is no earlier
             // picture of the same size to compare with, and only the full render judges this
             // step.
             s.set_screen_mode(Screen::kTextMode);
             s.set_text_colour(14, 1);
             s.locate(3, 3);
             s.print_text("STILL", false);
             s.set_text_colour(12 + 16, 0);
             s.locate(7, 10);
             s.print_text("BLINK", false);
         }},
        {"blink dark", [](Screen&) {}, {false, true}},
        {"blink lit, cursor on a blinking cell",
         [](Screen& s) {
             // Column 11 is the second letter of BLINK, which starts at column 10. Text and cursor
             // now share a cell, and the next two steps darken first the one and then the other.
             s.locate(7, 11);
             s.show_cursor = true;
         },
         {true, true}},
        {"blink dark under the cursor", [](Screen&) {}, {false, true}},
        {"cursor dark in text", [](Screen&) {}, {false, false}},
        {"text scrolls",
         [](Screen& s) {
             s.show_cursor = false;
             s.set_text_colour(7, 0);
             s.locate(24, 1);
             s.print_text("LAST", true);
         }},
        {"80 columns",
         [](Screen& s) {
             s.set_text_width(80);
             s.set_text_colour(15 + 16, 4);
             // Three letters from column 78 fill the row to column 80 and leave the wrap pending
             // for the next step, which turns the cursor on.
             s.locate(25, 78);
             s.print_text("END", false);
         }},
        {"wrap pending at the last column", [](Screen& s) { s.show_cursor = true; }, {false, true}},
        {"back to graphics", [](Screen& s) { s.set_screen_mode(Screen::kGraphicsMode); }},
    };
    // Kept for the whole play: update() has to build on the picture of the step before, and a new
    // renderer for each step would test nothing incremental.
    PictureRenderer r;
    Picture full, before;
    for (const Step& step : steps) {
        step.act(screen);
        r.update(screen, step.phases);
        const bool blinks = render_picture(screen, step.phases, full);
        const Picture& p = r.picture();
        // The sizes come first and end the test if they differ, because the pixel loops below
        // index both pictures with the same width.
        ASSERT_EQ(p.width, full.width) << step.what;
        ASSERT_EQ(p.height, full.height) << step.what;
        ASSERT_TRUE(p.argb == full.argb) << step.what;
        EXPECT_EQ(r.has_blinking(), blinks) << step.what;
        if (step.changed) { EXPECT_EQ(r.changed(), *step.changed) << step.what; }
        // Skipped when the size changed, as at a mode switch, since pixels at the same index would
        // then be different places.
        if (before.width == p.width && before.height == p.height) {
            // Outside the boxes nothing changed; the boxes lie over distinct rows, in order.
            std::vector<char> inside(p.argb.size(), 0);
            int last_row = 0;
            for (const Box& b : r.changed()) {
                // Each box must start at or below the end of the one before, so no two share a
                // row.
                EXPECT_GE(b.y0, last_row) << step.what;
                last_row = b.y1;
                for (int y = b.y0; y < b.y1; ++y)
                    for (int x = b.x0; x < b.x1; ++x) inside[static_cast<std::size_t>(y) * p.width + x] = 1;
            }
            for (std::size_t i = 0; i < p.argb.size(); ++i)
                if (!inside[i] && p.argb[i] != before.argb[i]) {
                    // Only the first stray pixel is reported; a wrong box could otherwise fill the
                    // log with thousands of lines.
                    ADD_FAILURE() << step.what << ": pixel " << i % p.width << ", " << i / p.width
                                  << " changed outside the boxes";
                    break;
                }
        }
        // A copy, because `p` refers to the renderer's own picture, which the next update()
        // changes.
        before = p;
    }

    // Another screen (a new machine) is drawn whole, even at the same version count.
    Screen other;
    // The first screen ended in graphics mode too, so the picture's size cannot tell the renderer
    // that this is another one.
    other.set_screen_mode(Screen::kGraphicsMode);
    other.fill_box(0, 0, 5, 5, 3);
    r.update(other, {});
    render_picture(other, {}, full);
    EXPECT_TRUE(r.picture().argb == full.argb);
}
}  // namespace
}  // namespace zk

namespace zk {
namespace {

// Stripes of black and white source pixels, across and down, scaled: where the scaler does not
// blend it must show the source pixel under the target pixel's centre, and it may blend only one
// target column (or row) at each seam between source pixels.
TEST(SharpScaler, KeepsPixelsSharpAtAnySize) {
    // From 32 by 20 these cover the same size, whole multiples and fractions. 96 by 72 is both:
    // three times across, 3.6 times down.
    const struct { int w, h; } sizes[] = {{32, 20}, {64, 40}, {96, 72}, {100, 75}, {33, 25}, {250, 190}, {40, 30}};
    SharpScaler scaler;
    for (const bool across : {true, false}) {
        Picture src;
        src.width = 32, src.height = 20;
        src.argb.resize(static_cast<std::size_t>(src.width) * src.height);
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                src.argb[static_cast<std::size_t>(y) * src.width + x] =
                    ((across ? x : y) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
        for (const auto& size : sizes) {
            const std::string where =
                std::to_string(size.w) + "x" + std::to_string(size.h) + (across ? " across" : " down");
            const int pitch = size.w + 3;  // wider than the row
            std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * size.h, 0);
            scaler.scale(src, size.w, size.h, out.data(), pitch);
            const int n = across ? size.w : size.h, sn = across ? src.width : src.height;
            int blended = 0;
            for (int i = 0; i < n; ++i) {
                // Along a stripe every pixel is the same.
                const std::uint32_t v =
                    across ? out[static_cast<std::size_t>(i)] : out[static_cast<std::size_t>(i) * pitch];
                for (int j = 0; j < (across ? size.h : size.w); ++j)
                    ASSERT_EQ(across ? out[static_cast<std::size_t>(j) * pitch + i]
                                     : out[static_cast<std::size_t>(i) * pitch + j],
                              v)
                        << where;
                const std::uint32_t grey = v & 255;
                ASSERT_EQ(v, 0xFF000000u | grey << 16 | grey << 8 | grey) << where;
                if (grey == 0 || grey == 255) {
                    // The target pixel's centre, (i + 1/2) * sn / n, in whole numbers. With 32
                    // source columns on 100, i = 4 gives 9 * 32 / 200 = 1, an odd column and so
                    // white.
                    const int source = (2 * i + 1) * sn / (2 * n);
                    EXPECT_EQ(grey == 255, source % 2 == 1) << where << " at " << i;
                } else {
                    ++blended;
                }
            }
            // There is one seam fewer than there are source pixels: 31 for 32 columns.
            EXPECT_LE(blended, sn - 1) << where;
            if (n % sn == 0) { EXPECT_EQ(blended, 0) << where << ": whole multiples are pure nearest"; }
        }
    }
}

// Where two source pixels meet, the target pixel is their mix channel by channel: each channel
// (x * (256 - w) + y * w) >> 8 with one weight w for all four, whichever way the seam runs and
// wherever the pixel falls in a row (the blends go several pixels at a time, the rest one by one).
TEST(SharpScaler, ASeamMixesEachChannelWithOneWeight) {
    // From kA to kB red rises while green and blue fall, so a channel mixed with another weight,
    // or swapped with its neighbour, gives a colour outside the set. At w = 128 the mix is
    // 0xFF806880.
    constexpr std::uint32_t kA = 0xFF10A0F0u, kB = 0xFFF03010u;  // every channel different
    auto mix = [](std::uint32_t x, std::uint32_t y, std::uint32_t w) {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t cx = (x >> shift) & 255, cy = (y >> shift) & 255;
            v |= ((cx * (256 - w) + cy * w) >> 8) << shift;
        }
        return v;
    };
    // Mixing in one direction is enough: kB to kA with weight w is the same sum as kA to kB with
    // 256 - w. The ends 0 and 256 add the two pure colours.
    std::set<std::uint32_t> mixes;
    for (std::uint32_t w = 0; w <= 256; ++w) mixes.insert(mix(kA, kB, w));
    auto is_mix = [&](std::uint32_t v) { return mixes.count(v) != 0; };
    SharpScaler scaler;
    for (const bool across : {true, false}) {
        Picture src;
        src.width = 33, src.height = 21;
        src.argb.resize(static_cast<std::size_t>(src.width) * src.height);
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x)
                src.argb[static_cast<std::size_t>(y) * src.width + x] = ((across ? x : y) % 2) ? kB : kA;
        // No size is a whole multiple of 33 by 21, so each must blend somewhere. The widths are
        // odd, so blending an even number of pixels at a time leaves some over at the end of a
        // row.
        for (const auto& size : {std::pair{37, 47}, std::pair{101, 70}, std::pair{1003, 725}}) {
            const int w = size.first, h = size.second;
            std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0);
            scaler.scale(src, w, h, out.data(), w);
            int seams = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t v = out[static_cast<std::size_t>(y) * w + x];
                    // Along a stripe every pixel is the same.
                    const std::uint32_t first =
                        across ? out[static_cast<std::size_t>(x)] : out[static_cast<std::size_t>(y) * w];
                    ASSERT_EQ(v, first) << w << "x" << h << (across ? " across" : " down") << " at " << x << ", " << y;
                    ASSERT_TRUE(is_mix(v)) << std::hex << v << std::dec << " at " << x << ", " << y << " of " << w
                                           << "x" << h << (across ? " across" : " down");
                    if (v != kA && v != kB) ++seams;
                }
            EXPECT_GT(seams, 0) << w << "x" << h << ": a fractional scale blends its seams";
        }
    }
}

// A target that keeps its pixels, brought up to date box by box, ends as the full scale of the
// new picture: at whole and fractional sizes, across and down, a change at the edges included.
TEST(SharpScaler, RedrawsOnlyWhatChangedToTheFullScale) {
    const struct { int w, h; } sizes[] = {{320, 200}, {960, 720}, {1000, 750}, {333, 250}, {250, 190}};
    // The third change has two boxes that cross at pixel 319, 199. It is inverted twice and so
    // ends unchanged, which makes it a pixel inside a box that did not change.
    const std::vector<std::vector<Box>> changes = {
        {{100, 40, 140, 80}}, {{0, 0, 1, 1}}, {{319, 0, 320, 200}, {0, 199, 320, 200}}, {}, {{5, 10, 6, 190}}};
    Picture a;
    a.width = 320, a.height = 200;
    a.argb.resize(static_cast<std::size_t>(a.width) * a.height);
    // A scattered pattern, so that a pixel left stale or drawn one place off is unlikely to match
    // by chance.
    for (std::size_t i = 0; i < a.argb.size(); ++i)
        a.argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    for (const auto& size : sizes) {
        for (const auto& change : changes) {
            Picture b = a;
            for (const Box& c : change)
                for (int y = c.y0; y < c.y1; ++y)
                    for (int x = c.x0; x < c.x1; ++x) b.argb[static_cast<std::size_t>(y) * b.width + x] ^= 0x00FFFFFFu;
            // Five spare pixels end each row. They start at zero in both targets and are compared
            // too.
            const int pitch = size.w + 5;
            std::vector<std::uint32_t> kept(static_cast<std::size_t>(pitch) * size.h, 0), want = kept;
            SharpScaler scaler, fresh;
            scaler.scale(a, size.w, size.h, kept.data(), pitch);
            std::vector<Box> boxes;
            // prepare() turns the changed source boxes into target boxes, and draw() is given no
            // picture, so this call must come first. The boxes have to take in blended edges: at
            // 1000 wide, source column 100 starts at 312.5, inside target column 312, and a box
            // that began at 313 could leave an old mix there.
            scaler.prepare(b, size.w, size.h, &change, boxes);
            if (change.empty()) { EXPECT_TRUE(boxes.empty()); }
            for (const Box& t : boxes)
                scaler.draw(t, kept.data() + static_cast<std::size_t>(t.y0) * pitch + t.x0, pitch);
            // A second scaler that has never seen the old picture, so nothing kept from it can
            // reach the wanted result.
            fresh.scale(b, size.w, size.h, want.data(), pitch);
            EXPECT_TRUE(kept == want) << size.w << "x" << size.h << " after " << change.size() << " boxes";
        }
    }
}

}  // namespace
}  // namespace zk
