#pragma once
#include "screen/screen.h"
#include "screen/sprite.h"

namespace zk {

// The images the games move about, each drawn as a metal shape and captured from a rectangle:
// the title's donut; the instructions screen's ball and the background beside it; the points
// screen's two lying funnels and its upright one; game 3's small donut, twice.
enum class SpriteId {
    donut,
    ball,
    ball_eraser,
    funnel_opens_right,
    funnel_opens_left,
    funnel_opens_up,
    donut_upper,
    donut_lower,
};

struct Sprites {
    SpriteImage donut = SpriteImage::for_size(105, 89);
    SpriteImage ball = SpriteImage::for_size(33, 29);
    SpriteImage ball_eraser = SpriteImage::for_size(33, 29);
    SpriteImage funnel_opens_right = SpriteImage::for_size(72, 61);
    SpriteImage funnel_opens_left = SpriteImage::for_size(72, 61);
    SpriteImage funnel_opens_up = SpriteImage::for_size(63, 61);
    SpriteImage donut_upper = SpriteImage::for_size(85, 61);
    SpriteImage donut_lower = SpriteImage::for_size(85, 61);

    // Draws the sprite's shape on s where the screen that shows it draws it (some sprites draw
    // nothing: the eraser is background, the lower donut repeats the upper one), then captures
    // its rectangle. The screens call this at the moment they capture, so their picture, their
    // cost and the pen they leave stay theirs.
    void draw_and_capture(Screen& s, SpriteId id);

    SpriteImage& operator[](SpriteId id);
    const SpriteImage& operator[](SpriteId id) const;
};

// Every sprite, made here: each shape drawn on a scratch screen that charges no game time, and
// captured as the screens capture it. The program starts with these, so no screen relies on
// another having been shown first; a screen's own capture gives the same image again.
Sprites make_sprites();

}  // namespace zk
