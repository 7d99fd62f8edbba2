// A score far beyond what the status line holds, played on for a whole minute with the button
// held: the status line shows the value stopped at four digits and never scrolls the field; the
// end screen, the points screen and the table carry the real score.
#include <gtest/gtest.h>

#include "hostile_player.h"
#include "shell/screens.h"

namespace zk {
namespace {

using namespace zk::testing;

TEST(HostileScore, BeyondTheStatusLineTheFieldStaysAndTheTableKeepsTheEntries) {
    const struct {
        int game, start;
    } cases[] = {
        {1, 9999}, {1, -9999}, {2, 9999}, {2, -9999}, {3, 9999},   {3, -9999},
        {1, 999},  {2, -999},  {3, 1000}, {2, 32000}, {3, -32000},
    };
    for (const auto& c : cases) {
        const std::string what = "game " + std::to_string(c.game) + " from " + std::to_string(c.start);
        HostileRig r;
        r.p.sprites = captured_sprites();
        r.p.setup = {"Maximilian", 0, static_cast<std::int16_t>(c.game)};
        fill_default_scores(r.p.scores);
        enter_score(r.p.scores, c.game, 0, r.p.setup.player_name);  // the points screen before the game
        r.player.buttons = Buttons::left_held;
        r.player.motion = 5;  // games 1 and 3: the funnel goes to the right edge and stays
        r.player.wait_key = "n";

        set_up_play_screen(r.p);
        const std::uint64_t scrolls = r.m.screen.scrolls();
        r.p.play.score = static_cast<std::int16_t>(c.start);
        run_main_loop(r.p);
        const int score = r.p.play.score;
        EXPECT_NE(score, c.start) << what << ": no point was scored or lost in a minute";
        EXPECT_EQ(r.m.screen.scrolls(), scrolls) << what << ": the play field scrolled";
        EXPECT_EQ(trimmed(row_text(r.m.screen, 25, 36, 40)), shown_score(score)) << what;
        EXPECT_EQ(row_text(r.m.screen, 25, 29, 35), "SCORE =") << what;

        EXPECT_FALSE(run_end_of_game(r.m, r.p.sprites, r.p.scores, r.p.setup, r.p.play)) << what;
        const std::vector<Ranked> want = ranked(c.game, "Maximilian", score);
        expect_table(r.p.scores, c.game, want, what);
        ASSERT_EQ(r.player.points_screens.size(), 1u) << what;
        expect_listing(r.player.points_screens[0], c.game, want, what);
    }
}

}  // namespace
}  // namespace zk
