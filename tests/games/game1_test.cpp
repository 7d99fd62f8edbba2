/*
 * Puts the first game's drop and its pass loop through single situations on a simulated machine. A
 * test sets the play state and mouse directly, calls game1_drop or game1_step, then reads back the
 * state, the screen and the recorded tones. The drop tests follow one falling ball to its outcome
 * and its sideways glide; the step tests cover the loop around it, which draws, moves, steers and
 * counts passes. A new PlayRig for each case keeps one case's screen and state out of the next,
 * and force_speeds fixes the donut's speed where the result depends on it.
 */
#include <gtest/gtest.h>

#include "games/games.h"
#include "games/play_field.h"
#include "support/play_rig.h"
#include "support/tunes.h"

namespace zk {
namespace {

using namespace zk::testing;

enum class Outcome { miss, catch_, swallow };

// Ball positions on both sides of each edge pin the windows. A donut at 100 swallows from 71 to
// 191, which is donut_x - 29 to donut_x + 91; a funnel at 130 catches from 101 to 183, which is
// funnel_x - 29 to funnel_x + 53. At 150 both windows match, and the donut has to win or the score
// would rise instead of fall.
TEST(Game1Drop, WindowsDecideTheOutcome) {
    const struct {
        int donut_x, funnel_x, ball_x;
        Outcome outcome;
    } cases[] = {
        // the donut's window: one pixel out, one pixel in, at both ends (the funnel far away)
        {100, 256, 70, Outcome::miss},
        {100, 256, 71, Outcome::swallow},
        {100, 0, 191, Outcome::swallow},
        {100, 0, 192, Outcome::miss},
        // the funnel's window, the donut far away
        {214, 130, 100, Outcome::miss},
        {214, 130, 101, Outcome::catch_},
        {5, 130, 183, Outcome::catch_},
        {5, 130, 184, Outcome::miss},
        // inside both: the donut wins
        {100, 130, 150, Outcome::swallow},
    };
    for (const auto& k : cases) {
        for (const bool sound : {false, true}) {
            PlayRig r(1, sound);
            r.play.donut_x = static_cast<std::int16_t>(k.donut_x);
            r.play.funnel_x = static_cast<std::int16_t>(k.funnel_x);
            r.play.ball_x = static_cast<std::int16_t>(k.ball_x);
            r.play.score = 5;
            // Starts at 1 so that a hit is seen to clear it and a miss to leave it alone.
            r.play.keep_passing = 1;
            r.play.mouse.m1 = 1;
            // Tones are counted from here, so whatever the rig may have played earlier stays out
            // of the comparison.
            const std::size_t tones = r.host.tones().size();
            game1_drop(r.c);
            const std::string what = std::to_string(k.donut_x) + " " + std::to_string(k.funnel_x) + " " +
                                     std::to_string(k.ball_x) + (sound ? " sound" : "");
            const auto heard = tones_since(r.host, tones);
            switch (k.outcome) {
                case Outcome::miss:
                    EXPECT_EQ(r.play.score, 5) << what;
                    EXPECT_EQ(r.play.keep_passing, 1) << what;
                    EXPECT_EQ(r.play.drop_end_y, 162) << what;
                    EXPECT_EQ(r.play.ball_x, k.ball_x) << what;
                    EXPECT_TRUE(shows(r.m.screen, r.sprites.ball, k.ball_x, 1)) << what;  // back on its row
                    EXPECT_TRUE(heard.empty()) << what;
                    break;
                case Outcome::catch_:
                    EXPECT_EQ(r.play.score, 6) << what;
                    EXPECT_EQ(r.play.keep_passing, 0) << what;
                    EXPECT_EQ(r.play.drop_end_y, 90) << what;
                    EXPECT_EQ(row_text(r.m.screen, 25, 36, 38), " 6 ") << what;
                    EXPECT_EQ(heard, sound ? reward_tune() : std::vector<Tone>{}) << what;
                    break;
                case Outcome::swallow:
                    EXPECT_EQ(r.play.score, 4) << what;
                    EXPECT_EQ(r.play.keep_passing, 0) << what;
                    EXPECT_EQ(r.play.drop_end_y, 2) << what;
                    EXPECT_EQ(row_text(r.m.screen, 25, 36, 38), " 4 ") << what;
                    EXPECT_EQ(heard, sound ? penalty_tune() : std::vector<Tone>{}) << what;
                    break;
            }
        }
    }
}

TEST(Game1Drop, NoButtonNoDrop) {
    PlayRig r;
    r.play.ball_x = 150;
    r.play.mouse.m1 = 0;
    // A value no drop ends at: if it survives, the call returned before working out a fall.
    r.play.drop_end_y = -7;
    game1_drop(r.c);
    EXPECT_EQ(r.play.drop_end_y, -7);
    EXPECT_TRUE(blank(r.m.screen, 0, 0, 319, 199));
}

TEST(Game1Drop, CaughtAndSwallowedBallsGlideToTheMiddle) {
    {
        // One pixel a row from 111 gives 111 + 35 = 146.
        PlayRig r;  // drift (130 - 111 + 15) / 34 = 1 over 35 rows
        r.play.funnel_x = 130, r.play.donut_x = 214, r.play.ball_x = 111, r.play.mouse.m1 = 1;
        // The funnel is drawn first because the glide passes over it, and only a picture already
        // there can show that the flashes restore it.
        r.m.screen.put_sprite(130, 130, r.sprites.funnel_opens_up, put_copy);
        game1_drop(r.c);
        EXPECT_EQ(r.play.ball_x, 146);
        EXPECT_TRUE(shows(r.m.screen, r.sprites.funnel_opens_up, 130, 130));  // flashed, not spoiled
        EXPECT_TRUE(blank(r.m.screen, 111, 1, 143, 89));                      // the eraser took the ball
    }
    {
        // The exact drift is 50 / 68, about 0.74, but ball_x is a whole number rounded at each
        // row, so the ball moves 69 pixels and ends at 80 + 69 = 149.
        PlayRig r;  // drift (100 - 80 + 30) / 68 rounds to one pixel a row over 69 rows
        r.play.funnel_x = 256, r.play.donut_x = 100, r.play.ball_x = 80, r.play.mouse.m1 = 1;
        r.m.screen.put_sprite(100, 35, r.sprites.donut, put_copy);
        game1_drop(r.c);
        EXPECT_EQ(r.play.ball_x, 149);
        EXPECT_TRUE(shows(r.m.screen, r.sprites.donut, 100, 35));
    }
}

// One pass: pass_count 99 makes the step return after it.
void one_pass(PlayRig& r) {
    r.play.pass_count = 99;
    game1_step(r.c);
    EXPECT_EQ(r.play.pass_count, 100);
}

TEST(Game1Step, BouncesOfTheDonutAndTheBall) {
    // The donut stays within 5 to 214, both ends allowed. A move that would leave the range is
    // made the other way from the old place, not cut off at the edge: 212 + 5 = 217 is too far, so
    // it goes to 212 - 5 = 207 and turns. 9 - 4 = 5 just fits and keeps its direction.
    const struct {
        int donut_x, donut_dir, speed, to_x, to_dir;
    } donuts[] = {
        {212, 1, 5, 207, -1}, {100, 1, 0, 100, 1}, {214, 1, 0, 214, 1},
        {7, -1, 3, 10, 1},    {9, -1, 4, 5, -1},   {207, 1, 7, 214, 1},
    };
    for (const auto& k : donuts) {
        PlayRig r;
        r.play.donut_x = static_cast<std::int16_t>(k.donut_x);
        r.play.donut_dir = static_cast<std::int16_t>(k.donut_dir);
        r.play.ball_x = 100;
        force_speeds(r.m, {k.speed});
        one_pass(r);
        EXPECT_EQ(r.play.donut_speed, k.speed);
        EXPECT_EQ(r.play.donut_x, k.to_x) << k.donut_x << " " << k.speed;
        EXPECT_EQ(r.play.donut_dir, k.to_dir) << k.donut_x << " " << k.speed;
    }
    // The ball follows the same rule within 1 to 280, at one pixel a pass.
    const struct {
        int x, dir, to_x, to_dir;
    } balls[] = {{280, 1, 279, -1}, {1, -1, 2, 1}, {279, 1, 280, 1}, {100, -1, 99, -1}};
    for (const auto& k : balls) {
        PlayRig r;
        r.play.ball_x = static_cast<std::int16_t>(k.x);
        r.play.ball_dir = static_cast<std::int16_t>(k.dir);
        one_pass(r);
        EXPECT_EQ(r.play.ball_x, k.to_x) << k.x;
        EXPECT_EQ(r.play.ball_dir, k.to_dir) << k.x;
    }
}

TEST(Game1Step, DrawsWhereThePreviousPassLeftThemThenMovesAndSteers) {
    PlayRig r;
    r.play.ball_x = 40, r.play.donut_x = 150, r.play.funnel_x = 130;
    force_speeds(r.m, {6});
    // The funnel is the exception to drawing before moving: it shows at its new place, 130 - 4 =
    // 126, within the same pass.
    r.m.mouse_motion(-2);
    one_pass(r);
    EXPECT_TRUE(shows(r.m.screen, r.sprites.ball, 40, 1));
    EXPECT_TRUE(shows(r.m.screen, r.sprites.donut, 150, 35));
    EXPECT_TRUE(shows(r.m.screen, r.sprites.funnel_opens_up, 126, 130));
    EXPECT_EQ(r.play.ball_x, 41);
    EXPECT_EQ(r.play.donut_x, 156);
}

TEST(Game1Step, ReturnsEveryHundredPassesOrAfterAHit) {
    {
        PlayRig r;
        game1_step(r.c);
        EXPECT_EQ(r.play.pass_count, 100);
        game1_step(r.c);
        EXPECT_EQ(r.play.pass_count, 200);
    }
    {
        PlayRig r;  // a catch in the 37th pass ends the step; the next one stops at 100
        // The button is down from the start, so the first pass already drops: the ball lies in the
        // funnel's window of 101 to 183, while the donut, held at 214 by speed 0, swallows only
        // from 185.
        r.play.pass_count = 36;
        r.play.funnel_x = 130, r.play.ball_x = 140, r.play.donut_x = 214, r.play.donut_dir = 1;
        force_speeds(r.m, {0});
        r.m.mouse_button(0, true);
        game1_step(r.c);
        EXPECT_EQ(r.play.pass_count, 37);
        EXPECT_EQ(r.play.score, 1);
        // With the button still down the next step could drop again and end early. It runs 63
        // passes although the catch cleared keep_passing, so the step has to set that flag again
        // itself.
        r.m.mouse_button(0, false);
        game1_step(r.c);
        EXPECT_EQ(r.play.pass_count, 100);
    }
    {
        // The first pass takes 32767 to -32768 and 68 more reach -32700, so the step ends after 69
        // passes.
        PlayRig r;  // the count wraps round, and -32700 is a multiple of a hundred as well
        r.play.pass_count = 32767;
        game1_step(r.c);
        EXPECT_EQ(r.play.pass_count, -32700);
    }
}

}  // namespace
}  // namespace zk
