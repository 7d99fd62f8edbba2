// A key held down through every screen, the mouse thrown a million counts a frame, buttons held
// or clicked as fast as frames come: the program goes its way through the whole run to the
// closing notice. Games 1 and 3 run out of time under any key but Esc, game 2 ends on the first;
// the play field never scrolls, the status line shows the score, the table keeps its entries.
#include <gtest/gtest.h>

#include <climits>

#include "hostile_player.h"
#include "input/errors.h"
#include "shell/screens.h"

namespace zk {
namespace {

using namespace zk::testing;

constexpr int kHuge = 1000000;
constexpr int kNone = -1;

TEST(HostileHands, KeysHeldThroughEveryScreenAndAWildMouse) {
    const struct {
        const char* what;
        std::string held;
        int hold_for_games;
        int game;
        int motion;
        bool alternate;
        Buttons buttons;
        int rounds;
        bool runs_out;  // the game lasts its minute; otherwise the held key ends it at once
        int funnel_x;   // where the funnel ends up, kNone when not fixed
    } cases[] = {
        {"x held, the mouse still", "x", 99, 1, 0, false, Buttons::none, 1, true, 130},
        {"x held, a million right a frame, both buttons held", "x", 99, 3, kHuge, false, Buttons::both_held, 1, true,
         256},
        {"Up held, a million left a frame, rapid clicks", keys::extended(72), 99, 1, -kHuge, false,
         Buttons::rapid_clicks, 1, true, 0},
        {"a code page 437 letter held, the mouse swinging a million each way", "\x82", 99, 3, kHuge, true,
         Buttons::rapid_clicks, 1, true, kNone},
        {"Backspace held, the most negative motion, left held", "\b", 99, 1, INT_MIN, false, Buttons::left_held, 1,
         true, 0},
        {"y held through two rounds, a million right, rapid clicks", "y", 2, 3, kHuge, false, Buttons::rapid_clicks, 3,
         true, 256},
        {"Esc held", "\x1b", 99, 1, 0, false, Buttons::none, 1, false, kNone},
        {"Esc held, the mouse swinging, left held", "\x1b", 99, 3, kHuge, true, Buttons::left_held, 1, false, kNone},
        {"Enter held", "\r", 99, 2, 0, false, Buttons::none, 1, false, kNone},
        {"Space held, the largest motion, both buttons held", " ", 99, 2, INT_MAX, false, Buttons::both_held, 1, false,
         kNone},
        {"Tab held, rapid clicks", "\t", 99, 2, -kHuge, false, Buttons::rapid_clicks, 1, false, kNone},
        {"F10 held", keys::extended(68), 99, 2, 0, false, Buttons::left_held, 1, false, kNone},
    };
    for (const auto& c : cases) {
        HostileRig r;
        r.player.held = c.held;
        r.player.hold_for_games = c.hold_for_games;
        r.player.fallback_game = std::to_string(c.game);
        r.player.motion = c.motion;
        r.player.alternate = c.alternate;
        r.player.buttons = c.buttons;
        int rounds = 0;
        try {
            for (bool again = true; again;) {
                again = run_play_through(r.p);
                ++rounds;
                const std::string what = std::string(c.what) + ", round " + std::to_string(rounds);
                ASSERT_EQ(r.player.games.size(), static_cast<std::size_t>(rounds)) << what;
                const HostilePlayer::GameSeen& g = r.player.games.back();
                EXPECT_EQ(g.game, c.game) << what;
                EXPECT_EQ(r.p.setup.game_number, c.game) << what;
                EXPECT_EQ(g.scrolls, 0u) << what << ": the play field scrolled";
                EXPECT_EQ(trimmed(g.score_cells), shown_score(r.p.play.score)) << what;
                if (c.runs_out) {
                    EXPECT_GE(g.seconds, 59.4) << what;
                    EXPECT_LT(g.seconds, 100.0) << what;
                } else {
                    EXPECT_LT(g.seconds, 5.0) << what;
                }
                expect_table(r.p.scores, c.game, ranked(c.game, r.p.setup.player_name, r.p.play.score), what);
            }
            show_closing_notice(r.m);
        } catch (const QuitRequested&) {
            ADD_FAILURE() << c.what << ": the run did not end";
            continue;
        } catch (const IllegalFunctionCall&) {
            ADD_FAILURE() << c.what << ": Illegal function call";
            continue;
        }
        EXPECT_EQ(rounds, c.rounds) << c.what;
        EXPECT_FALSE(r.m.screen.graphics()) << c.what << ": the closing notice is on the text screen";
        if (c.funnel_x != kNone) { EXPECT_EQ(r.p.play.funnel_x, c.funnel_x) << c.what; }
        EXPECT_GE(r.p.play.funnel_x, 0) << c.what;
        EXPECT_LE(r.p.play.funnel_x, 256) << c.what;
    }
}

}  // namespace
}  // namespace zk
