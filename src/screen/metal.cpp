// Shaded metal: every shape is a run of one-pixel lines or circle outlines whose grey climbs from
// dark to light and falls back, so the middle line reads as the highlight of polished metal.
#include "screen/metal.h"

#include "input/numbers.h"

namespace zk {
namespace {

constexpr int kMetalLow = 16, kMetalHigh = 30, kMetalSteps = 15;
constexpr int kStrokeLow = 21, kStrokeHigh = 25, kStrokeSteps = 5;

void band_line(Screen& s, Axis axis, int at, int a, int b, int shade) {
    if (axis == Axis::horizontal)
        s.draw_line(a, at, b, at, shade);
    else
        s.draw_line(at, a, at, b, shade);
}

}  // namespace

void draw_metal_band(Screen& s, Axis axis, Ramp ramp, int first, BandPass p1, BandPass p2) {
    const int n = ramp == Ramp::metal ? kMetalSteps : kStrokeSteps;
    const int low = ramp == Ramp::metal ? kMetalLow : kStrokeLow;
    const int high = ramp == Ramp::metal ? kMetalHigh : kStrokeHigh;
    for (int i = 0; i < n; ++i) band_line(s, axis, first + i, p1.a + i * p1.da, p1.b + i * p1.db, low + i);
    // The second pass starts on the highlight line again, so the band is 2n - 1 lines thick.
    for (int i = 0; i < n; ++i) band_line(s, axis, first + n - 1 + i, p2.a + i * p2.da, p2.b + i * p2.db, high - i);
}

void draw_tube_horizontal(Screen& s, int x_from, int x_to, int top_y) {
    draw_metal_band(s, Axis::horizontal, Ramp::metal, top_y, {x_from, x_to, 0, 0}, {x_from, x_to, 0, 0});
}

void draw_tube_vertical(Screen& s, int y_from, int y_to, int left_x) {
    draw_metal_band(s, Axis::vertical, Ramp::metal, left_x, {y_from, y_to, 0, 0}, {y_from, y_to, 0, 0});
}

// Each shade fans out from one pixel of the narrow end to two of the wide end, so the mouth is
// twice as wide as the spout.
void draw_cone_horizontal(Screen& s, int narrow_x, int wide_x, int top_y) {
    for (int i = 0; i < kMetalSteps; ++i) {
        const int shade = kMetalLow + i;
        s.draw_line(narrow_x, top_y + i, wide_x, top_y - 14 + 2 * i, shade);
        s.draw_line(narrow_x, top_y + i, wide_x, top_y - 13 + 2 * i, shade);
    }
    for (int i = 0; i < kMetalSteps; ++i) {
        const int shade = kMetalHigh - i;
        s.draw_line(narrow_x, top_y + 14 + i, wide_x, top_y + 14 + 2 * i, shade);
        s.draw_line(narrow_x, top_y + 14 + i, wide_x, top_y + 15 + 2 * i, shade);
    }
}

void draw_cone_vertical(Screen& s, int narrow_y, int wide_y, int left_x) {
    for (int i = 0; i < kMetalSteps; ++i) {
        const int shade = kMetalLow + i;
        s.draw_line(left_x + i, narrow_y, left_x - 14 + 2 * i, wide_y, shade);
        s.draw_line(left_x + i, narrow_y, left_x - 13 + 2 * i, wide_y, shade);
    }
    for (int i = 0; i < kMetalSteps; ++i) {
        const int shade = kMetalHigh - i;
        s.draw_line(left_x + 14 + i, narrow_y, left_x + 14 + 2 * i, wide_y, shade);
        s.draw_line(left_x + 14 + i, narrow_y, left_x + 15 + 2 * i, wide_y, shade);
    }
}

void draw_funnel_horizontal(Screen& s, int spout_from_x, int spout_to_x, int narrow_x, int wide_x) {
    draw_tube_horizontal(s, spout_from_x, spout_to_x, 84);
    draw_cone_horizontal(s, narrow_x, wide_x, 84);
}

void draw_funnel_vertical(Screen& s, int spout_from_y, int spout_to_y, int narrow_y, int wide_y) {
    draw_tube_vertical(s, spout_from_y, spout_to_y, 140);
    draw_cone_vertical(s, narrow_y, wide_y, 140);
}

void draw_spool(Screen& s, int top_y) {
    draw_tube_horizontal(s, 120, 200, top_y);
    draw_cone_horizontal(s, 200, 240, top_y);
    draw_cone_horizontal(s, 120, 80, top_y);
}

void draw_bowtie(Screen& s, int left_x) {
    draw_metal_band(s, Axis::vertical, Ramp::metal, left_x, {32, 62, +1, -1}, {47, 47, -1, +1});
}

void draw_hourglass(Screen& s, int top_y) {
    draw_metal_band(s, Axis::horizontal, Ramp::metal, top_y, {66, 96, +1, -1}, {81, 81, -1, +1});
}

// Concentric outlines from the centre out; the pixels their rasterisation leaves between rings
// stay background and are part of the look.
void draw_metal_ball(Screen& s, int cx, int cy) {
    for (int r = 1; r <= 15; ++r) s.draw_circle(cx, cy, static_cast<float>(r), 31 - r);
}

void draw_metal_donut(Screen& s, int cx, int cy, int inner_r) {
    for (int i = 0; i < kMetalSteps; ++i) s.draw_circle(cx, cy, static_cast<float>(inner_r + i), kMetalLow + i);
    for (int i = 0; i < kMetalSteps; ++i) s.draw_circle(cx, cy, static_cast<float>(inner_r + 14 + i), kMetalHigh - i);
}

// Twenty rings whose shades step by 1.5 along the ramp, up and then down; a shade halfway between
// two greys goes to the even one.
void draw_small_donut(Screen& s, int cx, int cy) {
    int radius = 16;
    for (float v = 16.0f; v <= 30.0f; v += 1.5f)
        s.draw_circle(cx, cy, static_cast<float>(radius++), static_cast<int>(round_half_even(v)));
    for (float v = 16.0f; v <= 30.0f; v += 1.5f)
        s.draw_circle(cx, cy, static_cast<float>(radius++), static_cast<int>(round_half_even(46.0f - v)));
}

}  // namespace zk
