#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "input/errors.h"
#include "machine/machine.h"
#include "shell/screens.h"
#include "support/game_time_host.h"
#include "support/screen_probe.h"

namespace zk {
namespace {

using testing::cell_colours;
using testing::colours_in;

bool same_cells(const Screen& a, const Screen& b, int row) {
    for (int y = 8 * (row - 1); y < 8 * row; ++y)
        for (int x = 0; x < Screen::kWidth; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

struct Rig {
    testing::GameTimeHost host;
    Machine m{host};
    Sprites sprites;
    PlayerSetup setup;
    Rig(int game, int sound) {
        m.screen.set_screen_mode(Screen::kGraphicsMode);
        setup.game_number = static_cast<std::int16_t>(game);
        setup.sound_on = static_cast<std::int16_t>(sound);
    }
};

class InstructionsScreen : public ::testing::TestWithParam<int> {};

TEST_P(InstructionsScreen, RulesOnRowsEightToTwentyUnderGameNumber) {
    const int game = GetParam();
    Rig r(game, 1);
    show_instructions_screen(r.m, r.sprites, r.setup);
    const Screen& s = r.m.screen;

    // GAME, the blank of the number's sign, the digit.
    for (int col = 1; col <= 40; ++col) {
        const bool ink = (col >= 18 && col <= 21) || col == 23;
        EXPECT_EQ(cell_colours(s, 6, col, col), ink ? std::set<int>{32} : std::set<int>{}) << "column " << col;
    }
    Screen digit;
    digit.set_screen_mode(Screen::kGraphicsMode);
    digit.locate(6, 23);
    digit.set_text_colour(32);
    digit.print_text(std::to_string(game), Line::keep);
    EXPECT_EQ(colours_in(s, 176, 40, 183, 47), std::set<int>{32});
    for (int y = 40; y < 48; ++y)
        for (int x = 176; x < 184; ++x) ASSERT_EQ(s.pixel(x, y), digit.pixel(x, y));

    EXPECT_EQ(cell_colours(s, 7, 1, 40), std::set<int>{});
    for (int row = 8; row <= 20; ++row) {
        EXPECT_EQ(cell_colours(s, row, 1, 8), std::set<int>{}) << "row " << row;  // eight blanks
        EXPECT_EQ(cell_colours(s, row, 9, 40), std::set<int>{35}) << "row " << row;
    }
    EXPECT_EQ(cell_colours(s, 21, 1, 40), std::set<int>{});
    EXPECT_EQ(cell_colours(s, 22, 1, 40), std::set<int>{});

    // The first and the last line of each game's text, as a player reads them.
    const char* first[] = {"        This game is deceptively", "        This game has as its aim",
                           "        In this game you need to"};
    const char* last[] = {"        causes the ball to drop.", "        button sends a ball out.",
                          "        causes a ball to emerge."};
    Screen ref;
    ref.set_screen_mode(Screen::kGraphicsMode);
    ref.set_text_colour(35);
    ref.locate(8, 1);
    ref.print_text(first[game - 1], Line::end);
    ref.locate(20, 1);
    ref.print_text(last[game - 1], Line::end);
    EXPECT_TRUE(same_cells(s, ref, 8));
    EXPECT_TRUE(same_cells(s, ref, 20));
}

INSTANTIATE_TEST_SUITE_P(Games, InstructionsScreen, ::testing::Values(1, 2, 3));

TEST(InstructionsScreenArt, HaveFunAndItsExclamationMark) {
    Rig r(1, 1);
    show_instructions_screen(r.m, r.sprites, r.setup);
    const Screen& s = r.m.screen;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(colours_in(s, 134 + 6 * k, 176, 138 + 6 * k, 182), std::set<int>{48 + k}) << "HAVE " << k;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(colours_in(s, 166 + 6 * k, 176, 170 + 6 * k, 182), std::set<int>{48 + k}) << "FUN " << k;
    // The mark, at the scale FUN left: a bar on rows 176..179, a gap, a dot on rows 181 and 182.
    for (int y = 170; y <= 190; ++y) {
        const bool ink = (y >= 176 && y <= 179) || y == 181 || y == 182;
        EXPECT_EQ(s.pixel(186, y), ink ? 51 : 0) << "row " << y;
    }
    EXPECT_EQ(colours_in(s, 185, 170, 185, 199), std::set<int>{});
    EXPECT_EQ(colours_in(s, 187, 170, 199, 199), std::set<int>{});
    // INSTRUCTIONS across the top in twelve colours.
    EXPECT_EQ(colours_in(s, 88, 12, 228, 24), (std::set<int>{32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43}));
}

TEST(InstructionsScreenArt, BallAndEraserCaptured) {
    Rig r(3, 1);
    show_instructions_screen(r.m, r.sprites, r.setup);
    const Screen& s = r.m.screen;
    ASSERT_EQ(r.sprites.ball.width(), 33);
    ASSERT_EQ(r.sprites.ball.height(), 29);
    ASSERT_EQ(r.sprites.ball_eraser.width(), 33);
    ASSERT_EQ(r.sprites.ball_eraser.height(), 29);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 33; ++x) {
            ASSERT_EQ(r.sprites.ball.at(x, y), s.pixel(1 + x, 6 + y));  // the drawn ball stays on the screen
            ASSERT_EQ(r.sprites.ball_eraser.at(x, y), 0);
        }
    EXPECT_EQ(r.sprites.ball.at(16, 14), 0);   // the centre pixel, (17, 20)
    EXPECT_EQ(r.sprites.ball.at(17, 14), 30);  // the lightest ring around it
    EXPECT_EQ(r.sprites.ball.at(31, 14), 16);  // the rim

    // The eraser paints a rectangle of background wherever it goes.
    Screen t;
    t.set_screen_mode(Screen::kGraphicsMode);
    t.fill_box(0, 0, 319, 199, 9);
    t.put_sprite(200, 100, r.sprites.ball_eraser, put_copy);
    EXPECT_EQ(colours_in(t, 200, 100, 232, 128), std::set<int>{});
    EXPECT_EQ(colours_in(t, 199, 100, 199, 128), std::set<int>{9});
    EXPECT_EQ(colours_in(t, 233, 100, 233, 128), std::set<int>{9});
    EXPECT_EQ(colours_in(t, 200, 129, 232, 129), std::set<int>{9});
}

TEST(InstructionsScreenArt, OnlyGamesOneToThree) {
    for (int game : {0, 4}) {
        Rig r(game, 1);
        EXPECT_THROW(show_instructions_screen(r.m, r.sprites, r.setup), IllegalFunctionCall);
    }
}

// A host that looks at the screen once per demo pass: the pass is made longer than a frame and
// everything but the count is made free, so the pacer presents exactly once a pass, after the two
// puts; the screen is looked at in the pump that follows each present (the pacer pumps again at
// the pass's poll_key, with nothing new to see).
class PassWatcher final : public testing::GameTimeHost {
public:
    explicit PassWatcher(std::size_t passes) : passes_(passes) { set_time_limit(3600); }
    void present(const Screen& s) override {
        GameTimeHost::present(s);
        presented_ = true;
    }
    void speaker(const ToneSchedule& t) override { tones_by_pass.push_back({left_rows.size(), t}); }
    void pump(InputSink& sink, PumpReason why) override {
        const bool fresh = std::exchange(presented_, false);
        if (screen() && watching && fresh) {
            left_rows.push_back(ball_top(17));
            right_rows.push_back(ball_top(296));
            if (left_rows.size() == passes_) sink.key(" ");
        }
        GameTimeHost::pump(sink, why);
    }

    struct Tone {
        std::size_t pass;  // index of the pass that asked for it
        ToneSchedule schedule;
    };
    bool watching = false;
    std::vector<int> left_rows, right_rows;
    std::vector<Tone> tones_by_pass;

private:
    // The top row of the ball's sprite: its first ring lies two rows below it on the centre column.
    int ball_top(int x) const {
        for (int y = 0; y < Screen::kHeight; ++y)
            if (screen()->pixel(x, y) != 0) return y - 2;
        return -100;
    }
    std::size_t passes_;
    bool presented_ = false;
};

struct DemoRun {
    std::vector<int> rows;
    std::vector<PassWatcher::Tone> tones;
};

DemoRun watch_demo(int sound, std::size_t passes) {
    PassWatcher host(passes);
    Machine m(host);
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    Sprites sprites;
    PlayerSetup setup;
    setup.game_number = 1;
    setup.sound_on = static_cast<std::int16_t>(sound);
    show_instructions_screen(m, sprites, setup);
    CostModel& cost = m.pacer.model();
    cost.sprite_per_pixel = cost.sprite_call = cost.request = 0;
    cost.busy_wait_count = 2 * Pacer::kFrame / 5000;
    host.watching = true;
    run_bounce_demo(m, sprites, setup);
    EXPECT_EQ(host.left_rows, host.right_rows);  // the two balls stand at the same height
    EXPECT_TRUE(m.keyboard.empty());             // the key that ended it is dropped
    return {host.left_rows, host.tones_by_pass};
}

TEST(BounceDemo, BallsSpanRowsZeroTo171AndTurnWithATone) {
    const DemoRun run = watch_demo(1, 700);
    ASSERT_EQ(run.rows.size(), 700u);
    EXPECT_EQ(run.rows.front(), 6);
    EXPECT_EQ(*std::min_element(run.rows.begin(), run.rows.end()), 0);
    EXPECT_EQ(*std::max_element(run.rows.begin(), run.rows.end()), 171);  // its bottom row on 199
    std::vector<std::size_t> turns;                                       // passes whose put was the last before a turn
    for (std::size_t k = 1; k < run.rows.size(); ++k) {
        ASSERT_EQ(std::abs(run.rows[k] - run.rows[k - 1]), 1) << "pass " << k;
        if (k + 1 < run.rows.size() && (run.rows[k + 1] - run.rows[k]) != (run.rows[k] - run.rows[k - 1])) {
            EXPECT_TRUE(run.rows[k] == 171 || run.rows[k] == 0) << "turn at row " << run.rows[k];
            turns.push_back(k - 1);
        }
    }
    // The tone is asked for right after the put at 170 (going down) and at 1 (going up).
    ASSERT_EQ(run.tones.size(), 4u);
    ASSERT_EQ(turns.size(), 4u);
    for (std::size_t i = 0; i < run.tones.size(); ++i) {
        EXPECT_EQ(run.tones[i].pass, turns[i]);
        EXPECT_EQ(run.rows[run.tones[i].pass], i % 2 == 0 ? 170 : 1);
        EXPECT_EQ(run.tones[i].schedule.requested_hz, 400);
        EXPECT_EQ(run.tones[i].schedule.ticks, 1.0);
    }
    EXPECT_EQ(turns[0], 164u);             // rows 6 .. 170
    EXPECT_EQ(turns[1] - turns[0], 171u);  // 171 .. 1
    EXPECT_EQ(turns[2] - turns[1], 171u);  // 0 .. 170
}

TEST(BounceDemo, SilentWithSoundOff) {
    const DemoRun run = watch_demo(0, 400);
    EXPECT_EQ(run.rows.size(), 400u);
    EXPECT_TRUE(run.tones.empty());
}

TEST(BounceDemo, KeyTypedBeforehandEndsItAfterOnePass) {
    Rig r(2, 1);
    show_instructions_screen(r.m, r.sprites, r.setup);
    r.host.queue_key("x");
    r.host.set_time_limit(r.m.pacer.now() + 10);
    r.m.pacer.idle_until(r.m.pacer.now() + Pacer::kFrame);  // the key reaches the buffer
    ASSERT_FALSE(r.m.keyboard.empty());
    const double start = r.m.pacer.now();
    run_bounce_demo(r.m, r.sprites, r.setup);
    EXPECT_TRUE(r.m.keyboard.empty());
    EXPECT_LT(r.m.pacer.now() - start, 0.01);  // one pass: two puts and busy_wait(5000)
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 33; ++x) {
            ASSERT_EQ(r.m.screen.pixel(1 + x, 6 + y), r.sprites.ball.at(x, y));
            ASSERT_EQ(r.m.screen.pixel(280 + x, 6 + y), r.sprites.ball.at(x, y));
        }
}

}  // namespace
}  // namespace zk
