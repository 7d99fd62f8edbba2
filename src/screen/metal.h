#pragma once
#include "screen/screen.h"

namespace zk {

// The grey shades of polished metal: 16 (black) .. 30 (light); the lettering strokes use 21..25.
enum class Ramp { metal, stroke };

enum class Axis { horizontal, vertical };  // horizontal: lines along rows; vertical: along columns

struct BandPass {
    int a, b, da, db;
};

// The routine behind every straight shaded shape: n lines rising in shade, then n falling.
void draw_metal_band(Screen& s, Axis axis, Ramp ramp, int first, BandPass pass1, BandPass pass2);

void draw_tube_horizontal(Screen& s, int x_from, int x_to, int top_y);
void draw_tube_vertical(Screen& s, int y_from, int y_to, int left_x);
void draw_cone_horizontal(Screen& s, int narrow_x, int wide_x, int top_y);
void draw_cone_vertical(Screen& s, int narrow_y, int wide_y, int left_x);
void draw_funnel_horizontal(Screen& s, int spout_from_x, int spout_to_x, int narrow_x, int wide_x);
void draw_funnel_vertical(Screen& s, int spout_from_y, int spout_to_y, int narrow_y, int wide_y);
void draw_spool(Screen& s, int top_y);
void draw_bowtie(Screen& s, int left_x);
void draw_hourglass(Screen& s, int top_y);
void draw_metal_ball(Screen& s, int cx, int cy);
void draw_metal_donut(Screen& s, int cx, int cy, int inner_r);
void draw_small_donut(Screen& s, int cx, int cy);

}  // namespace zk
