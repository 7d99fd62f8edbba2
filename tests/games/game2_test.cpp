#include <gtest/gtest.h>

#include "games/games.h"
#include "games/play_field.h"
#include "support/play_rig.h"
#include "support/tunes.h"

namespace zk {
namespace {

using namespace zk::testing;

struct ScriptedRig : ScriptedPlayRig {
    explicit ScriptedRig(const std::string& script, bool sound = false) : ScriptedPlayRig(2, sound, script) {}
};

TEST(Game2Run, FirstPassShowsBothFunnelsMouthsInAndArrowsRight) {
    PlayRig r(2);
    r.play.start_time = r.m.play_clock();
    r.m.key("x");  // ends the game at the key test of the first pass
    game2_run(r.c);
    const Screen& s = r.m.screen;
    EXPECT_TRUE(shows(s, r.sprites.funnel_opens_right, 3, 62));
    EXPECT_TRUE(shows(s, r.sprites.funnel_opens_left, 245, 62));
    EXPECT_EQ(r.play.left_funnel_y, 63);   // downwards
    EXPECT_EQ(r.play.right_funnel_y, 61);  // upwards
    EXPECT_EQ(r.play.send_dir, 0);
    for (int x : {150, 167}) {
        for (int i = 0; i <= 5; ++i) EXPECT_EQ(s.pixel(x + i, 92), 102) << x;
        EXPECT_EQ(s.pixel(x + 6, 92), 102);
        EXPECT_EQ(s.pixel(x + 4, 90), 102);
        EXPECT_EQ(s.pixel(x + 4, 94), 102);
        EXPECT_NE(s.pixel(x + 1, 90), 102);
    }
    EXPECT_TRUE(blank(s, 0, 192, 319, 199));  // ended before the time was printed
}

TEST(Game2Run, AnyKeyOrTheTimeEndsIt) {
    for (const std::string& key : std::vector<std::string>{"x", "\x1b", std::string("\0;", 2), " "}) {
        PlayRig r(2);
        r.play.start_time = r.m.play_clock();
        r.m.key(key);
        game2_run(r.c);
        EXPECT_TRUE(r.m.keyboard.empty());
        EXPECT_EQ(r.play.left_funnel_y, 63) << "one pass";
    }
    PlayRig r(2);
    r.play.start_time = r.m.play_clock() - 59.6;  // 0.4 s left rounds to 0
    game2_run(r.c);
    EXPECT_LE(r.play.time_left, 0);
    EXPECT_EQ(r.play.left_funnel_y, 63);
    EXPECT_TRUE(blank(r.m.screen, 0, 192, 319, 199));
}

TEST(Game2Run, RightButtonPressesTurnTheArrows) {
    const struct { int presses, send_dir; } cases[] = {{1, 1}, {2, 0}, {3, 1}};
    for (const auto& k : cases) {
        std::string script;
        for (int i = 0; i < k.presses; ++i) script += "press right\nrelease right\n";
        // The presses come after the game's own reset of the driver, which would clear them.
        ScriptedRig r("run 0.001\n" + script + "run 0.2\nkey x\nrun 10\n");
        game2_run(r.c);
        EXPECT_EQ(r.play.send_dir, k.send_dir) << k.presses;
        const int head = k.send_dir == 0 ? 150 + 6 : 150 - 1;
        EXPECT_EQ(r.m.screen.pixel(head, 92), 102) << k.presses;
    }
}

TEST(Game2Run, BouncesAtBothEndsMayTurnTheFunnels) {
    for (std::uint32_t state : {0x123456u, 0x654321u, 0xABCDEFu, 0x0F0F0Fu}) {
        ScriptedRig r("run 1.3\nkey x\nrun 10\n");
        r.m.random.set_state(state);
        Random next = r.m.random;
        // The right funnel turns at the top in pass 63, the left one at the bottom in pass 67.
        const auto right_facing = round_int(1.0f - next.next_unit());
        const auto left_facing = round_int(1.0f - next.next_unit());
        game2_run(r.c);
        ASSERT_EQ(r.play.right_funnel_dir, -1) << "ran too short";
        ASSERT_EQ(r.play.left_funnel_dir, -1);
        ASSERT_GT(r.play.right_funnel_y, 1) << "ran too long";
        EXPECT_EQ(r.play.left_funnel_y + r.play.right_funnel_y, 132);  // 194 - n and n - 62 after n passes
        EXPECT_EQ(r.play.right_funnel_facing, right_facing) << state;
        EXPECT_EQ(r.play.left_funnel_facing, left_facing) << state;
        // Each shows the sprite of its facing; the last put is one step behind.
        const Screen& s = r.m.screen;
        const SpriteImage& left = left_facing ? r.sprites.funnel_opens_right : r.sprites.funnel_opens_left;
        const SpriteImage& right = right_facing ? r.sprites.funnel_opens_left : r.sprites.funnel_opens_right;
        EXPECT_TRUE(shows(s, left, 3, r.play.left_funnel_y + 1));
        EXPECT_TRUE(shows(s, right, 245, r.play.right_funnel_y - 1));
    }
}

TEST(Game2Flight, CatchWindowFacingAndScore) {
    const struct {
        int send_dir, funnel_y, facing, score_change, end_x;
    } cases[] = {
        {0, 38, 1, 0, 261}, {0, 39, 1, +1, 261}, {0, 97, 1, +1, 261}, {0, 98, 1, 0, 261}, {0, 60, 0, -1, 261},
        {1, 38, 1, 0, 29},  {1, 39, 1, +1, 29},  {1, 97, 0, -1, 29},  {1, 98, 0, 0, 29},
    };
    for (const auto& k : cases) {
        for (const bool sound : {false, true}) {
            PlayRig r(2, sound);
            PlayState& p = r.play;
            p.send_dir = static_cast<std::int16_t>(k.send_dir);
            p.ball_x = k.send_dir == 0 ? 211 : 79;
            p.score = 0;
            // The other funnel in its window with the other facing, to show it plays no part.
            if (k.send_dir == 0)
                p.right_funnel_y = static_cast<std::int16_t>(k.funnel_y),
                p.right_funnel_facing = static_cast<std::int16_t>(k.facing), p.left_funnel_y = 60,
                p.left_funnel_facing = static_cast<std::int16_t>(1 - k.facing);
            else
                p.left_funnel_y = static_cast<std::int16_t>(k.funnel_y),
                p.left_funnel_facing = static_cast<std::int16_t>(k.facing), p.right_funnel_y = 60,
                p.right_funnel_facing = static_cast<std::int16_t>(1 - k.facing);
            const int fx = k.send_dir == 0 ? 245 : 3;
            if (k.score_change != 0) r.m.screen.put_sprite(fx, k.funnel_y, r.sprites.funnel_opens_left, put_copy);
            const auto before = snapshot(r.m.screen);
            const std::size_t tones = r.host.tones().size();
            game2_flight(r.c);
            const std::string what =
                std::to_string(k.send_dir) + " " + std::to_string(k.funnel_y) + " " + std::to_string(k.facing);
            EXPECT_EQ(p.score, k.score_change) << what;
            EXPECT_EQ(p.ball_x, k.end_x) << what;
            const auto heard = tones_since(r.host, tones);
            if (k.score_change == 0) {
                EXPECT_TRUE(heard.empty()) << what;
                // Flown past in the copy mode and wiped where it stopped.
                EXPECT_TRUE(blank(r.m.screen, k.send_dir == 0 ? 211 : 0, 0, k.send_dir == 0 ? 319 : 111, 199)) << what;
            } else {
                auto now = snapshot(r.m.screen);
                // Only the score changed: the flashes left the funnel as it was.
                for (int y = 192; y < 200; ++y)
                    for (int x = 0; x < 320; ++x) now[y * 320 + x] = before[y * 320 + x];
                EXPECT_EQ(now, before) << what;
                EXPECT_EQ(row_text(r.m.screen, 25, 36, 38), k.score_change > 0 ? " 1 " : "-1 ") << what;
                const auto tune = k.score_change > 0 ? reward_tune() : penalty_tune();
                EXPECT_EQ(heard, sound ? tune : std::vector<Tone>{}) << what;
            }
        }
    }
}

TEST(Game2Run, AHeldLeftButtonThrowsFromTheMiddle) {
    ScriptedRig r("press left\nrun 0.1\nrelease left\nkey x\nrun 10\n");
    game2_run(r.c);
    // Thrown right at the funnel at about y 60, facing the middle: one ball, one point.
    EXPECT_EQ(r.play.score, 1);
    EXPECT_EQ(r.play.ball_x, 261);
    EXPECT_EQ(r.m.screen.pixel(156, 92), 102);  // the next ball waits with its arrows
    EXPECT_EQ(row_text(r.m.screen, 25, 36, 38), " 1 ");
}

}  // namespace
}  // namespace zk
