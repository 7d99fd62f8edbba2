/*
 * Checks the high score table and the screen that lists it. The table tests enter scores and
 * compare the three ranks of one game. The screen tests queue a key, let show_points_screen run to
 * its end, then read text, colours and sprites back from the rig's screen.
 */
#include <gtest/gtest.h>

#include "scores/high_scores.h"
#include "scores/points_screen.h"
#include "support/play_rig.h"

namespace zk {
namespace {

using namespace zk::testing;

// The defaulted comparison lets whole rankings be checked as vectors in a single EXPECT_EQ.
struct Row {
    std::string name;
    int points;
    bool operator==(const Row&) const = default;
};

// Ranks count from 1, so index 0 is skipped. Names are looked up by rank alone, points by rank and
// game.
std::vector<Row> ranks(const HighScoreTable& t, int game) {
    return {{t.names[1], t.points[1][game]}, {t.names[2], t.points[2][game]}, {t.names[3], t.points[3][game]}};
}

TEST(HighScores, DefaultsAndTheNewcomerWinsTies) {
    const struct {
        int game, score;
        std::vector<Row> after;
    } cases[] = {
        {1, 0, {{"Clinky", 40}, {"Clanky", 30}, {"Ada", 0}}},   {1, 40, {{"Ada", 40}, {"Clinky", 40}, {"Clanky", 30}}},
        {1, 39, {{"Clinky", 40}, {"Ada", 39}, {"Clanky", 30}}}, {2, 81, {{"Ada", 81}, {"Clinky", 80}, {"Clanky", 70}}},
        {2, 69, {{"Clinky", 80}, {"Clanky", 70}, {"Ada", 69}}}, {3, 10, {{"Clinky", 20}, {"Ada", 10}, {"Clanky", 10}}},
        {3, -5, {{"Clinky", 20}, {"Clanky", 10}, {"Ada", -5}}},
    };
    // Each case gets a fresh table. The newcomer takes rank three whatever its score, even -5, and
    // climbs from there: in game 1 a 40 equals Clinky's 40 and goes above it, pushing Clanky's 30
    // to third.
    for (const auto& k : cases) {
        HighScoreTable t;
        fill_default_scores(t);
        enter_score(t, k.game, static_cast<std::int16_t>(k.score), "Ada");
        EXPECT_EQ(ranks(t, k.game), k.after) << k.game << " " << k.score;
    }
}

TEST(HighScores, ReplayStartsFromTheDefaultsAndRankThreeIsTheNewest) {
    HighScoreTable t;
    EXPECT_EQ(ranks(t, 2), (std::vector<Row>{{"", 0}, {"", 0}, {"", 0}}));
    fill_default_scores(t);
    enter_score(t, 2, 0, "Ada");
    // The second entry replaces the Ada with 0 points at rank three and then rises to the top, so
    // she is listed once.
    enter_score(t, 2, 99, "Ada");
    EXPECT_EQ(ranks(t, 2), (std::vector<Row>{{"Ada", 99}, {"Clinky", 80}, {"Clanky", 70}}));
    enter_score(t, 1, 12, "Bo");  // the names are shared by the three games
    // The refill restores ranks one and two but leaves rank three alone: Bo keeps the 12 points of
    // game 1 and shows 0 in game 3, which he never played.
    fill_default_scores(t);
    EXPECT_EQ(ranks(t, 1), (std::vector<Row>{{"Clinky", 40}, {"Clanky", 30}, {"Bo", 12}}));
    EXPECT_EQ(ranks(t, 3), (std::vector<Row>{{"Clinky", 20}, {"Clanky", 10}, {"Bo", 0}}));
}

TEST(PointsScreen, ListsTheRanksInTheirColoursAndColumns) {
    const struct {
        int game, score;
        std::string name;
        const char* rows[4];  // rows 13 to 16, columns 12 to 30: between the lying funnels
    } cases[] = {
        {1, 0, "Ada", {"Clinky   40 Points ", "Clanky   30 Points ", "Ada       0 Points ", "                   "}},
        {3, -5, "", {"Clinky   20 Points ", "Clanky   10 Points ", "         -5 Points ", "                   "}},
        {2,
         123,
         "Fredrika",
         {"Fredrika 123 Points", "Clinky   80 Points ", "Clanky   70 Points ", "                   "}},
        {2, -999, "Ad", {"Clinky   80 Points ", "Clanky   70 Points ", "Ad       -999 Point", "                   "}},
        // A long name is cut in the listing, so every rank keeps its points on its own row.
        {1,
         50,
         "Maximiliana",
         {"Maximili 50 Points ", "Clinky   40 Points ", "Clanky   30 Points ", "                   "}},
        {1,
         0,
         "Bartholomew",
         {"Clinky   40 Points ", "Clanky   30 Points ", "Bartholo  0 Points ", "                   "}},
    };
    for (const auto& k : cases) {
        PlayRig r;
        fill_default_scores(r.scores);
        // The key has to be waiting before the call, because the screen does not return until it
        // gets one.
        r.m.key(" ");
        show_points_screen(r.m, r.sprites, r.scores, k.game, static_cast<std::int16_t>(k.score), k.name);
        const Screen& s = r.m.screen;
        EXPECT_EQ(row_text(s, 11, 17, 23), "GAME  " + std::to_string(k.game)) << k.name;
        // The window is 19 columns wide, so "-999 Points" loses its last letter at column 31. The
        // fourth row must stay blank, which shows that no name has wrapped.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(row_text(s, 13 + i, 12, 30), k.rows[i]) << k.name << " row " << 13 + i;
        // Column 26 lies inside the word Points in every case, whatever the width of the name and
        // number. Ranks one to three use colours 64 to 66.
        for (int rank = 1; rank <= 3; ++rank) EXPECT_EQ(cell_colour(s, 12 + rank, 26), 63 + rank);
        EXPECT_EQ(cell_colour(s, 11, 17), 32);
        EXPECT_TRUE(r.m.keyboard.empty());  // the key ended the screen and went with it
    }
    // The table keeps a long name whole.
    HighScoreTable t;
    fill_default_scores(t);
    PlayRig r;
    r.m.key(" ");
    // The 50 beats Clinky's 40, so the name to look for is at rank one. The listing's cut to eight
    // letters must not reach the table.
    show_points_screen(r.m, r.sprites, t, 1, 50, "Maximiliana");
    EXPECT_EQ(t.names[1], "Maximiliana");
}

TEST(PointsScreen, CapturesTheThreeFunnelsEveryTime) {
    PlayRig r;
    // Starts from empty sprites, so the sizes and pictures checked below can come only from this
    // call.
    r.sprites = Sprites{};
    r.m.key(" ");
    show_points_screen(r.m, r.sprites, r.scores, 2, 0, "Ada");
    const Screen& s = r.m.screen;
    const struct {
        const SpriteImage* image;
        int x, y, w, h;
    } funnels[] = {{&r.sprites.funnel_opens_right, 3, 68, 72, 61},
                   {&r.sprites.funnel_opens_left, 245, 68, 72, 61},
                   {&r.sprites.funnel_opens_up, 124, 136, 63, 61}};
    for (const auto& f : funnels) {
        EXPECT_EQ(f.image->width(), f.w);
        EXPECT_EQ(f.image->height(), f.h);
        // Each sprite must match the screen at the place it was captured from.
        EXPECT_TRUE(shows(s, *f.image, f.x, f.y));
    }
    // The mouths face the middle.
    EXPECT_NE(r.sprites.funnel_opens_right.at(71, 2), 0);  // the wide rim at the right
    // Row 2 lies above the narrow spout, so it has ink near the wide rim and background at the
    // other end. The left-facing funnel is probed the opposite way round.
    EXPECT_EQ(r.sprites.funnel_opens_right.at(2, 2), 0);
    EXPECT_NE(r.sprites.funnel_opens_left.at(0, 2), 0);
    EXPECT_EQ(r.sprites.funnel_opens_left.at(69, 2), 0);
    // The top funnel is picture only.
    EXPECT_NE(s.pixel(150, 5), 0);
}

}  // namespace
}  // namespace zk
