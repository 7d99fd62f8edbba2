#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/notice.h"

namespace zk {
namespace {

// What a host does over time: each step shows a text (or none) at a time and looks at another.
TEST(OnScreenNotice, AppearsExtendsOnTheSameTextIsReplacedAndGoes) {
    const struct Step {
        double at;
        const char* show;  // null: nothing new is shown
        bool change;       // what show() says (the terminal line is told only then)
        double look;       // then, at this time,
        const char* text;  // the text showing ("" none)
        double next;       // and when it next changes (inf: nothing showing)
    } steps[] = {
        {0.0, nullptr, false, 0.0, "", INFINITY},           // nothing at first
        {1.0, "volume 90", true, 1.0, "volume 90", 2.5},    // appears for 1.5 s
        {1.1, "volume 90", false, 1.2, "volume 90", 2.6},   // a held key: only longer
        {1.2, "volume 90", false, 2.65, "volume 90", 2.7},  // still there past its first end
        {2.0, "muted", true, 3.4, "muted", 3.5},            // a new text replaces it
        {0.0, nullptr, false, 3.5, "", INFINITY},           // gone at its time
        {4.0, "muted", true, 4.0, "muted", 5.5},            // the same text later is news again
        {4.5, "paused", true, 4.5, "paused", 6.0},
        {4.6, "\xE2\x82\xAC", true, 4.6, "", INFINITY},  // nothing it can draw: nothing shows
    };
    OnScreenNotice n;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("at ") + std::to_string(s.look) + (s.show ? std::string(" after ") + s.show : ""));
        if (s.show) { EXPECT_EQ(n.show(s.show, s.at), s.change); }
        EXPECT_EQ(n.visible(s.look) ? n.text() : "", std::string(s.text));
        EXPECT_DOUBLE_EQ(n.next_change(s.look), s.next);
        EXPECT_EQ(n.box(960, 720, {0, 0, 960, 720}, s.look) == Box{}, *s.text == 0);
    }
}

// Drawn over an output filled with a pattern, at several output sizes and letterboxes: inside
// the band the picture is darkened or white text, outside it nothing changes; the lettering is
// at the size of the game's own and fits.
TEST(OnScreenNotice, DrawsOnlyInsideItsBandLegiblyAtEverySize) {
    const struct Case {
        int w, h;
        Box viewport;
        const char* text;
        int scale;  // font pixels to output pixels expected
    } cases[] = {
        {960, 720, {0, 0, 960, 720}, "volume 100", 3},
        {1920, 1080, {240, 0, 1680, 1080}, "screenshot saved", 5},  // pillarboxed
        {800, 1200, {0, 300, 800, 900}, "paused", 3},               // letterboxed, a phone upright
        {320, 240, {0, 0, 320, 240}, "screenshot refused: still writing", 1},
        {3840, 2160, {480, 0, 3360, 2160}, "muted", 10},
    };
    OnScreenNotice n;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
        n.show(c.text, 10.0);
        const int pitch = c.w + 7;  // rows with a gap after them, which must stay as they are
        std::vector<std::uint32_t> px(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(c.h));
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u);
        const std::vector<std::uint32_t> before = px;
        const Box b = n.draw(px.data(), c.w, c.h, pitch, c.viewport, 10.5);
        EXPECT_EQ(b, n.box(c.w, c.h, c.viewport, 10.5));
        ASSERT_FALSE(b == Box{});
        // Across the top of the viewport, inside it.
        EXPECT_EQ(b.x0, c.viewport.x0);
        EXPECT_EQ(b.x1, c.viewport.x1);
        EXPECT_EQ(b.y0, c.viewport.y0);
        EXPECT_EQ(b.y1 - b.y0, 16 * c.scale);
        int outside = 0, white = 0, darker = 0, white_rows_lo = c.h, white_rows_hi = -1, white_x_hi = -1;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < pitch; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * pitch + x);
                const bool in = x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
                if (!in) {
                    outside += px[i] != before[i];
                    continue;
                }
                if (px[i] == 0xFFFFFFFFu) {
                    ++white;
                    white_rows_lo = std::min(white_rows_lo, y), white_rows_hi = std::max(white_rows_hi, y);
                    white_x_hi = std::max(white_x_hi, x);
                    continue;
                }
                const auto chan = [](std::uint32_t p, int k) { return (p >> (8 * k)) & 0xFF; };
                bool dark = (px[i] >> 24) == 0xFF;
                for (int k = 0; k < 3; ++k) dark = dark && chan(px[i], k) <= chan(before[i], k) * 80 / 256 + 1;
                darker += dark;
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(white, 0);
        EXPECT_EQ(white + darker, (b.x1 - b.x0) * (b.y1 - b.y0)) << "every band pixel is text or darkened";
        // The line's height is 8 font rows at the expected scale, at most (descenders are blank).
        EXPECT_LE(white_rows_hi - white_rows_lo + 1, 8 * c.scale);
        EXPECT_GE(white_rows_hi - white_rows_lo + 1, 6 * c.scale);
        EXPECT_LT(white_x_hi, b.x1);
    }
}

// Gone, it draws nothing; and the layer a GPU blends over the picture is the band's pixels alone,
// the same text, the band's shade as its alpha.
TEST(OnScreenNotice, TheLayerHoldsTheSameBand) {
    OnScreenNotice n;
    std::vector<std::uint32_t> px(640 * 480, 0xFF336699u);
    EXPECT_EQ(n.draw(px.data(), 640, 480, 640, {0, 0, 640, 480}, 0), Box{});
    EXPECT_EQ(px, std::vector<std::uint32_t>(640 * 480, 0xFF336699u));

    n.show("volume 50", 0);
    const Box vp{80, 0, 560, 480};
    const Box b = n.box(640, 480, vp, 1);
    const int bw = b.x1 - b.x0, bh = b.y1 - b.y0;
    std::vector<std::uint32_t> layer(static_cast<std::size_t>(bw * bh), 0x12345678u);
    n.draw_layer(layer.data(), bw, 640, 480, vp, 1);
    n.draw(px.data(), 640, 480, 640, vp, 1);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const std::uint32_t l = layer[static_cast<std::size_t>(y * bw + x)];
            const std::uint32_t o = px[static_cast<std::size_t>((b.y0 + y) * 640 + b.x0 + x)];
            ASSERT_TRUE(l == 0xFFFFFFFFu || l == OnScreenNotice::kShade << 24) << x << "," << y;
            ASSERT_EQ(l == 0xFFFFFFFFu, o == 0xFFFFFFFFu) << x << "," << y;
        }
    EXPECT_EQ(n.draw(px.data(), 640, 480, 640, vp, 1.5), Box{});  // gone at its time
}

}  // namespace
}  // namespace zk
