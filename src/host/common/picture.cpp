/*
 * Turns a Screen into 32-bit pixels and scales them to the output. render_picture draws
 * everything, while PictureRenderer::update redraws only what differs from its last call and lists
 * the boxes it touched; both use the same row and cursor helpers, which keeps their pictures
 * alike. SharpScaler::prepare takes those boxes, filters the changed source rows across into a
 * cache and answers with the target boxes to draw again. draw then blends down the columns from
 * that cache, so it must follow a prepare for the current picture.
 */
#include "host/common/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "screen/fonts.h"

namespace zk {
namespace {

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

constexpr int kCellHeight = 16;  // text mode: the 8 x 16 font
constexpr int kTextWidthPixels = 640;
constexpr int kTextHeightPixels = 400;
// The VGA's default cursor covers scan lines 13 and 14 of a 16-line cell.
constexpr int kCursorTop = 13, kCursorBottom = 14;

// The cursor's cell: a pending wrap still shows the cursor at the last column.
int cursor_col(const Screen& s) { return std::clamp(s.text_col(), 1, s.text_width()); }

int text_cols(const Screen& s) { return std::clamp(s.text_width(), 1, Screen::kMaxTextCols); }

// Resizing does not clear old pixels, so a caller has to draw every row after a change of size.
void size_for(const Screen& s, Picture& out) {
    out.width = s.graphics() ? Screen::kWidth : kTextWidthPixels;
    out.height = s.graphics() ? Screen::kHeight : kTextHeightPixels;
    out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
}

void palette_lut(const Palette& pal, std::uint32_t* lut) {
    for (int i = 0; i < 256; ++i)
        lut[i] = rgb(expand_component(pal[i].r), expand_component(pal[i].g), expand_component(pal[i].b));
}

// Graphics pixels [x0, x1) of row y through the palette.
void graphics_row(const Screen& s, const std::uint32_t* lut, int y, int x0, int x1, Picture& out) {
    // One offset serves both buffers, because a graphics picture is exactly as wide as the screen.
    const std::size_t row = static_cast<std::size_t>(y) * Screen::kWidth;
    const std::uint8_t* px = s.pixels() + row;
    std::uint32_t* argb = out.argb.data() + row;
    for (int x = x0; x < x1; ++x) argb[x] = lut[px[x]];
}

// One row of text cells (1-based). Returns whether any of its cells blinks.
bool text_row(const Screen& s, Phases phases, int row, Picture& out) {
    const int cols = text_cols(s);
    const int cell_w = kTextWidthPixels / cols;  // 40 columns show each glyph column twice
    bool any_blinking = false;
    for (int col = 1; col <= cols; ++col) {
        const std::uint8_t ch = s.text_char(row, col), attr = s.text_attr(row, col);
        const std::uint32_t fg = kTextModeColours[attr & 15];
        // Bits 4 to 6 are the background and bit 7 is the blink: attribute 0x9F is colour 15 on
        // colour 1, blinking.
        const std::uint32_t bg = kTextModeColours[(attr >> 4) & 7];
        const bool blinking = (attr & 0x80) != 0;
        any_blinking = any_blinking || blinking;
        const bool visible = !blinking || phases.blink_on;
        std::uint32_t* cell = out.argb.data() + static_cast<std::size_t>(row - 1) * kCellHeight * out.width +
                              static_cast<std::size_t>(col - 1) * cell_w;
        for (int y = 0; y < kCellHeight; ++y) {
            // A blinking cell in its off phase is drawn as plain background.
            const std::uint8_t bits = visible ? kFont8x16[ch][y] : 0;
            std::uint32_t* line = cell + static_cast<std::size_t>(y) * out.width;
            // With 40 columns cell_w is 16, so x of 0 and 1 both read the leftmost font bit, and 2
            // and 3 the next.
            for (int x = 0; x < cell_w; ++x) line[x] = (bits & (0x80 >> (x * 8 / cell_w))) ? fg : bg;
        }
    }
    return any_blinking;
}

// Graphics mode: an underline over the bottom row of the 8 x 8 cell, in the colour being typed.
// Text mode: scan lines 13 and 14 of the cell, in the cell's colour.
PictureRenderer::Cursor cursor_at(const Screen& s, Phases phases, const std::uint32_t* lut) {
    PictureRenderer::Cursor c;
    // A hidden cursor is returned with all fields at their defaults, so two hidden cursors compare
    // equal and update sees no change, wherever the text position went.
    if (!s.show_cursor || !phases.cursor_on) return c;
    c.shown = true;
    const int row = s.text_row();
    if (s.graphics()) {
        // Text rows count from 1 and pixel rows from 0, so text row 3 has its underline on pixel
        // row 23. In graphics mode screen_row is that pixel row; in text mode it is the text row.
        c.screen_row = c.y0 = c.y1 = 8 * row - 1;
        c.x0 = 8 * (cursor_col(s) - 1), c.x1 = c.x0 + 8;
        c.colour = lut[s.text_colour() & 255];
    } else {
        const int col = std::min(cursor_col(s), text_cols(s)), cell_w = kTextWidthPixels / text_cols(s);
        c.screen_row = row;
        c.y0 = (row - 1) * kCellHeight + kCursorTop, c.y1 = (row - 1) * kCellHeight + kCursorBottom;
        c.x0 = (col - 1) * cell_w, c.x1 = c.x0 + cell_w;
        c.colour = kTextModeColours[s.text_attr(row, col) & 15];
    }
    return c;
}

// The columns [first, last) from the first to the last where two rows of n bytes differ; empty
// when they are equal. Compared eight bytes at a time: rows a sprite crossed mostly differ in a
// short stretch.
std::pair<int, int> differing_span(const std::uint8_t* a, const std::uint8_t* b, int n) {
    // The copies through memcpy allow a load from an address that is not a multiple of eight.
    auto word_equal = [&](int x) {
        std::uint64_t u, v;
        std::memcpy(&u, a + x, 8);
        std::memcpy(&v, b + x, 8);
        return u == v;
    };
    int x0 = 0;
    while (x0 + 8 <= n && word_equal(x0)) x0 += 8;
    while (x0 < n && a[x0] == b[x0]) ++x0;
    if (x0 == n) return {n, n};
    // Byte x0 is known to differ, so the last loop needs no bound of its own: it stops there at
    // the latest.
    int x1 = n;
    while (x1 - 8 >= x0 && word_equal(x1 - 8)) x1 -= 8;
    while (a[x1 - 1] == b[x1 - 1]) --x1;
    return {x0, x1};
}

// Here y1 is the last row covered, unlike in a Box, where it is the row after.
void draw_cursor(const PictureRenderer::Cursor& c, Picture& out) {
    for (int y = c.y0; y <= c.y1; ++y) {
        std::uint32_t* line = out.argb.data() + static_cast<std::size_t>(y) * out.width;
        std::fill(line + c.x0, line + c.x1, c.colour);
    }
}

}  // namespace

const std::uint32_t kTextModeColours[16] = {
    rgb(0, 0, 0),     rgb(0, 0, 170),     rgb(0, 170, 0),    rgb(0, 170, 170),   rgb(170, 0, 0),   rgb(170, 0, 170),
    rgb(170, 85, 0),  rgb(170, 170, 170), rgb(85, 85, 85),   rgb(85, 85, 255),   rgb(85, 255, 85), rgb(85, 255, 255),
    rgb(255, 85, 85), rgb(255, 85, 255),  rgb(255, 255, 85), rgb(255, 255, 255),
};

// A phase that cannot show keeps a fixed value. Without a blinking cell, for example, blink_on is
// true in both phases, so the keys of both are equal. The cursor's place and colour count only
// while the screen shows a cursor.
PictureKey picture_key(const Screen& s, Phases phases, bool has_blinking) {
    PictureKey k;
    k.screen = s.identity();
    k.mode = s.screen_mode();
    k.version = s.version();
    k.show_cursor = s.show_cursor;
    k.blink_on = has_blinking && !s.graphics() ? phases.blink_on : true;
    if (s.show_cursor) {
        k.cursor_on = phases.cursor_on;
        k.row = s.text_row();
        k.col = cursor_col(s);
        k.colour = s.text_colour();
    }
    return k;
}

namespace {

// Red and blue share one multiplication. The weights add up to 256, so a channel's sum is at most
// 255 * 256 = 65280, which fits in 16 bits and never carries into the next channel. From 0 to 255
// with w = 64 the result is 16320 >> 8 = 63.
std::uint32_t blend(std::uint32_t x, std::uint32_t y, std::uint32_t w) {
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((x & 0xFF00FF) * iw + (y & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const std::uint32_t g = (((x & 0x00FF00) * iw + (y & 0x00FF00) * w) >> 8) & 0x00FF00;
    return 0xFF000000u | rb | g;
}

// Two rows blended with one weight, four pixels at a time: their sixteen channels weighed in
// 16-bit lanes of one vector (the compiler's vector types: SSE2, NEON or scalar code, as the
// target has). A channel is (x * (256 - w) + y * w) >> 8, as blend() computes it.
void blend_rows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t w, std::uint32_t* out, int n) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Lanes = std::uint16_t __attribute__((vector_size(32)));
    // A 16-bit lane holds the largest weighted sum, 65280. Alpha is weighed like the other
    // channels here, and two opaque pixels stay opaque: 255 * 256 >> 8 = 255.
    const auto wb = static_cast<std::uint16_t>(w), wa = static_cast<std::uint16_t>(256 - w);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        Bytes a, b;
        std::memcpy(&a, upper + x, 16);
        std::memcpy(&b, lower + x, 16);
        const Lanes sum = __builtin_convertvector(a, Lanes) * wa + __builtin_convertvector(b, Lanes) * wb;
        const Bytes v = __builtin_convertvector(sum >> 8, Bytes);
        std::memcpy(out + x, &v, 16);
    }
    // The last one to three pixels, when n is not a multiple of four.
    for (; x < n; ++x) out[x] = blend(upper[x], lower[x], w);
}

}  // namespace

