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

void render_graphics(const Screen& s, Phases phases, Picture& out) {
    out.width = Screen::kWidth, out.height = Screen::kHeight;
    out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
    std::uint32_t lut[256];
    const Palette& pal = s.palette();
    for (int i = 0; i < 256; ++i)
        lut[i] = rgb(expand_component(pal[i].r), expand_component(pal[i].g), expand_component(pal[i].b));
    const std::uint8_t* px = s.pixels();
    for (std::size_t i = 0; i < out.argb.size(); ++i) out.argb[i] = lut[px[i]];
    if (s.show_cursor && phases.cursor_on) {
        // An underline over the bottom row of the 8 x 8 cell, in the colour being typed.
        const int y = 8 * s.text_row() - 1;
        const int x0 = 8 * (cursor_col(s) - 1);
        const std::uint32_t c = lut[s.text_colour() & 255];
        for (int x = x0; x < x0 + 8; ++x) out.argb[static_cast<std::size_t>(y) * out.width + x] = c;
    }
}

bool render_text(const Screen& s, Phases phases, Picture& out) {
    out.width = kTextWidthPixels, out.height = kTextHeightPixels;
    out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
    const int cols = std::clamp(s.text_width(), 1, Screen::kMaxTextCols);
    const int cell_w = kTextWidthPixels / cols;  // 40 columns show each glyph column twice
    bool any_blinking = false;
    for (int row = 1; row <= Screen::kTextRows; ++row) {
        for (int col = 1; col <= cols; ++col) {
            const std::uint8_t ch = s.text_char(row, col), attr = s.text_attr(row, col);
            const std::uint32_t fg = kTextModeColours[attr & 15];
            const std::uint32_t bg = kTextModeColours[(attr >> 4) & 7];
            const bool blinking = (attr & 0x80) != 0;
            any_blinking = any_blinking || blinking;
            const bool visible = !blinking || phases.blink_on;
            std::uint32_t* cell = out.argb.data() + static_cast<std::size_t>(row - 1) * kCellHeight * out.width +
                                  static_cast<std::size_t>(col - 1) * cell_w;
            for (int y = 0; y < kCellHeight; ++y) {
                const std::uint8_t bits = visible ? kFont8x16[ch][y] : 0;
                std::uint32_t* line = cell + static_cast<std::size_t>(y) * out.width;
                for (int x = 0; x < cell_w; ++x) line[x] = (bits & (0x80 >> (x * 8 / cell_w))) ? fg : bg;
            }
        }
    }
    if (s.show_cursor && phases.cursor_on) {
        const int row = s.text_row(), col = std::min(cursor_col(s), cols);
        const std::uint32_t fg = kTextModeColours[s.text_attr(row, col) & 15];
        for (int y = kCursorTop; y <= kCursorBottom; ++y) {
            std::uint32_t* line = out.argb.data() + static_cast<std::size_t>((row - 1) * kCellHeight + y) * out.width +
                                  static_cast<std::size_t>(col - 1) * cell_w;
            std::fill(line, line + cell_w, fg);
        }
    }
    return any_blinking;
}

}  // namespace

const std::uint32_t kTextModeColours[16] = {
    rgb(0, 0, 0),     rgb(0, 0, 170),     rgb(0, 170, 0),    rgb(0, 170, 170),   rgb(170, 0, 0),   rgb(170, 0, 170),
    rgb(170, 85, 0),  rgb(170, 170, 170), rgb(85, 85, 85),   rgb(85, 85, 255),   rgb(85, 255, 85), rgb(85, 255, 255),
    rgb(255, 85, 85), rgb(255, 85, 255),  rgb(255, 255, 85), rgb(255, 255, 255),
};

