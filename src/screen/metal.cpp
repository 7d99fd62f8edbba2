// Placeholder until the metal art lands.
#include "screen/metal.h"
namespace zk {
void draw_metal_band(Screen&, Axis, Ramp, int, BandPass, BandPass) {}
void draw_tube_horizontal(Screen&, int, int, int) {}
void draw_tube_vertical(Screen&, int, int, int) {}
void draw_cone_horizontal(Screen&, int, int, int) {}
void draw_cone_vertical(Screen&, int, int, int) {}
void draw_funnel_horizontal(Screen&, int, int, int, int) {}
void draw_funnel_vertical(Screen&, int, int, int, int) {}
void draw_spool(Screen&, int) {}
void draw_bowtie(Screen&, int) {}
void draw_hourglass(Screen&, int) {}
void draw_metal_ball(Screen&, int, int) {}
void draw_metal_donut(Screen&, int, int, int) {}
void draw_small_donut(Screen&, int, int) {}
}  // namespace zk