// From 320 to 800 the blow-up k is 3. Target pixel 2 has its centre at 2.5 * 320 / 800 * 3 - 0.5 =
// 2.5, between blown-up pixels 2 and 3, which belong to source pixels 0 and 1, so its tap is {0,
// 1, 128}. Pixels 0 and 1 fall wholly inside source pixel 0 and get weight 0.
void SharpScaler::map_axis(int source, int target, std::vector<Tap>& taps) {
    taps.resize(static_cast<std::size_t>(target));
    const int k = std::max(1, (target + source - 1) / source);  // the whole-number blow-up
    for (int i = 0; i < target; ++i) {
        // The centre of target pixel i in blown-up pixels, and the two of them the filter reads.
        const double t = (i + 0.5) * source / target * k - 0.5;
        const double j = std::floor(t);
        const int a = std::clamp(static_cast<int>(j) / k, 0, source - 1);
        const int b = std::clamp(static_cast<int>(j + 1) / k, 0, source - 1);
        // Rounding can give a full 256 when the fraction is just under 1; the tap then reads b
        // alone, and the code that uses taps has to treat 256 as a plain copy too.
        std::uint32_t w = a == b ? 0 : static_cast<std::uint32_t>(std::lround((t - j) * 256));
        if (j < 0) w = 0;
        taps[static_cast<std::size_t>(i)] = {a, b, w};
    }
}

