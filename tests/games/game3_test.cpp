#include <gtest/gtest.h>

#include "games/games.h"
#include "games/play_field.h"
#include "support/play_rig.h"
#include "support/tunes.h"

namespace zk {
namespace {

using namespace zk::testing;

struct Game3Rig : PlayRig {
    explicit Game3Rig(bool sound = false) : PlayRig(3, sound) {
        set_up_play_field(c);  // makes the two small donuts
        m.screen.clear_screen();
    }
};

TEST(Game3Launch, WindowsAlignmentScoreAndSound) {
    const struct {
        int lower_x, upper_x, funnel_x;
        int hits;          // donuts_hit after the launch
        int score_change;  // -1, 0 or +1
        int rewards, penalties;
    } cases[] = {
        // the lower donut's window (bx = funnel_x + 15), the upper one far away
        {100, 234, 53, 0, 0, 0, 0},  // bx 68
        {100, 234, 54, 1, -1, 0, 1},
        {100, 234, 162, 1, -1, 0, 1},  // bx 177
        {100, 234, 163, 0, 0, 0, 0},
        // the upper donut's window, the lower one far away
        {0, 150, 103, 0, 0, 0, 0},  // bx 118
        {0, 150, 104, 1, -1, 0, 1},
        {0, 150, 212, 1, -1, 0, 1},  // bx 227
        {0, 150, 213, 0, 0, 0, 0},
        // both, 35 apart: a point and the reward after each donut; 36 apart: as the lower alone
        {100, 135, 135, 2, +1, 2, 0},
        {100, 136, 135, 1, -1, 0, 1},
        {136, 100, 135, 1, -1, 0, 1},
    };
    for (const auto& k : cases) {
        for (const bool sound : {false, true}) {
            Game3Rig r(sound);
            PlayState& p = r.play;
            p.lower_donut_x = static_cast<std::int16_t>(k.lower_x);
            p.upper_donut_x = static_cast<std::int16_t>(k.upper_x);
            p.funnel_x = static_cast<std::int16_t>(k.funnel_x);
            p.mouse.m1 = 1;
            r.m.screen.put_sprite(p.funnel_x, 130, r.sprites.funnel_opens_up, put_copy);
            const std::size_t from = r.host.tones().size();
            game3_launch(r.c);
            const std::string what = std::to_string(k.lower_x) + " " + std::to_string(k.upper_x) + " " +
                                     std::to_string(k.funnel_x) + (sound ? " sound" : "");
            EXPECT_EQ(p.donuts_hit, k.hits) << what;
            EXPECT_EQ(p.score, k.score_change) << what;
            std::vector<Tone> tune;
            for (int i = 0; i < (sound ? k.rewards : 0); ++i) {
                const auto t = reward_tune();
                tune.insert(tune.end(), t.begin(), t.end());
            }
            if (sound && k.penalties) tune = penalty_tune();
            EXPECT_EQ(tones_since(r.host, from), tune) << what;
            // The ball climbed out of the funnel in flashes.
            EXPECT_TRUE(shows(r.m.screen, r.sprites.funnel_opens_up, k.funnel_x, 130)) << what;
            if (k.hits == 0) {
                EXPECT_TRUE(blank(r.m.screen, 0, 0, 319, 129)) << what;  // vanished at the top
            }
        }
    }
}

TEST(Game3Launch, NoButtonNoBall) {
    Game3Rig r;
    r.play.mouse.m1 = 0;
    r.play.donuts_hit = 9;
    const double t = r.m.pacer.now();
    game3_launch(r.c);
    EXPECT_EQ(r.play.donuts_hit, 9);
    EXPECT_LT(r.m.pacer.now() - t, 0.001);
}

TEST(Game3Passage, GlidesThroughTheDonuts) {
    {
        Game3Rig r;  // both: drift -2/3 takes it 31 pixels left, then +0.92 51 pixels right
        r.play.lower_donut_x = 100, r.play.upper_donut_x = 135, r.play.funnel_x = 135, r.play.mouse.m1 = 1;
        game3_launch(r.c);
        EXPECT_EQ(r.play.ball_x, 119 + 51);
    }
    {
        Game3Rig r;  // the upper only: it rises in the copy mode to row 60, then glides
        r.play.lower_donut_x = 0, r.play.upper_donut_x = 150, r.play.funnel_x = 150, r.play.mouse.m1 = 1;
        game3_launch(r.c);
        EXPECT_EQ(r.play.rise_end_y, 60);
        EXPECT_EQ(r.play.ball_x, 165);                   // a drift of 0.3 rounds away at every step
        EXPECT_TRUE(blank(r.m.screen, 0, 0, 319, 129));  // the eraser took the risen ball
    }
}

TEST(Game3Step, DonutsMoveOppositeAndBounce) {
    const struct {
        int lower_x, lower_dir, lower_speed, upper_x, upper_dir, upper_speed;
        int lower_to, lower_dir_to, upper_to, upper_dir_to;
    } cases[] = {
        {124, 1, 3, 124, 1, 5, 127, 1, 119, 1},    // the first pass: lower right, upper left
        {230, 1, 7, 4, 1, 7, 223, -1, 11, -1},     // both bounce
        {100, 1, 0, 100, -1, 0, 100, 1, 100, -1},  // speed 0 stays
        {3, -1, 5, 232, -1, 4, 8, 1, 228, 1},     {234, 1, 0, 0, 1, 0, 234, 1, 0, 1},
    };
    for (const auto& k : cases) {
        Game3Rig r;
        PlayState& p = r.play;
        p.lower_donut_x = static_cast<std::int16_t>(k.lower_x),
        p.lower_donut_dir = static_cast<std::int16_t>(k.lower_dir);
        p.upper_donut_x = static_cast<std::int16_t>(k.upper_x),
        p.upper_donut_dir = static_cast<std::int16_t>(k.upper_dir);
        force_speeds(r.m, {k.lower_speed, k.upper_speed});
        game3_step(r.c);
        EXPECT_EQ(p.lower_donut_x, k.lower_to) << k.lower_x;
        EXPECT_EQ(p.lower_donut_dir, k.lower_dir_to) << k.lower_x;
        EXPECT_EQ(p.upper_donut_x, k.upper_to) << k.upper_x;
        EXPECT_EQ(p.upper_donut_dir, k.upper_dir_to) << k.upper_x;
        // Drawn where the previous pass left them.
        EXPECT_TRUE(shows(r.m.screen, r.sprites.donut_lower, k.lower_x, 60));
        EXPECT_TRUE(shows(r.m.screen, r.sprites.donut_upper, k.upper_x, 0));
    }
}

TEST(Game3Step, StepsTheFunnelAndLaunchesAfterTheDonutsMoved) {
    Game3Rig r;
    PlayState& p = r.play;
    // Before the move the ball would miss the lower donut; after it, it goes through.
    p.lower_donut_x = 61, p.upper_donut_x = 234, p.funnel_x = 134;
    force_speeds(r.m, {7, 0});
    r.m.mouse_motion(-1);
    r.m.mouse_button(0, true);
    game3_step(r.c);
    EXPECT_EQ(p.funnel_x, 130);
    EXPECT_EQ(p.lower_donut_x, 68);
    EXPECT_EQ(p.donuts_hit, 1);  // bx 145: outside the window of 61 and of the unmoved funnel's 149
    EXPECT_EQ(p.score, -1);
}

}  // namespace
}  // namespace zk
