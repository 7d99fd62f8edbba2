#pragma once
#include <cstdint>
#include <utility>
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
    std::uint64_t screen = 0;  // its identity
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

// A box of a picture: columns [x0, x1) of rows [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Box&) const = default;
};

// Keeps the picture of a screen up to date, turning into pixels only what changed since the last
// update: the rows the screen drew on (and of those only the ones that look different), the
// cells whose blink phase showed, the cursor's old and new place; everything after a mode,
// palette or text width change, or for another screen. The picture is always the one
// render_picture would draw.
class PictureRenderer {
public:
    void update(const Screen& s, Phases phases);
    const Picture& picture() const { return picture_; }
    // Where the last update changed the picture: boxes over distinct rows, top to bottom. Outside
    // them the picture is as it was.
    const std::vector<Box>& changed() const { return changed_; }
    bool has_blinking() const { return has_blinking_; }
    void invalidate() { valid_ = false; }  // the next update draws everything

    // Where the cursor shows: its screen row, and the picture's pixels it covers.
    struct Cursor {
        bool shown = false;
        int screen_row = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        std::uint32_t colour = 0;
        bool operator==(const Cursor&) const = default;
    };

private:
    Picture picture_;
    std::vector<Box> changed_;
    std::vector<int> left_, right_;  // per screen row, the columns to show again: [left, right)
    std::vector<char> row_blinks_;   // text rows holding a blinking cell
    // Graphics: the pixels the picture shows. A row drawn on may look as it did (a sprite put
    // twice with exclusive or, a box redrawn in its colour); of one that changed, only the
    // columns from the first to the last changed pixel count.
    std::vector<std::uint8_t> shown_;
    std::uint32_t lut_[256] = {};  // the palette of the last full update
    std::uint64_t identity_ = 0, mark_ = 0;
    bool valid_ = false, blink_on_ = true, has_blinking_ = false;
    Cursor cursor_;
};

// Scales a picture to any size keeping its pixels sharp: a blow-up by whole numbers (nearest
// pixels) to at least the target size, then a linear filter down the last fraction, so that
// only the seams between pixels are blended. The same look as the two-step GPU path.
class SharpScaler {
public:
    // Writes dw x dh pixels to out, `pitch` pixels apart from row to row.
    void scale(const Picture& src, int dw, int dh, std::uint32_t* out, int pitch);

    // The same in steps, for a target that keeps its pixels: once the picture changed in the
    // boxes `changed` (everywhere when null), `boxes` are what of the dw x dh target to draw again
    // (all of it when a size changed). draw() then writes one, `out` pointing at its top left.
    void prepare(const Picture& src, int dw, int dh, const std::vector<Box>* changed, std::vector<Box>& boxes);
    void draw(const Box& box, std::uint32_t* out, int pitch) const;

private:
    struct Tap {
        int a, b;         // source indices
        std::uint32_t w;  // weight of b, 0..256
    };
    static void map_axis(int source, int target, std::vector<Tap>& taps);
    // The target indices [first, last) from the first to the last tap that reads any of source
    // indices [from, to).
    static std::pair<int, int> reach(const std::vector<Tap>& taps, int from, int to);
    void filter_part(const std::uint32_t* row, std::uint32_t* out, int x0, int x1) const;

    int sw_ = 0, sh_ = 0, dw_ = 0, dh_ = 0;
    std::vector<int> nearest_;  // per target column, the source column it copies (seams aside)
    std::vector<int> seams_;    // the target columns that blend two source columns, in order
    std::vector<Tap> cols_, rows_;
    std::vector<std::uint32_t> cache_;  // every source row filtered across
};

}  // namespace zk