void SharpScaler::filter_part(const std::uint32_t* row, std::uint32_t* out, int x0, int x1) const {
    // Every column as the source pixel under it (no branch: the compiler keeps it tight), then
    // the few seams that blend two.
    const int* from = nearest_.data();
    for (int x = x0; x < x1; ++x) out[x] = row[from[x]];
    // The search relies on seams_ being in ascending order, as prepare fills it. Only seams inside
    // [x0, x1) are blended, so the rest of the output row is left alone.
    for (auto c = std::lower_bound(seams_.begin(), seams_.end(), x0); c != seams_.end() && *c < x1; ++c) {
        const Tap& t = cols_[static_cast<std::size_t>(*c)];
        out[*c] = blend(row[t.a], row[t.b], t.w);
    }
}

// With the 320 to 800 taps, source column 1 is read by target columns 2 to 4, so reach(taps, 1, 2)
// gives [2, 5). When the target is much smaller than the source, some source pixels are read by no
// tap, and the range comes back empty.
std::pair<int, int> SharpScaler::reach(const std::vector<Tap>& taps, int from, int to) {
    // A weight of 256 ignores a, and a weight of 0 ignores b, so an index alone does not prove
    // that the tap reads that pixel.
    auto reads = [&](const Tap& t) {
        return (t.w != 256 && t.a >= from && t.a < to) || (t.w != 0 && t.b >= from && t.b < to);
    };
    // From the first that reads it to the last: taps read ever further on, so none before the
    // first whose b reaches `from` reads any, nor any from the first whose a reaches `to`.
    auto first = static_cast<int>(
        std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.b < from; }) - taps.begin());
    auto last = static_cast<int>(
        std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.a < to; }) - taps.begin());
    while (first < last && !reads(taps[static_cast<std::size_t>(first)])) ++first;
    while (last > first && !reads(taps[static_cast<std::size_t>(last - 1)])) --last;
    return {first, last};
}

