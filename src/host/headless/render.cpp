/*
 * Turns a Screen into RGB bytes, three a pixel, row by row from the top left. In graphics each
 * pixel's index goes through the screen's palette; in text each cell is drawn from its character,
 * attribute and font glyph, with the fixed colours of kTextColours. The screen is only read, and
 * the result owns its pixels.
 */
#include "host/headless/render.h"

#include "screen/fonts.h"

namespace zk {

const std::array<std::array<std::uint8_t, 3>, 16> kTextColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

RenderedScreen render_screen(const Screen& s, bool blink_on) {
    RenderedScreen out;
    if (s.graphics()) {
        out.width = Screen::kWidth, out.height = Screen::kHeight;
        out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
        const Palette& pal = s.palette();
        const std::uint8_t* px = s.pixels();
        for (int i = 0; i < out.width * out.height; ++i) {
            const Rgb6 c = pal[px[i]];
            // Widening rounds to nearest: 63 gives 255 and 32 gives 130.
            out.rgb[i * 3] = expand6(c.r), out.rgb[i * 3 + 1] = expand6(c.g), out.rgb[i * 3 + 2] = expand6(c.b);
        }
        return out;
    }
    out.width = 640, out.height = 400;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    const int cols = s.text_width();
    const int cell_w = 640 / cols;  // 40 columns show each glyph column twice
    for (int row = 1; row <= Screen::kTextRows; ++row) {
        for (int col = 1; col <= cols; ++col) {
            const std::uint8_t ch = s.text_char(row, col), attr = s.text_attr(row, col);
            const auto& fg = kTextColours[attr & 15];
            const auto& bg = kTextColours[(attr >> 4) & 7];
            // Bit 7 means blinking, not a bright background: attribute 0x9E is colour 14 on colour
            // 1, and in the hidden phase the whole cell takes the background.
            const bool visible = !(attr & 128) || blink_on;
            for (int y = 0; y < 16; ++y) {
                const std::uint8_t bits = kFont8x16[ch][y];
                for (int x = 0; x < cell_w; ++x) {
                    // The top bit is the leftmost pixel. In a 16-wide cell, x = 5 gives gx = 2 and
                    // mask 0x20.
                    const int gx = x * 8 / cell_w;
                    const bool on = visible && (bits & (0x80 >> gx));
                    const auto& c = on ? fg : bg;
                    // Row 2, column 3 at 80 columns starts at (16 * 640 + 16) * 3 = 30768.
                    const std::size_t o =
                        ((static_cast<std::size_t>(row - 1) * 16 + y) * 640 + (col - 1) * cell_w + x) * 3;
                    out.rgb[o] = c[0], out.rgb[o + 1] = c[1], out.rgb[o + 2] = c[2];
                }
            }
        }
    }
    return out;
}

}  // namespace zk
