/*
 * Holds one line of text with the time it ends, and paints it as a darkened band at the top of the
 * viewport. The caller supplies the time. box, draw and draw_layer all take their geometry from
 * layout, so for the same sizes they agree on the pixels covered.
 */
#include "host/common/notice.h"

#include <algorithm>

#include "host/common/keys.h"
#include "screen/fonts.h"

namespace zk {

// Text without one drawable character leaves glyphs_ empty and is never visible, so repeating it
// counts as a change each time.
bool OnScreenNotice::show(const std::string& text, double now, double seconds) {
    const bool change = !visible(now) || text != text_;
    if (change) {
        text_ = text;
        glyphs_.clear();
        for (const std::string& code : key_codes_for_text(text))
            if (code.size() == 1 && static_cast<unsigned char>(code[0]) >= 0x20) glyphs_ += code;
    }
    // A repeat can only move the end later: with until_ at 5.0, a repeat at 4.0 for 0.5 seconds
    // leaves 5.0. New text forgets the old end and may go sooner.
    until_ = std::max(change ? -1.0 : until_, now + seconds);
    return change;
}

OnScreenNotice::Layout OnScreenNotice::layout(int out_w, int out_h, const Box& viewport) const {
    Layout l;
    // Within the output, whatever the viewport says.
    const Box v{std::max(viewport.x0, 0), std::max(viewport.y0, 0), std::min(viewport.x1, out_w),
                std::min(viewport.y1, out_h)};
    const int vw = v.x1 - v.x0, vh = v.y1 - v.y0;
    // The layout returned here has scale 0, but its band is empty too, so paint never divides by
    // it.
    if (glyphs_.empty() || vw < 16 || vh < 16) return l;
    // A pixel of the game's 320 x 200 picture, in whole output pixels; smaller until the line
    // and a character's margin on each side fit across.
    const int n = static_cast<int>(glyphs_.size());
    // In a 640 x 400 viewport the scale starts at 2; 50 characters would need 52 * 16 = 832
    // pixels, so it drops to 1.
    int s = std::max(1, vh / 200);
    while (s > 1 && (n + 2) * 8 * s > vw) --s;
    l.scale = s;
    // At scale 1 a line can still be too long and loses its end: 320 pixels hold 40 - 2 = 38
    // characters.
    l.shown = static_cast<std::size_t>(std::clamp(vw / (8 * s) - 2, 0, n));
    const int band_h = std::min(16 * s, vh);  // the line and half a line above and below it
    l.band = {v.x0, v.y0, v.x1, v.y0 + band_h};
    l.text_x = v.x0 + (vw - static_cast<int>(l.shown) * 8 * s) / 2;
    l.text_y = v.y0 + (band_h - 8 * s) / 2;
    return l;
}

template <class Put>
void OnScreenNotice::paint(const Layout& l, Put put) const {
    const int s = l.scale;
    for (int y = l.band.y0; y < l.band.y1; ++y) {
        // Division rounds towards zero, so at a scale over 1 the row just above the text also
        // gives 0; in_line therefore tests y itself.
        const int fy = (y - l.text_y) / s;  // the font's row, when inside the line
        const bool in_line = y >= l.text_y && fy < 8;
        for (int x = l.band.x0; x < l.band.x1; ++x) {
            bool ink = false;
            if (in_line && x >= l.text_x) {
                const int cx = (x - l.text_x) / (8 * s);
                if (cx < static_cast<int>(l.shown)) {
                    const auto ch = static_cast<unsigned char>(glyphs_[static_cast<std::size_t>(cx)]);
                    const int fx = ((x - l.text_x) / s) % 8;
                    ink = (kFont8x8[ch][fy] & (0x80 >> fx)) != 0;
                }
            }
            put(x, y, ink);
        }
    }
}

Box OnScreenNotice::box(int out_w, int out_h, const Box& viewport, double now) const {
    if (!visible(now)) return {};
    return layout(out_w, out_h, viewport).band;
}

Box OnScreenNotice::draw(std::uint32_t* pixels, int out_w, int out_h, int pitch, const Box& viewport,
                         double now) const {
    if (!visible(now)) return {};
    const Layout l = layout(out_w, out_h, viewport);
    paint(l, [&](int x, int y, bool ink) {
        std::uint32_t& p =
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x)];
        if (ink) {
            p = 0xFFFFFFFFu;
            return;
        }
        // keep is 80, so a full channel becomes 255 * 80 >> 8 = 79. The alpha byte stays as it
        // was.
        const std::uint32_t keep = 256 - kShade;
        const std::uint32_t r = ((p >> 16) & 0xFF) * keep >> 8, g = ((p >> 8) & 0xFF) * keep >> 8,
                            b = (p & 0xFF) * keep >> 8;
        p = (p & 0xFF000000u) | r << 16 | g << 8 | b;
    });
    return l.band;
}

void OnScreenNotice::draw_layer(std::uint32_t* layer, int pitch, int out_w, int out_h, const Box& viewport,
                                double now) const {
    if (!visible(now)) return;
    const Layout l = layout(out_w, out_h, viewport);
    paint(l, [&](int x, int y, bool ink) {
        layer[static_cast<std::size_t>(y - l.band.y0) * static_cast<std::size_t>(pitch) +
              static_cast<std::size_t>(x - l.band.x0)] = ink ? 0xFFFFFFFFu : kShade << 24;
    });
}

}  // namespace zk
