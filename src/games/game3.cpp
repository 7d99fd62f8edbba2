// Game 3: two small donuts slide erratically, one above the other; a held button sends a ball up
// out of the funnel, and it scores only when it goes through both while they are lined up.
#include <cstdlib>

#include "games/games.h"
#include "games/motion.h"
#include "games/play_field.h"
#include "input/numbers.h"

namespace zk {
namespace {

constexpr int kUpperDonutRow = 0, kLowerDonutRow = 60;
constexpr int kDonutLeftmost = 0, kDonutRightmost = 234;
constexpr int kEmergeRows = 30;  // the ball climbs this far out of the funnel, flashed
constexpr int kRowDelay = 1000;  // busy_wait count before each row of the climb
constexpr int kMissEnd = 2, kUpperOnlyEnd = 60, kLowerEnd = 100;
constexpr int kLinedUp = 35;  // donuts at most this far apart count as one above the other

std::int16_t draw_speed(Machine& m) { return round_int(7.0f * m.random_unit()); }

// A ball at x goes through a donut at donut_x when it is strictly inside this window.
bool in_donut_window(int donut_x, int x) { return donut_x - 32 < x && x < donut_x + 78; }

}  // namespace

void game3_step(PlayContext& c) {
    PlayState& p = c.play;
    Screen& s = c.m.screen;
    p.lower_donut_speed = draw_speed(c.m);
    p.upper_donut_speed = draw_speed(c.m);
    s.put_sprite(p.lower_donut_x, kLowerDonutRow, c.sprites.donut_lower, put_copy);
    s.put_sprite(p.upper_donut_x, kUpperDonutRow, c.sprites.donut_upper, put_copy);

    bounce(p.lower_donut_x, p.lower_donut_dir, p.lower_donut_speed, kDonutLeftmost, kDonutRightmost);
    // The upper donut runs against its direction, so the two start apart.
    bounce(p.upper_donut_x, p.upper_donut_dir, -p.upper_donut_speed, kDonutLeftmost, kDonutRightmost);

    steer_funnel(c);
    game3_launch(c);
}

void game3_launch(PlayContext& c) {
    PlayState& p = c.play;
    Screen& s = c.m.screen;
    if (p.mouse.m1 == 0) return;  // any button held down launches, once a pass
    p.rise_end_y = kMissEnd;
    p.donuts_hit = 0;
    const int bx = p.funnel_x + 15;
    if (in_donut_window(p.lower_donut_x, bx)) {
        p.donuts_hit = 1;
        p.rise_end_y = kLowerEnd;
    }
    if (in_donut_window(p.upper_donut_x, bx)) {
        p.donuts_hit = i16(p.donuts_hit + 1);
        p.rise_end_y = kUpperOnlyEnd;
    }

    // Out of the funnel in flashes, so the funnel stays whole.
    for (int y = p.funnel_y; y >= p.funnel_y - kEmergeRows; --y) {
        s.put_sprite(bx, y, c.sprites.ball, put_xor);
        c.m.busy_wait(kRowDelay);
        s.put_sprite(bx, y, c.sprites.ball, put_xor);
    }
    if (p.rise_end_y != kLowerEnd && p.donuts_hit != 2) {
        for (int y = p.funnel_y - kEmergeRows; y >= p.rise_end_y; --y) {
            c.m.busy_wait(kRowDelay);
            s.put_sprite(bx, y, c.sprites.ball, put_copy);
        }
        s.put_sprite(bx, p.rise_end_y - 1, c.sprites.ball_eraser, put_copy);
    }
    if (p.donuts_hit > 0) game3_passage(c);
}

void game3_passage(PlayContext& c) {
    PlayState& p = c.play;
    p.ball_x = i16(p.funnel_x + 15);
    if (p.donuts_hit == 2 && std::abs(p.lower_donut_x - p.upper_donut_x) > kLinedUp) {
        p.donuts_hit = 1;  // not lined up: it counts as the lower donut alone
        p.rise_end_y = kLowerEnd;
    }
    p.score = i16(p.score + (p.donuts_hit == 2 ? 1 : -1));
    show_score(c);

    const bool upper_only = p.rise_end_y == kUpperOnlyEnd && p.donuts_hit == 1;
    if (!upper_only) {
        p.drift = static_cast<float>(p.lower_donut_x - p.ball_x + 30) / 30.0f;
        for (int y = 100; y >= 70; --y) flash_ball_step(c, y);
        if (p.donuts_hit == 1) {
            if (c.setup.sound_on) play_penalty_sound(c.m);
            return;
        }
        if (c.setup.sound_on) play_reward_sound(c.m);
    }
    p.drift = static_cast<float>(p.upper_donut_x - p.ball_x + 30) / 50.0f;
    for (int y = 60; y >= 10; --y) flash_ball_step(c, y);
    if (c.setup.sound_on) {
        if (p.donuts_hit == 2)
            play_reward_sound(c.m);
        else
            play_penalty_sound(c.m);
    }
}

}  // namespace zk
