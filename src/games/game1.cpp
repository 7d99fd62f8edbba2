// Game 1: the ball runs along the top, the donut slides erratically below it, and a held button
// drops the ball into the player's funnel (a point) or into the donut (a point lost).
#include "games/games.h"
#include "games/motion.h"
#include "games/play_field.h"
#include "input/numbers.h"

namespace zk {
namespace {

constexpr int kBallRow = 1;
constexpr int kDonutRow = 35;
constexpr int kDonutLeftmost = 5, kDonutRightmost = 214;
constexpr int kPassesPerStep = 100;

constexpr int kMissBottom = 162;  // a missed ball falls to here and comes back up
constexpr int kCatchRow = 90;     // where a caught ball enters the funnel's mouth
constexpr int kSwallowRow = 2;    // a swallowed ball stops at once

}  // namespace

void game1_step(PlayContext& c) {
    PlayState& p = c.play;
    Screen& s = c.m.screen;
    for (;;) {
        p.donut_speed = round_int(7.0f * c.m.random_unit());
        // What the previous pass computed is drawn first.
        s.put_sprite(p.ball_x, kBallRow, c.sprites.ball, put_copy);
        s.put_sprite(p.donut_x, kDonutRow, c.sprites.donut, put_copy);
        steer_funnel(c);

        bounce(p.donut_x, p.donut_dir, p.donut_speed, kDonutLeftmost, kDonutRightmost);
        bounce(p.ball_x, p.ball_dir, 1, kBallLeftmost, kBallRightmost);

        p.keep_passing = 1;
        game1_drop(c);
        p.pass_count = i16(p.pass_count + 1);  // wraps round, and a multiple of 100 still counts
        if (p.pass_count % kPassesPerStep == 0 || p.keep_passing != 1) return;
    }
}

void game1_drop(PlayContext& c) {
    PlayState& p = c.play;
    Screen& s = c.m.screen;
    if (p.mouse.m1 == 0) return;  // any button held down drops
    p.drop_end_y = kMissBottom;
    // The donut is tested first and wins where the two windows overlap.
    if (p.donut_x - 30 < p.ball_x && p.ball_x < p.donut_x + 92) {
        p.drop_end_y = kSwallowRow;
        p.keep_passing = 0;
    } else if (p.funnel_x - 30 < p.ball_x && p.ball_x < p.funnel_x + 54) {
        p.drop_end_y = kCatchRow;
        p.keep_passing = 0;
    }
    for (int y = kBallRow; y <= p.drop_end_y; ++y) s.put_sprite(p.ball_x, y, c.sprites.ball, put_copy);
    if (p.keep_passing == 1) {
        for (int y = p.drop_end_y; y >= kBallRow; --y) s.put_sprite(p.ball_x, y, c.sprites.ball, put_copy);
        return;
    }
    s.put_sprite(p.ball_x, p.drop_end_y + 1, c.sprites.ball_eraser, put_copy);
    if (p.drop_end_y == kCatchRow)
        game1_catch(c);
    else
        game1_swallow(c);
}

void game1_catch(PlayContext& c) {
    PlayState& p = c.play;
    p.drift = static_cast<float>(p.funnel_x - p.ball_x + 15) / 34.0f;  // towards the mouth's middle
    p.score = i16(p.score + 1);
    show_score(c);
    for (int y = 90; y <= 124; ++y) flash_ball_step(c, y);
    if (c.setup.sound_on) play_reward_sound(c.m);
}

void game1_swallow(PlayContext& c) {
    PlayState& p = c.play;
    p.drift = static_cast<float>(p.donut_x - p.ball_x + 30) / 68.0f;  // towards the donut's middle
    p.score = i16(p.score - 1);
    show_score(c);
    for (int y = 2; y <= 70; ++y) flash_ball_step(c, y);
    if (c.setup.sound_on) play_penalty_sound(c.m);
}

}  // namespace zk