void SharpScaler::prepare(const Picture& src, int dw, int dh, const std::vector<Box>* changed,
                          std::vector<Box>& boxes) {
    boxes.clear();
    // With an empty picture or target, boxes stays empty and the caller draws nothing.
    if (src.width <= 0 || src.height <= 0 || dw <= 0 || dh <= 0) return;
    // The taps, the seams and the cache's row length all depend on the four sizes, so they are
    // rebuilt together.
    if (src.width != sw_ || src.height != sh_ || dw != dw_ || dh != dh_) {
        sw_ = src.width, sh_ = src.height, dw_ = dw, dh_ = dh;
        map_axis(sw_, dw_, cols_);
        nearest_.clear();
        seams_.clear();
        for (int x = 0; const Tap& c : cols_) {
            // A tap of weight 256 counts as a copy of b and not as a seam, so filter_part needs no
            // blend for it.
            nearest_.push_back(c.w == 256 ? c.b : c.a);
            if (c.w != 0 && c.w != 256) seams_.push_back(x);
            ++x;
        }
        map_axis(sh_, dh_, rows_);
        cache_.resize(static_cast<std::size_t>(sh_) * dw_);
        // The boxes describe changes against a cache that no longer exists, so the whole picture
        // is filtered again.
        changed = nullptr;
    }
    if (!changed) {
        for (int y = 0; y < sh_; ++y)
            filter_part(src.argb.data() + static_cast<std::size_t>(y) * sw_,
                        cache_.data() + static_cast<std::size_t>(y) * dw_, 0, dw_);
        boxes.push_back({0, 0, dw_, dh_});
        return;
    }
    for (const Box& c : *changed) {
        // Clipping to the source keeps the row pointers below inside both buffers.
        const int x0 = std::max(c.x0, 0), x1 = std::min(c.x1, sw_), y0 = std::max(c.y0, 0), y1 = std::min(c.y1, sh_);
        if (x0 >= x1 || y0 >= y1) continue;
        const auto [dx0, dx1] = reach(cols_, x0, x1);
        const auto [dy0, dy1] = reach(rows_, y0, y1);
        // Only the columns that read the changed pixels are filtered again; the rest of each
        // cached row is still right.
        for (int y = y0; y < y1; ++y)
            filter_part(src.argb.data() + static_cast<std::size_t>(y) * sw_,
                        cache_.data() + static_cast<std::size_t>(y) * dw_, dx0, dx1);
        // Boxes from neighbouring source rows can overlap where a target row blends both. That
        // does no harm: the cache is complete before any draw, and draw reads nothing from the
        // target.
        if (dx0 < dx1 && dy0 < dy1) boxes.push_back({dx0, dy0, dx1, dy1});
    }
}

