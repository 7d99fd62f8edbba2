/*
 * Checks the parts the three games share: the status line, the test that ends a game, the starting
 * values and pictures, funnel steering, the flashing ball step and the two tunes. Tests put values
 * into the play state or feed keys and mouse motion to the simulated machine, call one shared
 * function, then compare the state, the text cells, the pixels or the recorded tones. Most of the
 * tables sit on the edges of a range, since the games rely on these functions to keep numbers in
 * their columns and sprites on the screen.
 */
#include <gtest/gtest.h>

#include "games/play_field.h"
#include "screen/metal.h"
#include "support/play_rig.h"
#include "support/tunes.h"

namespace zk {
namespace {

using namespace zk::testing;

// The sign takes column 36 and the digits start at 37, so four digits end in column 40, the last
// one. Such a number has no room for its trailing blank, which would run past the end of the
// bottom row and could scroll the picture. Larger values are shown as 9999 or -9999 for the same
// reason.
TEST(StatusLine, ScoreAndTimeFitTheirColumns) {
    PlayRig r;
    const struct {
        int score;
        const char* shown;  // columns 35 to 40
    } scores[] = {
        {0, "  0   "},    {-1, " -1   "},    {10, "  10  "},   {999, "  999 "},   {-999, " -999 "},
        {1000, "  1000"}, {-1000, " -1000"}, {9999, "  9999"}, {32767, "  9999"}, {-32768, " -9999"},
    };
    for (const auto& c : scores) {
        r.m.screen.clear_screen();
        r.play.score = static_cast<std::int16_t>(c.score);
        show_score(r.c);
        EXPECT_EQ(row_text(r.m.screen, 25, 35, 40), c.shown) << c.score;
        EXPECT_EQ(r.m.screen.scrolls(), 0u) << c.score;  // the play field never moves
        EXPECT_EQ(cell_colour(r.m.screen, 25, 37), 47);
    }
    // The trailing blank wipes a digit a longer value left.
    r.m.screen.clear_screen();
    // 10 fills columns 37 and 38; the blank printed after 9 lands on 38 and removes the old 0.
    r.play.score = 10;
    show_score(r.c);
    r.play.score = 9;
    show_score(r.c);
    EXPECT_EQ(row_text(r.m.screen, 25, 36, 40), " 9   ");

    r.m.screen.clear_screen();
    r.play.time_left = 60;
    show_time_left(r.c);
    EXPECT_EQ(row_text(r.m.screen, 25, 23, 26), " 60 ");
    EXPECT_EQ(cell_colour(r.m.screen, 25, 24), 37);
    r.play.time_left = 9;
    show_time_left(r.c);
    EXPECT_EQ(row_text(r.m.screen, 25, 23, 26), " 9  ");
}

// The labels have to agree with the later updates: the 60 stands in columns 24 and 25 and the 0 in
// column 37, just where show_time_left and show_score put their digits. The text fills all 40
// columns of the bottom row, yet must not scroll.
TEST(StatusLine, LabelsBeforePlay) {
    PlayRig r;
    show_status_line(r.m.screen);
    const Screen& s = r.m.screen;
    const std::string line = "    ZUN KORBA   TIME = 60   SCORE = 0   ";
    EXPECT_EQ(row_text(s, 25, 1, 40), line);
    for (int col = 1; col <= 40; ++col) {
        // The colour changes after columns 13 and 25; a blank cell has no lit pixels, so it reads
        // as 0.
        const int colour = col <= 13 ? 35 : col <= 25 ? 37 : 47;
        EXPECT_EQ(cell_colour(s, 25, col), line[col - 1] == ' ' ? 0 : colour) << "column " << col;
    }
    EXPECT_EQ(s.scrolls(), 0u);
}

TEST(EndOfPass, TheKeyOrTheClockEndsTheGame) {
    // The length is given because the key starts with a zero character, which would otherwise end
    // the string at once.
    const std::string esc = "\x1b", up = std::string("\0H", 2);
    // The time left is 60 minus the seconds played, rounded: 59.4 leaves 0.6, shown as 1, while
    // 59.6 leaves 0.4, which rounds to 0 and ends the game. A key that ends it still gets
    // time_left updated, but nothing is printed. The cursor starts at column 23, so four
    // characters leave it at 27, three at 26, and a clock that ran out at 23.
    const struct {
        EndingKey ending;
        std::string key;  // waiting in the buffer at the end of the pass
        double played;    // seconds since the start
        bool ends;
        int time_left;
        const char* shown;  // columns 23 to 26
        int cursor_col;     // on row 25 after the pass, 0 when the time was not placed
    } cases[] = {
        {EndingKey::esc, "", 0, false, 60, " 60 ", 27},   {EndingKey::esc, "x", 10.2, false, 50, " 50 ", 27},
        {EndingKey::esc, up, 0, false, 60, " 60 ", 27},   {EndingKey::esc, esc, 30, true, 30, "    ", 0},
        {EndingKey::any, "x", 30, true, 30, "    ", 0},   {EndingKey::any, up, 30, true, 30, "    ", 0},
        {EndingKey::any, "", 50.6, false, 9, " 9  ", 26}, {EndingKey::esc, "", 59.4, false, 1, " 1  ", 26},
        {EndingKey::esc, "", 59.6, true, 0, "    ", 23},  {EndingKey::any, "", 75, true, -15, "    ", 23},
    };
    for (const auto& k : cases) {
        const std::string what = (k.ending == EndingKey::any ? "any key, " : "Esc, ") + std::to_string(k.played);
        PlayRig r;
        // Moving the start back stands for time played, without waiting for it.
        r.play.start_time = r.m.play_clock() - k.played;
        if (!k.key.empty()) r.m.key(k.key);
        EXPECT_EQ(end_of_pass(r.c, k.ending), k.ends) << what;
        EXPECT_EQ(r.play.time_left, k.time_left) << what;
        EXPECT_TRUE(r.m.keyboard.empty()) << what << ": the key is taken either way";
        EXPECT_EQ(row_text(r.m.screen, 25, 23, 26), k.shown) << what;
        // The time's place and colour are set in every pass the key did not end, the last one too.
        if (k.cursor_col) {
            EXPECT_EQ(r.m.screen.text_row(), 25) << what;
            EXPECT_EQ(r.m.screen.text_col(), k.cursor_col) << what;
            EXPECT_EQ(r.m.screen.text_colour(), 37) << what;
        } else {
            EXPECT_NE(r.m.screen.text_row(), 25) << what;
        }
    }
}

TEST(SetUp, InitialValuesAndFirstPictures) {
    for (int game = 1; game <= 3; ++game) {
        PlayRig r(game);
        PlayState& p = r.play;
        // Wrong values on purpose, as if left by an earlier game, so a field that set-up forgets
        // shows up below.
        p.funnel_x = p.funnel_y = p.lower_donut_x = p.upper_donut_x = p.pass_count = p.ball_x = p.donut_x = 77;
        p.donut_dir = p.left_funnel_dir = p.lower_donut_dir = p.ball_dir = p.right_funnel_dir = p.upper_donut_dir = -1;
        const double before = r.m.pacer.now();
        set_up_play_field(r.c);
        EXPECT_EQ(p.funnel_x, 130);
        EXPECT_EQ(p.funnel_y, 130);
        EXPECT_EQ(p.lower_donut_x, 124);
        EXPECT_EQ(p.upper_donut_x, 124);
        EXPECT_EQ(p.pass_count, 0);
        EXPECT_EQ(p.ball_x, 1);
        EXPECT_EQ(p.donut_x, 5);
        for (auto dir :
             {p.donut_dir, p.left_funnel_dir, p.lower_donut_dir, p.ball_dir, p.right_funnel_dir, p.upper_donut_dir})
            EXPECT_EQ(dir, 1);
        // The start is rounded down to a tick, so it may lie up to 0.06 s before the reading but
        // not after it.
        EXPECT_LE(p.start_time, before + 0.001);  // the budget's clock, in whole timer ticks
        EXPECT_GT(p.start_time, before - 0.06);

        const Screen& s = r.m.screen;
        if (game == 2) {
            EXPECT_TRUE(shows(s, r.sprites.funnel_opens_right, 3, 62));
            EXPECT_TRUE(shows(s, r.sprites.funnel_opens_left, 245, 62));
        } else {
            EXPECT_TRUE(shows(s, r.sprites.funnel_opens_up, 130, 130));
        }
        if (game == 3) {
            // The small donut stays on the screen, and both donut sprites are its rectangle.
            Screen expected;
            // Drawn on a separate screen as the reference. The centre (160, 90) less half the
            // size, 42 and 30, gives the corner (118, 60) of the 85 by 61 rectangle.
            draw_small_donut(expected, 160, 90);
            for (const SpriteImage* image : {&r.sprites.donut_upper, &r.sprites.donut_lower}) {
                ASSERT_EQ(image->width(), 85);
                ASSERT_EQ(image->height(), 61);
                EXPECT_TRUE(shows(s, *image, 118, 60));
                bool same = true;
                for (int y = 0; y < 61; ++y)
                    for (int x = 0; x < 85; ++x) same &= image->at(x, y) == expected.pixel(118 + x, 60 + y);
                EXPECT_TRUE(same);
            }
            EXPECT_EQ(r.sprites.donut_upper.at(42, 30), 0);        // the hole
            EXPECT_EQ(r.sprites.donut_upper.at(42 + 16, 30), 16);  // the inner ring
        }
    }
}

// Only the sign of the motion counts: 100 and 1 both move the funnel by 4. The result is held
// within 0 to 256, so 2 - 4 becomes 0 and 254 + 4 becomes 256. Motion against an edge still
// redraws the funnel, whereas no motion draws nothing.
TEST(SteerFunnel, FourPixelsTowardsTheMotionWithinTheEdges) {
    const struct {
        int from, motion, to;
        bool drawn;
    } cases[] = {
        {130, 100, 134, true}, {130, -1, 126, true}, {0, -5, 0, true},     {2, -5, 0, true},
        {256, 1, 256, true},   {254, 9, 256, true},  {130, 0, 130, false},
    };
    for (const auto& k : cases) {
        PlayRig r;
        r.play.funnel_x = static_cast<std::int16_t>(k.from);
        r.m.mouse_motion(k.motion);
        steer_funnel(r.c);
        EXPECT_EQ(r.play.funnel_x, k.to) << k.from << " " << k.motion;
        EXPECT_EQ(shows(r.m.screen, r.sprites.funnel_opens_up, k.to, 130), k.drawn) << k.from << " " << k.motion;
        EXPECT_EQ(!blank(r.m.screen, 0, 130, 319, 190), k.drawn);
    }
}

// Steering also refreshes the button state that the drop and launch code reads, so it must not
// lose a press while it uses up the motion.
TEST(SteerFunnel, LeavesTheButtonsAndTakesTheMotionOnce) {
    PlayRig r;
    r.m.mouse_motion(3);
    r.m.mouse_button(0, true);
    steer_funnel(r.c);
    EXPECT_EQ(r.play.funnel_x, 134);
    EXPECT_EQ(r.play.mouse.m1 & 1, 1);
    steer_funnel(r.c);  // the motion was counted once
    EXPECT_EQ(r.play.funnel_x, 134);
    r.m.mouse_button(0, false);
    r.m.mouse_button(1, true);
    steer_funnel(r.c);
    EXPECT_NE(r.play.mouse.m1, 0);  // any button counts for the games
}

// The sum is rounded to the nearest whole number, halves to the even one: 100.5 gives 100 but
// 101.5 gives 102. A result of 0 or 281 comes back to 1 or 280. Since ball_x keeps no fraction, a
// drift of 0.4 never adds up over several steps.
TEST(FlashBallStep, RoundsNudgesAndLeavesTheScreenAlone) {
    const struct {
        int x;
        float drift;
        int to;
    } cases[] = {
        {1, -1.0f, 1},     {0, 0.0f, 1},     {280, 1.0f, 280}, {281, 0.0f, 280}, {100, 0.4f, 100},
        {100, -0.4f, 100}, {100, 0.5f, 100}, {101, 0.5f, 102}, {50, 1.6f, 52},   {50, -1.6f, 48},
    };
    PlayRig r;
    // The donut covers rows 30 to 90, so a ball flashed at row 40 crosses drawn pixels; on a blank
    // screen a flash that erased instead of restoring would pass unnoticed.
    draw_small_donut(r.m.screen, 150, 60);
    const auto before = snapshot(r.m.screen);
    for (const auto& k : cases) {
        r.play.ball_x = static_cast<std::int16_t>(k.x);
        r.play.drift = k.drift;
        flash_ball_step(r.c, 40);
        EXPECT_EQ(r.play.ball_x, k.to) << k.x << " " << k.drift;
    }
    EXPECT_EQ(snapshot(r.m.screen), before);
}

TEST(Tunes, RewardAndPenaltyInOrder) {
    PlayRig r;
    std::size_t from = r.host.tones().size();
    play_reward_sound(r.m);
    const auto reward = tones_since(r.host, from);
    EXPECT_EQ(reward.size(), 135u);
    // The literal tones below hold even if the helper that builds the expected tune is changed
    // along with the player.
    EXPECT_EQ(reward, reward_tune());
    // The first triple sounds five times with four pauses before the run goes on.
    EXPECT_EQ(reward[22], (Tone{4000, 0.08}));
    EXPECT_EQ(reward[23], (Tone{2037, 0.08}));
    EXPECT_EQ(reward[24], (Tone{1370, 0.08}));
    EXPECT_EQ(reward[25], (Tone{30000, 0.1}));
    // Each round is three tones and a pause, so the fifth starts at 22 + 4 * 4 = 38 and the next
    // triple three tones later, at 41.
    EXPECT_EQ(reward[22 + 4 * 4 + 3], (Tone{3850, 0.08}));

    from = r.host.tones().size();
    play_penalty_sound(r.m);
    const auto penalty = tones_since(r.host, from);
    EXPECT_EQ(penalty.size(), 116u);
    EXPECT_EQ(penalty, penalty_tune());
    EXPECT_EQ(penalty[0], (Tone{100, 0.08}));
    EXPECT_EQ(penalty[1], (Tone{87, 0.08}));
    EXPECT_EQ(penalty[2], (Tone{70, 0.08}));
    // The penalty has no lead-in, so the same count from 0 puts its second triple at 19.
    EXPECT_EQ(penalty[4 * 4 + 3], (Tone{200, 0.08}));
    EXPECT_EQ(penalty.back(), (Tone{100, 0.1}));
}

}  // namespace
}  // namespace zk
