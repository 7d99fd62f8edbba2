#include <gtest/gtest.h>

#include "host/common/picture.h"
#include "screen/fonts.h"

namespace zk {
namespace {

std::uint32_t at(const Picture& p, int x, int y) { return p.argb[static_cast<std::size_t>(y) * p.width + x]; }

TEST(Picture, GraphicsGoThroughThePaletteExpandedToEightBits) {
    const struct {
        std::uint8_t v;
        std::uint8_t want;
    } components[] = {{0, 0}, {1, 4}, {20, 81}, {21, 85}, {42, 170}, {62, 251}, {63, 255}};
    for (const auto& c : components) EXPECT_EQ(expand_component(c.v), c.want) << int(c.v);

    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    s.set_palette_entry(0, 20);  // red 20
    s.set_palette_entry(7, 65536 * 63 + 21 * 256);
    s.set_pixel_unmetered(319, 199, 7);
    Picture p;
    EXPECT_FALSE(render_picture(s, {}, p));
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    EXPECT_EQ(at(p, 0, 0), 0xFF510000u);
    EXPECT_EQ(at(p, 319, 199), 0xFF0055FFu);
}

TEST(Picture, TextModeCellsWithTheirColoursAndBlink) {
    Screen s;
    s.set_screen_mode(Screen::kTextMode);
    s.set_text_width(80);
    s.set_text_colour(14, 1);
    s.clear_screen();
    s.locate(1, 1);
    s.print_text("\xDB", false);  // a full block: every pixel of the cell is foreground
    s.set_text_colour(14 + 16, 1);
    s.print_text("\xDB", false);  // the same, blinking
    Picture on, off;
    EXPECT_TRUE(render_picture(s, {true, true}, on));
    render_picture(s, {false, true}, off);
    ASSERT_EQ(on.width, 640);
    ASSERT_EQ(on.height, 400);
    const std::uint32_t yellow = kTextModeColours[14], blue = kTextModeColours[1];
    EXPECT_EQ(yellow, 0xFFFFFF55u);
    EXPECT_EQ(at(on, 3, 8), yellow);
    EXPECT_EQ(at(off, 3, 8), yellow);  // not blinking
    EXPECT_EQ(at(on, 11, 8), yellow);
    EXPECT_EQ(at(off, 11, 8), blue);  // blinking, in its dark phase: background only
    EXPECT_EQ(at(on, 20, 8), blue);
    EXPECT_EQ(at(on, 639, 399), blue);
}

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
            const bool on = (kFont8x16['A'][y] & (0x80 >> x)) != 0;
            const std::uint32_t want = on ? white : black;
            EXPECT_EQ(at(p, 32 + 2 * x, 16 + y), want);
            EXPECT_EQ(at(p, 33 + 2 * x, 16 + y), want);
        }
    }
}

TEST(Picture, CursorBlinksAtTheTextPosition) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    s.set_text_colour(56);
    s.locate(20, 16);
    s.show_cursor = true;
    Picture on, off;
    render_picture(s, {true, true}, on);
    render_picture(s, {true, false}, off);
    const std::uint32_t ink = at(on, 8 * 15, 8 * 20 - 1);
    EXPECT_NE(ink, at(off, 8 * 15, 8 * 20 - 1));
    EXPECT_EQ(at(on, 8 * 15 + 7, 8 * 20 - 1), ink);
    EXPECT_EQ(at(on, 8 * 15, 8 * 20 - 2), at(off, 8 * 15, 8 * 20 - 2));  // only the underline

    // A pending wrap keeps the cursor in the last column.
    s.locate(5, 40);
    s.print_text("x", false);
    render_picture(s, {true, true}, on);
    EXPECT_EQ(at(on, 8 * 39, 8 * 5 - 1), ink);
}

TEST(Picture, KeyIgnoresPhasesTheScreenDoesNotShow) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    EXPECT_EQ(picture_key(s, {true, true}, false), picture_key(s, {false, false}, false));
    s.show_cursor = true;
    EXPECT_NE(picture_key(s, {true, true}, false), picture_key(s, {true, false}, false));
    s.set_screen_mode(Screen::kTextMode);
    EXPECT_EQ(picture_key(s, {true, true}, false), picture_key(s, {false, true}, false));
    EXPECT_NE(picture_key(s, {true, true}, true), picture_key(s, {false, true}, true));
    const PictureKey before = picture_key(s, {}, false);
    s.print_text("x", false);
    EXPECT_NE(picture_key(s, {}, false), before);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// Stripes of black and white source pixels, across and down, scaled: where the scaler does not
// blend it must show the source pixel under the target pixel's centre, and it may blend only one
// target column (or row) at each seam between source pixels.
TEST(SharpScaler, KeepsPixelsSharpAtAnySize) {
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
                    const int source = (2 * i + 1) * sn / (2 * n);
                    EXPECT_EQ(grey == 255, source % 2 == 1) << where << " at " << i;
                } else {
                    ++blended;
                }
            }
            EXPECT_LE(blended, sn - 1) << where;
            if (n % sn == 0) { EXPECT_EQ(blended, 0) << where << ": whole multiples are pure nearest"; }
        }
    }
}

}  // namespace
}  // namespace zk
