#pragma once
#include <cstdint>
#include <vector>

#include "screen/screen.h"

namespace zk {

// 6-bit palette component to 8-bit, rounded: v * 255 / 63.
constexpr std::uint8_t expand_component(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

// The 16 colours of the colour text mode as 0xAARRGGBB.
extern const std::uint32_t kTextModeColours[16];

// What the monitor shows besides the stored screen: the blink phase of blinking characters and of
// the line-entry cursor.
struct Phases {
    bool blink_on = true;   // blinking characters visible
    bool cursor_on = true;  // cursor visible (when the screen shows one)
};

// A whole picture in 0xAARRGGBB, 320 x 200 in graphics mode, 640 x 400 in text mode.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
};

// What changes the picture: two screens with equal keys look the same.
struct PictureKey {
    int mode = -1;
    std::uint64_t version = 0;
    bool blink_on = true, cursor_on = true, show_cursor = false;
    int row = 0, col = 0, colour = 0;
    bool operator==(const PictureKey&) const = default;
};

// The key of a screen under the given phases. Phases the screen does not depend on (no blinking
// cell, no cursor) are left out, so that they do not force a redraw.
PictureKey picture_key(const Screen& s, Phases phases, bool has_blinking);

// Draws the screen as the monitor shows it. Returns whether any cell blinks (text mode).
bool render_picture(const Screen& s, Phases phases, Picture& out);

// Scales a picture to any size keeping its pixels sharp: a blow-up by whole numbers (nearest
// pixels) to at least the target size, then a linear filter down the last fraction, so that
// only the seams between pixels are blended. The same look as the two-step GPU path.
class SharpScaler {
public:
    // Writes dw x dh pixels to out, `pitch` pixels apart from row to row.
    void scale(const Picture& src, int dw, int dh, std::uint32_t* out, int pitch);

private:
    struct Tap {
        int a, b;         // source indices
        std::uint32_t w;  // weight of b, 0..256
    };
    // A row is filtered in runs: `count` copies of one source pixel, or one blend of two.
    struct Run {
        int a, b, count;
        std::uint32_t w;
    };
    static void map_axis(int source, int target, std::vector<Tap>& taps);
    void filter_row(const std::uint32_t* row, std::uint32_t* out) const;
    const std::uint32_t* filtered(const Picture& src, int row);

    int sw_ = 0, sh_ = 0, dw_ = 0, dh_ = 0;
    std::vector<Run> runs_;
    std::vector<Tap> rows_;
    std::vector<std::uint32_t> cache_;  // source rows filtered across, for one picture
    std::vector<char> cached_;
};

}  // namespace zk