PictureKey picture_key(const Screen& s, Phases phases, bool has_blinking) {
    PictureKey k;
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

std::uint32_t blend(std::uint32_t x, std::uint32_t y, std::uint32_t w) {
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((x & 0xFF00FF) * iw + (y & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const std::uint32_t g = (((x & 0x00FF00) * iw + (y & 0x00FF00) * w) >> 8) & 0x00FF00;
    return 0xFF000000u | rb | g;
}

// Two rows blended with one weight, two pixels at a time: the four channels of each pixel are
// weighed in 16-bit lanes of one 64-bit word.
void blend_rows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t w, std::uint32_t* out, int n) {
    constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
    const std::uint64_t iw = 256 - w;
    int x = 0;
    for (; x + 1 < n; x += 2) {
        std::uint64_t a, b;
        std::memcpy(&a, upper + x, 8);
        std::memcpy(&b, lower + x, 8);
        const std::uint64_t even = (((a & kLanes) * iw + (b & kLanes) * w) >> 8) & kLanes;
        const std::uint64_t odd = (((a >> 8) & kLanes) * iw + ((b >> 8) & kLanes) * w) & ~kLanes;
        const std::uint64_t v = even | odd;
        std::memcpy(out + x, &v, 8);
    }
    if (x < n) out[x] = blend(upper[x], lower[x], w);
}

}  // namespace

void SharpScaler::map_axis(int source, int target, std::vector<Tap>& taps) {
    taps.resize(static_cast<std::size_t>(target));
    const int k = std::max(1, (target + source - 1) / source);  // the whole-number blow-up
    for (int i = 0; i < target; ++i) {
        // The centre of target pixel i in blown-up pixels, and the two of them the filter reads.
        const double t = (i + 0.5) * source / target * k - 0.5;
        const double j = std::floor(t);
        const int a = std::clamp(static_cast<int>(j) / k, 0, source - 1);
        const int b = std::clamp(static_cast<int>(j + 1) / k, 0, source - 1);
        std::uint32_t w = a == b ? 0 : static_cast<std::uint32_t>(std::lround((t - j) * 256));
        if (j < 0) w = 0;
        taps[static_cast<std::size_t>(i)] = {a, b, w};
    }
}

void SharpScaler::filter_row(const std::uint32_t* row, std::uint32_t* out) const {
    for (const Run& r : runs_) {
        if (r.w == 0)
            out = std::fill_n(out, r.count, row[r.a]);
        else
            *out++ = blend(row[r.a], row[r.b], r.w);
    }
}

const std::uint32_t* SharpScaler::filtered(const Picture& src, int row) {
    std::uint32_t* line = cache_.data() + static_cast<std::size_t>(row) * dw_;
    if (!cached_[static_cast<std::size_t>(row)]) {
        filter_row(src.argb.data() + static_cast<std::size_t>(row) * sw_, line);
        cached_[static_cast<std::size_t>(row)] = 1;
    }
    return line;
}

void SharpScaler::scale(const Picture& src, int dw, int dh, std::uint32_t* out, int pitch) {
    if (src.width <= 0 || src.height <= 0 || dw <= 0 || dh <= 0) return;
    if (src.width != sw_ || src.height != sh_ || dw != dw_ || dh != dh_) {
        sw_ = src.width, sh_ = src.height, dw_ = dw, dh_ = dh;
        std::vector<Tap> cols;
        map_axis(sw_, dw_, cols);
        runs_.clear();
        for (const Tap& c : cols) {
            const bool blended = c.w != 0 && c.w != 256;
            const int a = c.w == 256 ? c.b : c.a;
            if (!blended && !runs_.empty() && runs_.back().w == 0 && runs_.back().a == a)
                ++runs_.back().count;
            else
                runs_.push_back({a, c.b, 1, blended ? c.w : 0});
        }
        map_axis(sh_, dh_, rows_);
        cache_.resize(static_cast<std::size_t>(sh_) * dw_);
        cached_.resize(static_cast<std::size_t>(sh_));
    }
    std::fill(cached_.begin(), cached_.end(), 0);
    for (int y = 0; y < dh; ++y) {
        const Tap& r = rows_[static_cast<std::size_t>(y)];
        std::uint32_t* line = out + static_cast<std::size_t>(y) * pitch;
        if (r.w == 0 || r.w == 256) {
            const std::uint32_t* from = filtered(src, r.w == 0 ? r.a : r.b);
            std::copy(from, from + dw, line);
            continue;
        }
        blend_rows(filtered(src, r.a), filtered(src, r.b), r.w, line, dw);
    }
}

bool render_picture(const Screen& s, Phases phases, Picture& out) {
    if (s.graphics()) {
        render_graphics(s, phases, out);
        return false;
    }
    return render_text(s, phases, out);
}

}  // namespace zk