void SharpScaler::draw(const Box& box, std::uint32_t* out, int pitch) const {
    // out belongs to the corner of the box as given, so when the box is clipped at the left or
    // top, the offsets below still count from box.x0 and box.y0.
    const int x0 = std::max(box.x0, 0), x1 = std::min(box.x1, dw_), n = x1 - x0;
    if (n <= 0) return;
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, dh_); ++y) {
        const Tap& r = rows_[static_cast<std::size_t>(y)];
        std::uint32_t* line = out + static_cast<std::size_t>(y - box.y0) * pitch + (x0 - box.x0);
        auto cached = [&](int row) { return cache_.data() + static_cast<std::size_t>(row) * dw_ + x0; };
        // One source row is enough at either end of the weight range, so the blend is left for
        // rows that lie on a seam.
        if (r.w == 0 || r.w == 256) {
            const std::uint32_t* from = cached(r.w == 0 ? r.a : r.b);
            std::copy(from, from + n, line);
        } else {
            blend_rows(cached(r.a), cached(r.b), r.w, line, n);
        }
    }
}

// Passing null filters the whole picture again, since nothing tells this call what changed since
// the last one.
void SharpScaler::scale(const Picture& src, int dw, int dh, std::uint32_t* out, int pitch) {
    std::vector<Box> boxes;
    prepare(src, dw, dh, nullptr, boxes);
    for (const Box& b : boxes) draw(b, out + static_cast<std::size_t>(b.y0) * pitch + b.x0, pitch);
}

bool render_picture(const Screen& s, Phases phases, Picture& out) {
    size_for(s, out);
    std::uint32_t lut[256];
    palette_lut(s.palette(), lut);
    bool any_blinking = false;
    // In text mode text_row stands to the left of the ||, because a true any_blinking on that side
    // would skip the call and leave the row undrawn.
    if (s.graphics())
        for (int y = 0; y < Screen::kHeight; ++y) graphics_row(s, lut, y, 0, Screen::kWidth, out);
    else
        for (int row = 1; row <= Screen::kTextRows; ++row) any_blinking = text_row(s, phases, row, out) || any_blinking;
    // The cursor goes on last, over the finished cells.
    const PictureRenderer::Cursor c = cursor_at(s, phases, lut);
    if (c.shown) draw_cursor(c, out);
    return any_blinking;
}

