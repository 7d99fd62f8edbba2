// The sprite list: how each sprite's shape is drawn, the rectangle it is captured from, and the
// one place the whole set is made before any screen is shown.
#include "screen/sprites.h"

#include <memory>

#include "screen/metal.h"

namespace zk {
namespace {

struct SpriteSource {
    SpriteImage Sprites::*image;
    void (*draw)(Screen&);  // null: captures what is already there
    int x1, y1, x2, y2;
};

void draw_title_donut(Screen& s) { draw_metal_donut(s, 160, 100, 16); }
void draw_ball(Screen& s) { draw_metal_ball(s, 17, 20); }
void draw_right_funnel(Screen& s) { draw_funnel_horizontal(s, 4, 34, 34, 74); }
void draw_left_funnel(Screen& s) { draw_funnel_horizontal(s, 285, 315, 285, 245); }
void draw_up_funnel(Screen& s) { draw_funnel_vertical(s, 170, 196, 170, 130); }
void draw_game3_donut(Screen& s) { draw_small_donut(s, 160, 90); }

// In SpriteId order. Each rectangle keeps a margin of background on the sides the games move
// the sprite towards, so a put a pixel away covers its own trail; the upright funnel's starts six
// rows below its rim.
constexpr SpriteSource kSources[] = {
    {&Sprites::donut, draw_title_donut, 108, 56, 212, 144},
    {&Sprites::ball, draw_ball, 1, 6, 33, 34},
    {&Sprites::ball_eraser, nullptr, 36, 6, 68, 34},
    {&Sprites::funnel_opens_right, draw_right_funnel, 3, 68, 74, 128},
    {&Sprites::funnel_opens_left, draw_left_funnel, 245, 68, 316, 128},
    {&Sprites::funnel_opens_up, draw_up_funnel, 124, 136, 186, 196},
    {&Sprites::donut_upper, draw_game3_donut, 118, 60, 202, 120},
    {&Sprites::donut_lower, nullptr, 118, 60, 202, 120},
};

const SpriteSource& source(SpriteId id) { return kSources[static_cast<int>(id)]; }

}  // namespace

void Sprites::draw_and_capture(Screen& s, SpriteId id) {
    const SpriteSource& src = source(id);
    if (src.draw) src.draw(s);
    s.capture_sprite(src.x1, src.y1, src.x2, src.y2, this->*src.image);
}

SpriteImage& Sprites::operator[](SpriteId id) { return this->*source(id).image; }
const SpriteImage& Sprites::operator[](SpriteId id) const { return this->*source(id).image; }

Sprites make_sprites() {
    Sprites sprites;
    // On the heap: the program may run on a fiber with a small stack.
    auto scratch = std::make_unique<Screen>();
    for (int i = 0; i < static_cast<int>(std::size(kSources)); ++i) {
        // A shape is drawn on a cleared screen, as every screen that captures one starts cleared
        // and draws nothing into the rectangle before it; a sprite that draws nothing captures
        // what the one before it left.
        if (kSources[i].draw) scratch->clear_screen();
        sprites.draw_and_capture(*scratch, static_cast<SpriteId>(i));
    }
    return sprites;
}

}  // namespace zk
