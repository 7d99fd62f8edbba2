#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/screens.h"
#include "support/play_rig.h"

namespace zk {
namespace {

using namespace zk::testing;
namespace fs = std::filesystem;

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(EndScreen, TheScoreThenTheFunnelsMouthToMouth) {
    const fs::path dir = fs::temp_directory_path() / "zk_end_screen_test";
    fs::create_directories(dir);
    const struct {
        int score;
        const char* shown;  // columns 24 to 28 of row 12
    } cases[] = {{0, "= 0  "}, {-5, "=-5  "}, {123, "= 123"}};
    for (const auto& k : cases) {
        // A key typed during the slide ends the wait as soon as the slide is over.
        ScriptedPlayRig r(1, false, "run 0.5\ndump end.bin\nkey Space\nrun 100\n", dir.string());
        show_end_screen(r.m, r.sprites, static_cast<std::int16_t>(k.score));
        EXPECT_TRUE(r.m.keyboard.empty());

        const auto early = read_file(dir / "end.bin");
        ASSERT_EQ(early.size(), 64000u + 768u);
        const PixelAt at = [&](int x, int y) { return early[y * 320 + x]; };
        EXPECT_EQ(row_text(at, 12, 24, 28), k.shown) << k.score;
        EXPECT_EQ(early[91 * 320 + 120] != 0 || early[91 * 320 + 121] != 0, true);  // YOUR is still in view

        const Screen& s = r.m.screen;
        EXPECT_TRUE(shows(s, r.sprites.funnel_opens_right, 86, 63));
        EXPECT_TRUE(shows(s, r.sprites.funnel_opens_left, 159, 63));
        // One column parts the rims; through it only two pixels of the C of SCORE still show.
        for (int y = 63; y <= 123; ++y) EXPECT_EQ(s.pixel(158, y), (y == 89 || y == 93) ? 57 : 0) << y;
        for (int y = 63; y <= 123; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int p = s.pixel(x, y);
                if (x != 158) { ASSERT_FALSE(p >= 56 && p <= 60) << "words and score covered at " << x << "," << y; }
            }
        }
        EXPECT_NE(s.pixel(160, 20 + 14), 0);   // the upper spool
        EXPECT_NE(s.pixel(160, 140 + 14), 0);  // the lower spool
    }
}

TEST(PlayAgain, OnlyYesInEitherCasePlaysAgain) {
    const struct {
        std::string key;
        bool again;
    } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"\r", false}, {std::string("\0H", 2), false}, {" ", false}};
    for (const auto& k : cases) {
        PlayRig r;
        r.m.key(k.key);
        const double t0 = r.m.pacer.now();
        EXPECT_EQ(ask_play_again(r.m), k.again);
        const Screen& s = r.m.screen;
        if (k.again) {
            EXPECT_EQ(row_text(s, 22, 18, 21), "    ");
        } else {
            EXPECT_EQ(row_text(s, 22, 18, 21), "BYE!");
            EXPECT_EQ(cell_colour(s, 22, 18), 15);
            EXPECT_GE(r.m.pacer.now() - t0, 60 * 30000 * 0.5e-6);  // the farewell's pause, in game time
        }
        // The question mark: its curve at scale 20, its dot of two pixels at scale 4.
        EXPECT_EQ(s.pixel(287, 145), 36);
        EXPECT_TRUE(blank(s, 287, 146, 287, 148));
        EXPECT_EQ(s.pixel(287, 149), 36);
        EXPECT_EQ(s.pixel(287, 150), 36);
        EXPECT_EQ(s.pixel(302, 130), 36);
        // The cross round its empty square, the pyramid at the upper right.
        EXPECT_TRUE(blank(s, 67, 33, 95, 61));
        for (const auto& [x, y] :
             {std::pair{110, 47}, {52, 47}, {81, 18}, {81, 76}, {240, 41}, {268, 41}, {254, 20}, {254, 62}})
            EXPECT_NE(s.pixel(x, y), 0) << x << "," << y;
        // PLAY MORE in rising colours.
        bool letters = false;
        for (int x = 18; x < 160; ++x)
            for (int y = 120; y <= 150; ++y) letters |= s.pixel(x, y) == 32;
        EXPECT_TRUE(letters);
    }
}

TEST(ClosingNotice, LaidOutOnTheTextScreenWithoutScrolling) {
    PlayRig r;
    r.m.key(" ");
    const auto scrolls = r.m.screen.scrolls();
    show_closing_notice(r.m);
    const Screen& s = r.m.screen;
    EXPECT_EQ(s.screen_mode(), Screen::kTextMode);
    EXPECT_EQ(s.text_width(), 80);
    EXPECT_EQ(s.scrolls(), scrolls);
    EXPECT_TRUE(r.m.keyboard.empty());

    auto text = [&](int row, int from, int to) {
        std::string out;
        for (int col = from; col <= to; ++col) out += static_cast<char>(s.text_char(row, col));
        return out;
    };
    auto blank_row = [&](int row) { return text(row, 1, 80) == std::string(80, ' '); };
    // Where each line starts: the column of its first character.
    auto starts = [&](int row) {
        for (int col = 1; col <= 80; ++col)
            if (s.text_char(row, col) != ' ') return col;
        return 0;
    };
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(s.text_attr(row, col), 0x1E) << row << "," << col;  // yellow on blue
        EXPECT_EQ(text(row, 77, 80), "    ") << row;
    }
    for (int row : {1, 3, 7, 12, 19, 25}) EXPECT_TRUE(blank_row(row)) << row;
    EXPECT_EQ(starts(2), 30);
    EXPECT_EQ(starts(4), 10);
    EXPECT_EQ(starts(13), 10);
    for (int row : {5, 6, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24}) EXPECT_EQ(starts(row), 5) << row;
    for (int row = 8; row <= 11; ++row) EXPECT_EQ(starts(row), 31) << row;
    EXPECT_EQ(text(8, 31, 40), "ULX QUARNE");
    for (int row = 20; row <= 22; ++row) EXPECT_EQ(text(row, 5, 11), "Game " + std::to_string(row - 19) + ":");
    EXPECT_EQ(s.text_row(), 24);  // the last line left the cursor where it ended

    // What moves the score, said truly: a miss scores nothing.
    std::string scoring;
    for (int row = 13; row <= 16; ++row) scoring += text(row, 5, 76) + " ";
    for (const char* part : {"wins a point", "loses one", "a plain miss", "scores nothing"})
        EXPECT_NE(scoring.find(part), std::string::npos) << part;
    EXPECT_EQ(scoring.find("catch or miss"), std::string::npos);
}

TEST(EndOfGame, EndScreenPointsScreenWithTheFinalScoreThenTheQuestion) {
    for (const auto& [answer, again] : {std::pair{"y", true}, {"n", false}}) {
        PlayRig r(3);
        fill_default_scores(r.scores);
        enter_score(r.scores, 3, 0, "Ada");  // the points screen before the game
        r.setup.player_name = "Ada";
        r.play.score = 10;
        for (const char* key : {" ", " ", answer}) r.m.key(key);
        EXPECT_EQ(run_end_of_game(r.m, r.sprites, r.scores, r.setup, r.play), again);
        EXPECT_EQ(r.scores.names[1], "Clinky");
        EXPECT_EQ(r.scores.names[2], "Ada");
        EXPECT_EQ(r.scores.names[3], "Clanky");
        EXPECT_EQ(r.scores.points[2][3], 10);
        EXPECT_EQ(r.scores.points[3][3], 10);
        EXPECT_EQ(r.m.screen.pixel(287, 150), 36);  // it ended on the question
    }
}

}  // namespace
}  // namespace zk
