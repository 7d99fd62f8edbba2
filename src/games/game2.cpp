// Game 2: two lying funnels slide up and down at the sides and may turn round at the ends of their
// travel; the right button turns the arrows on the waiting ball, the left button throws it.
#include <string>

#include "games/games.h"
#include "games/motion.h"
#include "games/play_field.h"
#include "input/numbers.h"
#include "screen/turtle.h"

namespace zk {
namespace {

constexpr int kLeftFunnelX = 3, kRightFunnelX = 245;
constexpr int kFunnelTop = 0, kFunnelBottom = 128;
constexpr int kStartY = 62;
constexpr int kLaunchX = 145, kFlightRow = 78;
constexpr int kThrowRightEnd = 210, kThrowLeftEnd = 80;
constexpr int kFlightSteps = 50;

// Facing 1 shows the mouth to the middle: at the left that is the right-opening funnel.
const SpriteImage& left_funnel_image(const PlayContext& c) {
    return c.play.left_funnel_facing == 1 ? c.sprites.funnel_opens_right : c.sprites.funnel_opens_left;
}
const SpriteImage& right_funnel_image(const PlayContext& c) {
    return c.play.right_funnel_facing == 1 ? c.sprites.funnel_opens_left : c.sprites.funnel_opens_right;
}

// At an end of its travel a funnel may turn round: a coin toss through the rounding of
// facing +- a random unit.
std::int16_t maybe_turn(Machine& m, std::int16_t facing) {
    const float s = facing == 0 ? 1.0f : -1.0f;
    return round_int(static_cast<float>(facing) + s * m.random_unit());
}

}  // namespace

void game2_run(PlayContext& c) {
    PlayState& p = c.play;
    Screen& s = c.m.screen;
    p.mouse.m1 = 0;
    c.m.mouse_driver_call(p.mouse);
    p.send_dir = 0;
    p.left_funnel_y = kStartY;
    p.right_funnel_y = kStartY;
    p.left_funnel_facing = 1;
    p.right_funnel_facing = 1;
    // The two directions stay as the set-up left them.
    draw_send_arrow(c);

    for (;;) {
        s.put_sprite(kLeftFunnelX, p.left_funnel_y, left_funnel_image(c), put_copy);
        s.put_sprite(kRightFunnelX, p.right_funnel_y, right_funnel_image(c), put_copy);

        // The right funnel's direction is subtracted: the two start apart.
        const bool left_turned = bounce(p.left_funnel_y, p.left_funnel_dir, 1, kFunnelTop, kFunnelBottom);
        const bool right_turned = bounce(p.right_funnel_y, p.right_funnel_dir, -1, kFunnelTop, kFunnelBottom);
        if (left_turned) p.left_funnel_facing = maybe_turn(c.m, p.left_funnel_facing);
        if (right_turned) p.right_funnel_facing = maybe_turn(c.m, p.right_funnel_facing);

        if (end_of_pass(c, EndingKey::any)) return;

        p.mouse.m1 = 5;
        p.mouse.m2 = 1;
        c.m.mouse_driver_call(p.mouse);
        if (p.mouse.m2 % 2 != 0) {  // an even number of presses turns the arrows back again
            p.send_dir = i16((p.send_dir + 1) % 2);
            draw_send_arrow(c);
        }

        p.mouse.m1 = 5;
        p.mouse.m2 = 0;
        c.m.mouse_driver_call(p.mouse);
        if ((p.mouse.m1 & 1) == 0) continue;

        if (p.send_dir == 0) {
            for (int x = kLaunchX; x <= kThrowRightEnd; ++x) s.put_sprite(x, kFlightRow, c.sprites.ball, put_copy);
            p.ball_x = kThrowRightEnd + 1;
        } else {
            for (int x = kLaunchX; x >= kThrowLeftEnd; --x) s.put_sprite(x, kFlightRow, c.sprites.ball, put_copy);
            p.ball_x = kThrowLeftEnd - 1;
        }
        s.put_sprite(p.ball_x, kFlightRow, c.sprites.ball_eraser, put_copy);
        game2_flight(c);
        draw_send_arrow(c);
    }
}

void draw_send_arrow(PlayContext& c) {
    Screen& s = c.m.screen;
    s.put_sprite(kLaunchX, kFlightRow, c.sprites.ball, put_copy);  // also wipes the old arrows
    const char* head = c.play.send_dir == 0 ? ",92r5br1nm-2,-2nm-2,+2" : ",92r5br1bl7nm+2,-2nm+2,+2";
    for (const std::int16_t x : {std::int16_t{150}, std::int16_t{167}})
        draw_turtle(s, "c102bm=" + turtle_ref(x) + head);
}

void game2_flight(PlayContext& c) {
    PlayState& p = c.play;
    Screen& s = c.m.screen;
    const bool to_right = p.send_dir == 0;
    const int step = to_right ? 1 : -1;
    const std::int16_t target_y = to_right ? p.right_funnel_y : p.left_funnel_y;
    if (38 < target_y && target_y < 98) {
        // Flashed, so the ball flickers into the funnel and leaves it whole.
        for (int i = 0; i < kFlightSteps; ++i) {
            s.put_sprite(p.ball_x + step, kFlightRow, c.sprites.ball, put_xor);
            s.put_sprite(p.ball_x + step, kFlightRow, c.sprites.ball, put_xor);
            p.ball_x = i16(p.ball_x + step);
        }
        const bool mouth = (to_right ? p.right_funnel_facing : p.left_funnel_facing) == 1;
        p.score = i16(p.score + (mouth ? 1 : -1));
        show_score(c);
        if (c.setup.sound_on) {
            if (mouth)
                play_reward_sound(c.m);
            else
                play_penalty_sound(c.m);
        }
        return;
    }
    for (int i = 0; i < kFlightSteps; ++i) {
        s.put_sprite(p.ball_x + step, kFlightRow, c.sprites.ball, put_copy);
        p.ball_x = i16(p.ball_x + step);
    }
    s.put_sprite(p.ball_x - step, kFlightRow, c.sprites.ball_eraser, put_copy);
}

}  // namespace zk
