/*
 * Holds the state of one screen and turns calls for lines, boxes, circles, sprites and text into
 * writes to the pixel or cell array. A drawing call first checks mode and arguments, then cuts the
 * colour to a byte, writes pixels, moves the pen and reports through changed(), which stamps the
 * touched rows, raises the version and charges the meter. Text runs from print_text through
 * put_char to put_cell, with new_line and scroll_window moving the cursor and the window. Bad
 * arguments go to illegal_call(), and the code after such a check relies on it not returning.
 */
#include "screen/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "input/errors.h"
#include "screen/fonts.h"

namespace zk {
namespace {

// Inclusive edges: the last column is 319 and the last row 199, so loops and comparisons against
// them use <= and >.
constexpr int kXMin = 0, kXMax = Screen::kWidth - 1, kYMin = 0, kYMax = Screen::kHeight - 1;

// Nearest integer, halves to even, kept in the 16-bit range the period used for coordinates.
int round_coordinate(float v) {
    // Must come before the range check: a NaN compares false with both limits and would reach the
    // integer cast, which is undefined for it.
    if (!std::isfinite(v)) illegal_call();
    const double r = std::nearbyint(static_cast<double>(v));  // default rounding: halves to even
    // Tested after rounding, so 32767.25 becomes 32767 and passes, while 32767.5 becomes 32768 and
    // is refused.
    if (r < -32768.0 || r > 32767.0) illegal_call();
    return static_cast<int>(r);
}

// One bit per side, so the codes of two ends combine: an OR of zero means both are on the screen,
// a non-zero AND means both lie beyond the same side.
enum : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int outcode(long long x, long long y) {
    int c = 0;
    if (x < kXMin)
        c |= kLeft;
    else if (x > kXMax)
        c |= kRight;
    if (y < kYMin)
        c |= kTop;
    else if (y > kYMax)
        c |= kBottom;
    return c;
}

// Nearest quotient with halves away from zero: 7 / 2 gives 4 and -7 / 2 gives -4. Integer division
// truncates towards zero, hence the separate negative branch. The divisor must not be zero.
long long div_round(long long num, long long den) {
    if (den < 0) num = -num, den = -den;
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

// Cohen-Sutherland: cuts the segment to the screen; false when nothing of it is visible.
bool clip_segment(long long& x1, long long& y1, long long& x2, long long& y2) {
    // Each turn moves one outside end onto the edge it lies beyond and classifies it again. From
    // (-10, 0) to (10, 10) the first end is left of the screen: y = 0 + 10 * 10 / 20 = 5, so it
    // becomes (0, 5).
    int c1 = outcode(x1, y1), c2 = outcode(x2, y2);
    for (;;) {
        if (!(c1 | c2)) return true;
        if (c1 & c2) return false;
        // At least one code is non-zero here. If c1 is zero then c differs from it, so the
        // comparison with c1 below picks the right end to replace.
        const int c = c1 ? c1 : c2;
        long long x = 0, y = 0;
        // The divisors below cannot be zero: the chosen end is beyond this side and the other is
        // not, or the AND test would have returned, so the two coordinates differ.
        if (c & kTop) {
            x = x1 + div_round((x2 - x1) * (kYMin - y1), y2 - y1);
            y = kYMin;
        } else if (c & kBottom) {
            x = x1 + div_round((x2 - x1) * (kYMax - y1), y2 - y1);
            y = kYMax;
        } else if (c & kRight) {
            y = y1 + div_round((y2 - y1) * (kXMax - x1), x2 - x1);
            x = kXMax;
        } else {
            y = y1 + div_round((y2 - y1) * (kXMin - x1), x2 - x1);
            x = kXMin;
        }
        if (c == c1) {
            x1 = x, y1 = y;
            c1 = outcode(x1, y1);
        } else {
            x2 = x, y2 = y;
            c2 = outcode(x2, y2);
        }
    }
}

// Eight pixels at a time: the exclusive-or flashes of the games put large images twice a step.
void xor_row(std::uint8_t* dst, const std::uint8_t* src, int w) {
    // The copies through memcpy allow rows at any alignment. A width of 33 takes four rounds of
    // eight and leaves one byte to the last loop.
    int i = 0;
    for (; i + 8 <= w; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, dst + i, 8);
        std::memcpy(&b, src + i, 8);
        a ^= b;
        std::memcpy(dst + i, &a, 8);
    }
    for (; i < w; ++i) dst[i] ^= src[i];
}

}  // namespace

std::string number_text(int value) {
    std::string s = value < 0 ? "-" : " ";
    // Widened before negating, because the smallest int has no positive counterpart. 7 gives " 7 "
    // and -7 gives "-7 ".
    s += std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    s += ' ';
    return s;
}

// A null meter is replaced by the screen's own null_meter_, so changed() can charge without
// testing the pointer.
Screen::Screen(CostMeter* meter) : meter_(meter ? meter : &null_meter_) {
    palette_ = default_vga_palette();
    blank_text_screen();
}

void Screen::require_graphics() const {
    if (mode_ != kGraphicsMode) illegal_call();
}

void Screen::set_screen_mode(int mode) {
    if (mode == kGraphicsMode) {
        mode_ = kGraphicsMode;
        pixels_.fill(0);
        printed_.fill(0);
        palette_ = default_vga_palette();
        pen_x = 160, pen_y = 100;
        default_colour = draw_colour = 15;
        turtle_scale = 0, turtle_flags = 0;
        text_width_ = 40;
        text_colour_ = 15, text_background_ = 0;
        home_cursor();
    } else if (mode == kTextMode) {
        mode_ = kTextMode;
        text_width_ = 40;
        text_colour_ = 7, text_background_ = 0;
        // Comes after the colours are set, since the blank cells take their attribute from them.
        blank_text_screen();
        home_cursor();
    } else {
        illegal_call();
    }
    show_cursor = false;
    // Marks everything as changed without charging the meter. The callback comes last, so it sees
    // the new mode, cursor and version.
    changed_whole();
    if (on_mode_change) on_mode_change(mode_);
}

void Screen::set_palette_entry(int index, std::int32_t colour) {
    if (index < 0 || index > 255 || colour < 0 || colour > 0x3F3F3F) illegal_call();
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    // The upper limit above bounds only the blue byte. 0x004000 passes it although its green part
    // is 64, so each part is checked by itself.
    if (r > 63 || g > 63 || b > 63) illegal_call();
    palette_[index] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
    // Pixels hold palette indices, so a single entry can alter the look of any row without a pixel
    // being written.
    changed_whole();
}

void Screen::clear_screen() {
    if (mode_ == kGraphicsMode) {
        pixels_.fill(0);
        printed_.fill(0);
        // Mode, palette, text width and text colours survive a clear; the drawing colour falls
        // back to the default one.
        draw_colour = default_colour;
        pen_x = 160, pen_y = 100;
        turtle_scale = 0, turtle_flags = 0;
        changed(Op::fill, kWidth * kHeight, 0, kYMax);
    } else {
        blank_text_screen();
        // The cost comes to 16 units a cell: 25 * 40 * 16 = 16000 at 40 columns. Rows are counted
        // from 1 here, as stamp_rows expects in text mode.
        changed(Op::fill, kTextRows * text_width_ * 8 * 16 / 8, 1, kTextRows);
    }
    home_cursor();
}

// --- drawing ---------------------------------------------------------------------------------

void Screen::raw_line(int x1, int y1, int x2, int y2, std::uint8_t c) {
    long long ax = x1, ay = y1, bx = x2, by = y2;
    if (!clip_segment(ax, ay, bx, by)) {
        // An invisible line is still charged as a line of no pixels; the version rises but no row
        // is stamped.
        changed(Op::line, 0);
        return;
    }
    int sx = static_cast<int>(ax), sy = static_cast<int>(ay), ex = static_cast<int>(bx), ey = static_cast<int>(by);
    // Running left to right makes dx non-negative and gives an unclipped sloping line the same
    // pixels whichever end is named first.
    if (ex < sx) std::swap(sx, ex), std::swap(sy, ey);
    const int dx = ex - sx, dy = ey - sy, ady = std::abs(dy);
    const int ystep = dy > 0 ? 1 : -1;
    int count = 0;
    // A single point also lands here, with dx = 0 and a run of one byte.
    if (dy == 0) {
        std::uint8_t* row = &pixels_[sy * kWidth];
        std::memset(row + sx, c, static_cast<std::size_t>(dx) + 1);
        count = dx + 1;
    } else if (dx == 0) {
        for (int y = std::min(sy, ey); y <= std::max(sy, ey); ++y) pixels_[y * kWidth + sx] = c;
        count = ady + 1;
    } else if (ady < dx) {
        // The period rule starts the error at 4a - b: the minor coordinate steps as soon as the
        // exact line is a quarter pixel past the row. The metal art depends on it.
        int e = 4 * ady - dx, x = sx, y = sy;
        // From (0, 0) to (8, 2), e starts at 0, so y steps right after x = 0 and again after x =
        // 4: one pixel on row 0, four on row 1, four on row 2. The step that follows the last
        // pixel is never drawn, so y stays between the clipped ends and needs no bounds check.
        for (int i = 0; i <= dx; ++i) {
            pixels_[y * kWidth + x] = c;
            if (e < 0) {
                e += 4 * ady;
            } else {
                e += 4 * (ady - dx);
                y += ystep;
            }
            ++x;
        }
        count = dx + 1;
    } else {
        // The same rule with the axes exchanged. Exact diagonals come here too: e starts at 3 * dx
        // and then gains 0, so x steps on every row.
        int e = 4 * dx - ady, x = sx, y = sy;
        for (int i = 0; i <= ady; ++i) {
            pixels_[y * kWidth + x] = c;
            if (e < 0) {
                e += 4 * dx;
            } else {
                e += 4 * (dx - ady);
                ++x;
            }
            y += ystep;
        }
        count = ady + 1;
    }
    changed(Op::line, count, std::min(sy, ey), std::max(sy, ey));
}

void Screen::draw_line(int x1, int y1, int x2, int y2, int colour) {
    require_graphics();
    const auto c = static_cast<std::uint8_t>(colour & 0xFF);
    draw_colour = c;
    raw_line(x1, y1, x2, y2, c);
    // The pen takes the end as given, not as clipped, even when nothing was visible.
    pen_x = x2, pen_y = y2;
}

void Screen::draw_box(int x1, int y1, int x2, int y2, int colour) {
    require_graphics();
    const auto c = static_cast<std::uint8_t>(colour & 0xFF);
    draw_colour = c;
    // Each side is clipped and charged on its own, so a side beyond the screen is missing rather
    // than drawn along the edge, and corner pixels count twice.
    raw_line(x1, y2, x2, y2, c);
    raw_line(x1, y1, x2, y1, c);
    raw_line(x2, y1, x2, y2, c);
    raw_line(x1, y1, x1, y2, c);
    pen_x = x2, pen_y = y2;
}

void Screen::fill_box(int x1, int y1, int x2, int y2, int colour) {
    require_graphics();
    const auto c = static_cast<std::uint8_t>(colour & 0xFF);
    draw_colour = c;
    // Colour and pen are set before the early return, so a box wholly off the screen still moves
    // them, though it costs nothing.
    pen_x = x2, pen_y = y2;
    int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    // Without this test the clamps could leave right below left, and the memset length would wrap
    // to a huge value.
    if (right < kXMin || left > kXMax || bottom < kYMin || top > kYMax) return;
    left = std::max(left, kXMin), right = std::min(right, kXMax);
    top = std::max(top, kYMin), bottom = std::min(bottom, kYMax);
    for (int y = top; y <= bottom; ++y)
        std::memset(&pixels_[y * kWidth + left], c, static_cast<std::size_t>(right - left) + 1);
    changed(Op::fill, static_cast<std::int64_t>(right - left + 1) * (bottom - top + 1), top, bottom);
}

void Screen::draw_circle(int cx, int cy, float radius, int colour) {
    require_graphics();
    // Written as a negation so that NaN is refused along with negative radii; infinity is caught
    // by round_coordinate.
    if (!(radius >= 0.0f)) illegal_call();
    const int r = round_coordinate(radius);
    const auto c = static_cast<std::uint8_t>(colour & 0xFF);
    draw_colour = c;
    pen_x = cx, pen_y = cy;
    // Pixels are taller than wide: the vertical half-axis is 213/256 of the horizontal one.
    auto s = [](long long v) { return (213 * v + 128) / 256; };
    // Walks one eighth of a true circle from (0, r) to the diagonal and mirrors it; only vertical
    // offsets go through s. A radius of 100 reaches 100 columns sideways but 83 rows up and down.
    long long x = 0, y = r, d = 1 - static_cast<long long>(r);
    std::int64_t plotted = 0;
    // Starts as an empty range, so a circle with no visible pixel stamps no rows.
    long long top = kYMax + 1, bottom = kYMin - 1;
    for (;;) {
        const long long sy = s(y), sx = s(x);
        const long long pts[8][2] = {{cx + x, cy + sy}, {cx - x, cy + sy}, {cx + x, cy - sy}, {cx - x, cy - sy},
                                     {cx + y, cy + sx}, {cx - y, cy + sx}, {cx + y, cy - sx}, {cx - y, cy - sx}};
        for (const auto& p : pts) {
            if (p[0] >= kXMin && p[0] <= kXMax && p[1] >= kYMin && p[1] <= kYMax) {
                pixels_[static_cast<std::size_t>(p[1] * kWidth + p[0])] = c;
                // Counts plots, not distinct pixels: a radius of 0 sets one visible pixel and
                // counts 8.
                ++plotted;
                top = std::min(top, p[1]), bottom = std::max(bottom, p[1]);
            }
        }
        if (x >= y) break;
        // Both updates use x and y before they step. A straight step adds 2x + 3 to d, a diagonal
        // one 2(x - y) + 5.
        if (d >= 0) {
            d += 2 - 2 * y;
            --y;
        }
        d += 2 * x + 3;
        ++x;
    }
    changed(Op::line, plotted, static_cast<int>(top), static_cast<int>(bottom));
}

void Screen::capture_sprite(int x1, int y1, int x2, int y2, SpriteImage& image) {
    require_graphics();
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const long long w = std::abs(static_cast<long long>(x2) - x1) + 1,
                    h = std::abs(static_cast<long long>(y2) - y1) + 1;
    // The header stores the width in bits in 16 bits, which limits it to 8191 pixels. Everything
    // is checked before the first byte is written, so a refused capture leaves the image as it
    // was.
    if (w * 8 > 0xFFFF || h > 0xFFFF || static_cast<unsigned long long>(4 + w * h) > image.capacity()) illegal_call();
    auto& b = image.bytes();
    // Low byte first, as SpriteImage::width() reads it: 33 pixels are 264 bits, stored as 8 and 1.
    b[0] = static_cast<std::uint8_t>((w * 8) & 0xFF);
    b[1] = static_cast<std::uint8_t>((w * 8) >> 8);
    b[2] = static_cast<std::uint8_t>(h & 0xFF);
    b[3] = static_cast<std::uint8_t>(h >> 8);
    std::uint8_t* out = image.pixels();
    for (long long row = 0; row < h; ++row) {
        for (long long col = 0; col < w; ++col) {
            const long long x = left + col, y = top + row;
            // Off-screen parts read as background; the program never captures them.
            *out++ =
                (x >= 0 && x < kWidth && y >= 0 && y < kHeight) ? pixels_[static_cast<std::size_t>(y * kWidth + x)] : 0;
        }
    }
    pen_x = x2, pen_y = y2;
    // Nothing on the screen altered, so no rows are stamped, but the work is charged and the
    // version still rises.
    changed(Op::sprite, w * h);
}

void Screen::put_sprite(int x, int y, const SpriteImage& image, int mode) {
    require_graphics();
    if (mode < 0 || mode > 4) illegal_call();
    const int w = image.width(), h = image.height();
    // The size comes from the image's own header, so it is held against the real capacity before
    // any pixel is read. An image never captured into has size 0 by 0 and draws nothing.
    if (4 + static_cast<std::size_t>(w) * h > image.capacity()) illegal_call();
    // In a wider type: a corner near the largest int must be refused, not wrap onto the screen.
    if (x < 0 || y < 0 || static_cast<long long>(x) + w - 1 > kXMax || static_cast<long long>(y) + h - 1 > kYMax)
        illegal_call();
    const std::uint8_t* src = image.pixels();
    for (int row = 0; row < h; ++row) {
        std::uint8_t* dst = &pixels_[(y + row) * kWidth + x];
        switch (mode) {
            case put_copy: std::memcpy(dst, src, static_cast<std::size_t>(w)); break;
            // Putting the same image twice at the same place restores what was there.
            case put_xor: xor_row(dst, src, w); break;
            case put_or:
                for (int i = 0; i < w; ++i) dst[i] |= src[i];
                break;
            case put_and:
                for (int i = 0; i < w; ++i) dst[i] &= src[i];
                break;
            case put_preset:
                // Writes the complement of the index: 0 becomes 255 and 15 becomes 240.
                for (int i = 0; i < w; ++i) dst[i] = static_cast<std::uint8_t>(~src[i]);
                break;
        }
        src += w;
    }
    pen_x = x, pen_y = y;
    changed(Op::sprite, static_cast<std::int64_t>(w) * h, y, y + h - 1);
}

// Rounding precedes the edge check, so -0.5 becomes 0 and is accepted, while -0.75 becomes -1 and
// is refused.
void Screen::put_sprite(float x, float y, const SpriteImage& image, int mode) {
    put_sprite(round_coordinate(x), round_coordinate(y), image, mode);
}

// --- text --------------------------------------------------------------------------------------

void Screen::blank_text_screen() {
    // Low four bits foreground, next three background, top bit set for colours 16..31. Colour 30
    // on background 1 gives 16 + 14 + 128 = 158.
    const std::uint8_t attr =
        static_cast<std::uint8_t>(text_background_ * 16 + (text_colour_ & 15) + (text_colour_ >= 16 ? 128 : 0));
    // Blanks all 80 columns of each row, also when only 40 are in use.
    for (std::size_t i = 0; i < cells_.size(); i += 2) cells_[i] = ' ', cells_[i + 1] = attr;
}

// Row 25 can be reached only this way: new_line never steps onto it. Setting the column also
// cancels a pending wrap.
void Screen::locate(int row, int col) {
    if (row < 1 || row > kTextRows || col < 1 || col > text_width_) illegal_call();
    text_row_ = row, text_col_ = col;
}

void Screen::locate_col(int col) {
    if (col < 1 || col > text_width_) illegal_call();
    text_col_ = col;
}

void Screen::set_text_colour(int colour) {
    if (mode_ == kGraphicsMode) {
        if (colour < 0 || colour > 255) illegal_call();
        text_colour_ = colour;
        // Takes effect on draw_colour only at the next clear_screen.
        default_colour = static_cast<std::uint8_t>(colour);
    } else {
        if (colour < 0 || colour > 31) illegal_call();
        text_colour_ = colour;
    }
}

void Screen::set_text_colour(int colour, int background) {
    if (mode_ == kGraphicsMode) illegal_call();
    if (colour < 0 || colour > 31 || background < 0 || background > 7) illegal_call();
    text_colour_ = colour, text_background_ = background;
}

void Screen::set_text_width(int columns) {
    if (mode_ == kGraphicsMode) {
        if (columns != 40) illegal_call();
        return;
    }
    // Asking for the width already set still blanks the screen and homes the cursor.
    if (columns != 40 && columns != 80) illegal_call();
    text_width_ = columns;
    blank_text_screen();
    home_cursor();
    changed_whole();
}

void Screen::scroll_window() {
    ++scrolls_;
    if (mode_ == kGraphicsMode) {
        // Moves pixel rows 8..191 up by one text row, drawings included; text row 25, pixel rows
        // 192..199, stays put. printed_ has to move in step or printed() would report characters
        // at their old places.
        std::memmove(&pixels_[0], &pixels_[8 * kWidth], static_cast<std::size_t>(184) * kWidth);
        std::memset(&pixels_[184 * kWidth], 0, static_cast<std::size_t>(8) * kWidth);
        std::memmove(&printed_[0], &printed_[kMaxTextCols], kMaxTextCols * 23);
        std::fill_n(&printed_[kMaxTextCols * 23], kMaxTextCols, 0);
        changed(Op::fill, 192 * kWidth, 0, 191);
    } else {
        // Rows are always 80 cells apart in memory, whatever the text width.
        const std::size_t row_bytes = kMaxTextCols * 2;
        std::memmove(&cells_[0], &cells_[row_bytes], row_bytes * 23);
        const std::uint8_t attr =
            static_cast<std::uint8_t>(text_background_ * 16 + (text_colour_ & 15) + (text_colour_ >= 16 ? 128 : 0));
        for (std::size_t i = row_bytes * 23; i < row_bytes * 24; i += 2) cells_[i] = ' ', cells_[i + 1] = attr;
        changed(Op::fill, 24 * text_width_, 1, 24);
    }
}

void Screen::new_line() {
    text_col_ = 1;
    // A line ended on row 25 scrolls the window above it and goes on at row 24.
    if (text_row_ == 25) text_row_ = 24;
    if (text_row_ == 24)
        scroll_window();
    else
        ++text_row_;
}

// Leaves the cursor alone and checks no bounds: the column must already be within the text width,
// which put_char sees to.
void Screen::put_cell(std::uint8_t ch) {
    if (mode_ == kGraphicsMode) {
        const std::uint8_t* glyph = kFont8x8[ch];
        const int x0 = (text_col_ - 1) * 8, y0 = (text_row_ - 1) * 8;
        const auto fg = static_cast<std::uint8_t>(text_colour_);
        for (int r = 0; r < 8; ++r) {
            std::uint8_t* row = &pixels_[(y0 + r) * kWidth + x0];
            // The top bit of a glyph row is its leftmost pixel. Unset bits write 0, so a character
            // wipes any drawing under its cell.
            for (int b = 0; b < 8; ++b) row[b] = (glyph[r] & (0x80 >> b)) ? fg : 0;
        }
        printed_[(text_row_ - 1) * kMaxTextCols + (text_col_ - 1)] = ch;
    } else {
        const std::size_t i = ((text_row_ - 1) * kMaxTextCols + (text_col_ - 1)) * 2;
        cells_[i] = ch;
        cells_[i + 1] =
            static_cast<std::uint8_t>(text_background_ * 16 + (text_colour_ & 15) + (text_colour_ >= 16 ? 128 : 0));
    }
    if (mode_ == kGraphicsMode)
        changed(Op::character, 1, (text_row_ - 1) * 8, text_row_ * 8 - 1);
    else
        changed(Op::character, 1, text_row_, text_row_);
}

void Screen::put_char(std::uint8_t ch) {
    // The wrap is put off until another character comes. After column 40 the cursor waits at 41,
    // so filling the end of row 24 does not scroll by itself, and a line end there advances one
    // row, not two.
    if (text_col_ > text_width_) new_line();
    put_cell(ch);
    ++text_col_;
}

void Screen::print_text(std::string_view text, Line line) {
    const int left = text_width_ - text_col_ + 1;
    // Text that does not fit the rest of the row starts on a fresh one. At column 38 of 40 there
    // are 3 places left, so " 12 " with its 4 characters moves down. From column 1 longer text
    // simply wraps.
    if (static_cast<long long>(text.size()) > left && text_col_ > 1) new_line();
    for (char ch : text) put_char(static_cast<std::uint8_t>(ch));
    if (line == Line::end) new_line();
}

void Screen::print_number(int value, Line line) { print_text(number_text(value), line); }

void Screen::spaces(int n) {
    if (n <= 0) return;
    // Whole rows are dropped from the count: at width 40, 45 gives 5 blanks and 40 gives none.
    for (int i = n % text_width_; i > 0; --i) put_char(' ');
}

void Screen::tab_to(int n) {
    // Any int names a column; n - 1 is taken in a wider type so that the smallest one does too.
    const long long w = text_width_;
    // The remainder of a negative number is negative, so w is added before the second one. At
    // width 40, 41 gives column 1 and 0 gives column 40.
    const int target = static_cast<int>((((static_cast<long long>(n) - 1) % w) + w) % w + 1);
    // A column already passed is sought on the next row. A pending wrap counts as passed for any
    // target. The cells on the way are overwritten with blanks.
    if (text_col_ > target) new_line();
    while (text_col_ < target) put_char(' ');
}

}  // namespace zk