// Works in two passes: the first collects in left_ and right_ the span to show again for each row,
// the second redraws those spans and joins adjacent rows into boxes. The fields set at the end are
// what the next call compares with, so they must change only after both passes have used the old
// ones.
void PictureRenderer::update(const Screen& s, Phases phases) {
    const bool graphics = s.graphics();
    const int rows = graphics ? Screen::kHeight : Screen::kTextRows;
    const int first = graphics ? 0 : 1;  // graphics rows count from 0, text rows from 1
    const int width = graphics ? Screen::kWidth : kTextWidthPixels;
    // The width test catches a switch between graphics and text mode, where the buffers and the
    // number of rows differ.
    const bool whole = !valid_ || s.identity() != identity_ || s.changed_whole_since(mark_) || picture_.width != width;
    // A row starts with the span [0, width) when everything is redrawn, and otherwise with left at
    // width and right at 0, which dirty() reads as nothing to show.
    left_.assign(static_cast<std::size_t>(rows), whole ? 0 : width);
    right_.assign(static_cast<std::size_t>(rows), whole ? width : 0);
    auto show_row = [&](int r) {
        left_[static_cast<std::size_t>(r)] = 0;
        right_[static_cast<std::size_t>(r)] = width;
    };
    if (whole) {
        size_for(s, picture_);
        palette_lut(s.palette(), lut_);
        row_blinks_.assign(Screen::kTextRows, 0);
        if (graphics) shown_.assign(s.pixels(), s.pixels() + Screen::kWidth * Screen::kHeight);
    } else {
        for (int r = 0; r < rows; ++r) {
            // The screen is asked in its own numbering, hence r + first; the vectors here count
            // from 0 in both modes.
            if (!s.row_changed_since(r + first, mark_)) continue;
            if (!graphics) {
                show_row(r);
                continue;
            }
            const std::uint8_t* now = s.pixels() + static_cast<std::size_t>(r) * Screen::kWidth;
            std::uint8_t* was = shown_.data() + static_cast<std::size_t>(r) * Screen::kWidth;
            const auto [x0, x1] = differing_span(now, was, Screen::kWidth);
            if (x0 == x1) continue;
            // shown_ has to follow every change, or a later comparison would miss a pixel that
            // returns to an older colour.
            std::memcpy(was + x0, now + x0, static_cast<std::size_t>(x1 - x0));
            left_[static_cast<std::size_t>(r)] = x0, right_[static_cast<std::size_t>(r)] = x1;
        }
    }
    // A change of blink phase does not mark rows as drawn on, so the rows known to hold blinking
    // cells are added here.
    if (!graphics && phases.blink_on != blink_on_)
        for (int r = 0; r < rows; ++r)
            if (row_blinks_[static_cast<std::size_t>(r)]) show_row(r);
    const Cursor cursor = cursor_at(s, phases, lut_);
    if (!(cursor == cursor_)) {
        // Redrawing the old row wipes the old cursor. After a full redraw this is skipped:
        // everything is drawn anyway, and the old row may come from the other mode, where a
        // graphics row such as 199 would lie beyond the vectors of a text screen.
        if (cursor_.shown && !whole) show_row(cursor_.screen_row - first);
        if (cursor.shown) show_row(cursor.screen_row - first);
    }

    changed_.clear();
    const int scale = graphics ? 1 : kCellHeight;  // picture rows per screen row
    auto dirty = [&](int r) { return left_[static_cast<std::size_t>(r)] < right_[static_cast<std::size_t>(r)]; };
    for (int r = 0; r < rows;) {
        if (!dirty(r)) {
            ++r;
            continue;
        }
        // The box starts inside out, so the first row's span sets both sides.
        Box box{width, r * scale, 0, 0};
        int end = r;
        for (; end < rows && dirty(end); ++end) {
            box.x0 = std::min(box.x0, left_[static_cast<std::size_t>(end)]);
            box.x1 = std::max(box.x1, right_[static_cast<std::size_t>(end)]);
        }
        // Text rows at r = 2 and 3 make a box from picture row 32 up to, but not including, 64.
        box.y1 = end * scale;
        // A graphics row converts its own span only, though the box spans the widest extent of the
        // run; the pixels between are already right. A text row is redrawn whole, which also
        // refreshes its blink flag.
        if (graphics)
            for (int t = r; t < end; ++t)
                graphics_row(s, lut_, t, left_[static_cast<std::size_t>(t)], right_[static_cast<std::size_t>(t)],
                             picture_);
        else
            for (int t = r; t < end; ++t)
                row_blinks_[static_cast<std::size_t>(t)] = text_row(s, phases, t + 1, picture_);
        changed_.push_back(box);
        r = end;
    }
    // Redrawing a row may have painted over a cursor that did not move, so it is put back. On an
    // untouched row it still stands.
    if (cursor.shown && dirty(cursor.screen_row - first)) draw_cursor(cursor, picture_);

    has_blinking_ = !graphics && std::find(row_blinks_.begin(), row_blinks_.end(), 1) != row_blinks_.end();
    identity_ = s.identity();
    // The next update asks the screen for changes after this version.
    mark_ = s.version();
    blink_on_ = phases.blink_on;
    cursor_ = cursor;
    valid_ = true;
}

}  // namespace zk
