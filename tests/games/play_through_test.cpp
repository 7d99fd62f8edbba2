// Whole play-throughs of each game through the headless runner, checked as a player sees them
// (the points screens, the status line, the end screens) and hears them (the tone log).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/startup.h"
#include "boundary/forwarding_host.h"
#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "support/play_rig.h"

namespace zk {
namespace {

using namespace zk::testing;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct RunResult {
    fs::path dir;
    std::string log;
    int status = -1;

    std::string dump(const std::string& name) const {
        std::string bytes = slurp(dir / name);
        EXPECT_EQ(bytes.size(), 64000u + 768u) << name;
        bytes.resize(64000 + 768);
        return bytes;
    }
    // How many log lines read exactly so.
    int lines(const std::string& text) const {
        int n = 0;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) n += line == text;
        return n;
    }
    // How many tones of this frequency and duration were asked for.
    int tones(int hz, double ticks) const {
        int n = 0;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) {
            double t = 0, d = 0;
            int f = 0;
            if (std::sscanf(line.c_str(), "tone %lf %d %lf", &t, &f, &d) == 3) n += f == hz && d == ticks;
        }
        return n;
    }
    int all_tones() const {
        int n = 0;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);) n += line.rfind("tone ", 0) == 0;
        return n;
    }
};

RunResult run_script(const std::string& script) {
    RunResult r;
    r.dir = fs::temp_directory_path() / ("zk_play_" + script);
    fs::remove_all(r.dir);
    fs::create_directories(r.dir);
    const std::string cmd = std::string("\"") + ZK_HEADLESS_BIN + "\" \"" + ZK_SCRIPTS_DIR + "/" + script + "\" \"" +
                            r.dir.string() + "\" > \"" + (r.dir / "log.txt").string() + "\"";
    r.status = std::system(cmd.c_str());
    r.log = slurp(r.dir / "log.txt");
    return r;
}

PixelAt at(const std::string& dump) {
    return [&dump](int x, int y) { return static_cast<std::uint8_t>(dump[y * 320 + x]); };
}

// The three rows of a points screen, columns 12 to 30.
std::vector<std::string> listing(const std::string& dump) {
    return {row_text(at(dump), 13, 12, 30), row_text(at(dump), 14, 12, 30), row_text(at(dump), 15, 12, 30)};
}

using Listing = std::vector<std::string>;

bool is_end_screen(const std::string& dump) {
    const PixelAt px = at(dump);
    return px(160, 34) != 0 && px(160, 154) != 0 && row_text(px, 25, 1, 40) == std::string(40, ' ');
}

enum class Ending { time_out, esc, any_key };

// A whole play-through as the player sees it. The listings are the three rows of the points
// screen, columns 12 to 30: the name in eight columns, then the points from column 20 with a
// blank before a number below 10.
struct PlayThrough {
    const char* script;
    int game;
    int score;  // the final one
    Ending ending;
    Listing before, after;
};

void PrintTo(const PlayThrough& p, std::ostream* os) { *os << p.script; }

class Played : public ::testing::TestWithParam<PlayThrough> {};

TEST_P(Played, WhatThePlayerSeesAndHears) {
    const PlayThrough& k = GetParam();
    const RunResult r = run_script(k.script);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.log.rfind("mode 13\n", 0), 0u);
    EXPECT_EQ(r.lines("mode 0"), 1);
    EXPECT_EQ(r.log.substr(r.log.size() - 6), "end 0\n");

    // Before the game: the standing entries and the player with 0.
    const std::string before = r.dump("points_before.bin");
    EXPECT_EQ(row_text(at(before), 11, 17, 23), "GAME  " + std::to_string(k.game));
    EXPECT_EQ(listing(before), k.before);

    // In play: the status line, with the score the player has made.
    const std::string play = r.dump("play.bin");
    const std::string status = row_text(at(play), 25, 1, 40);
    ASSERT_EQ(status.substr(0, 22), "    ZUN KORBA   TIME =") << status;
    ASSERT_EQ(status.substr(28, 7), "SCORE =") << status;
    const int time_left = std::atoi(status.substr(22, 3).c_str());
    EXPECT_GT(time_left, 0);
    EXPECT_LT(time_left, 60);
    const int score = std::atoi(status.substr(35).c_str());
    EXPECT_EQ(score, k.score) << status;

    // Every point is heard: the reward's long tones and the penalty's 2700 Hz come once a tune;
    // game 3 plays the reward after each of the two donuts.
    const int rewards = r.tones(500, 0.5);
    const int penalties = r.tones(2700, 0.08);
    EXPECT_EQ((k.game == 3 ? rewards / 2 : rewards) - penalties, score);
    EXPECT_EQ(k.game == 3 ? rewards % 2 : 0, 0);

    // The game ended by itself at the time-out, or at once on the key.
    const std::string end = r.dump("end.bin");
    EXPECT_TRUE(is_end_screen(end));
    if (k.ending != Ending::time_out) { EXPECT_GT(time_left, 30) << "the key, not the clock, ended it"; }

    // After the game: the final score ranked against the standing entries.
    EXPECT_EQ(listing(r.dump("points_after.bin")), k.after);
    EXPECT_EQ(at(r.dump("again.bin"))(287, 150), 36);  // the question mark's dot
    const std::string notice = slurp(r.dir / "notice.bin");
    ASSERT_EQ(notice.size(), 4000u);
    std::string credit;
    for (int col = 31; col <= 40; ++col) credit += notice[((8 - 1) * 80 + col - 1) * 2];
    EXPECT_EQ(credit, "ULX QUARNE");
}

// clang-format off
const PlayThrough kPlayThroughs[] = {
    {"game1_scorer.txt", 1, 14, Ending::time_out,
     {"Clinky   40 Points ", "Clanky   30 Points ", "Ada       0 Points "},
     {"Clinky   40 Points ", "Clanky   30 Points ", "Ada      14 Points "}},
    {"game1_loser.txt", 1, -14, Ending::esc,
     {"Clinky   40 Points ", "Clanky   30 Points ", "Bo        0 Points "},
     {"Clinky   40 Points ", "Clanky   30 Points ", "Bo       -14 Points"}},
    {"game2_scorer.txt", 2, 10, Ending::time_out,
     {"Clinky   80 Points ", "Clanky   70 Points ", "Ada       0 Points "},
     {"Clinky   80 Points ", "Clanky   70 Points ", "Ada      10 Points "}},
    {"game2_loser.txt", 2, -3, Ending::any_key,
     {"Clinky   80 Points ", "Clanky   70 Points ", "Bo        0 Points "},
     {"Clinky   80 Points ", "Clanky   70 Points ", "Bo       -3 Points "}},
    {"game3_scorer.txt", 3, 2, Ending::time_out,
     {"Clinky   20 Points ", "Clanky   10 Points ", "Ada       0 Points "},
     {"Clinky   20 Points ", "Clanky   10 Points ", "Ada       2 Points "}},
    {"game3_loser.txt", 3, -5, Ending::esc,
     {"Clinky   20 Points ", "Clanky   10 Points ", "Bo        0 Points "},
     {"Clinky   20 Points ", "Clanky   10 Points ", "Bo       -5 Points "}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Games, Played, ::testing::ValuesIn(kPlayThroughs), [](const auto& instance) {
    std::string n = instance.param.script;
    return n.substr(0, n.find('.'));
});

TEST(Replay, TheSecondRoundStartsFromTheStandingEntries) {
    const RunResult r = run_script("replay_defaults.txt");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.all_tones(), 0);  // sound off, both rounds
    const std::string status = row_text(at(r.dump("play.bin")), 25, 29, 40);
    EXPECT_EQ(std::atoi(status.substr(7).c_str()), 58) << status;  // enough to lead the first round's table
    EXPECT_EQ(listing(r.dump("points_after.bin")),
              (Listing{"Ada      58 Points ", "Clinky   40 Points ", "Clanky   30 Points "}));
    // Y went back to the title, and the table to its standing entries.
    EXPECT_EQ(at(r.dump("title2.bin"))(190, 100), 30);
    const Listing standing{"Clinky   40 Points ", "Clanky   30 Points ", "Cy        0 Points "};
    EXPECT_EQ(listing(r.dump("points_before2.bin")), standing);
    EXPECT_EQ(listing(r.dump("points_after2.bin")), standing);
    EXPECT_EQ(slurp(r.dir / "notice.bin").size(), 4000u);
    EXPECT_EQ(r.log.substr(r.log.size() - 6), "end 0\n");
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// How long a round lasts on the play clock, watched on the runner: from the first reading (the
// budget's start) to the last (the one that found the time up). The time is up once round(60 -
// elapsed) reaches 0, at 59.5 s; game 1 reads the clock once per step of 100 moves, games 2 and 3
// once per pass, so a round ends at the first reading after 59.5 s.
TEST(RoundLength, ARoundEndsAtTheFirstReadingAfterFiftyNineAndAHalfSeconds) {
    struct Watch final : zk::ForwardingHost {
        using ForwardingHost::ForwardingHost;
        // The budget starts at the reading just before play, and ends at the last one in it.
        void playing(bool on) override {
            if (on) start = read;
            if (!on) rounds.push_back(read - start);
            ForwardingHost::playing(on);
        }
        double play_clock(double game_seconds) override {
            const double v = ForwardingHost::play_clock(game_seconds);
            read = std::floor(v * kTicksPerSecond) / kTicksPerSecond;  // as the program reads it
            return v;
        }
        double read = 0, start = 0;
        std::vector<double> rounds;
    };
    struct Case {
        int game;
        const char* what;
        std::string play;  // what the player does in the round
    };
    std::string sweeps;  // the funnel swept to and fro all round, the button held
    for (int i = 0; i < 3000; ++i) sweeps += (i / 40) % 2 ? "mouse -5\nrun 0.02\n" : "mouse 5\nrun 0.02\n";
    const Case cases[] = {{1, "no input", ""},
                          {1, "button held", "press left\n"},
                          {1, "sweeping", "press left\n" + sweeps},
                          {2, "no input", ""},
                          {3, "no input", ""},
                          {3, "button held", "press left\n"}};
    for (const Case& k : cases) {
        const int game = k.game;
        const std::string script =
            "time 10:00:00.00\nwait\nkey Space\nwait\nkey Space\nwait\ntype Bo\nkey Enter\n"
            "type n\nkey Enter\ntype " +
            std::to_string(game) + "\nkey Enter\nrun 2\nkey Space\nwait\nkey Space\nrun 0.1\n" + k.play +
            "wait\nquit\n";
        HeadlessHost inner(parse_script(script), "", nullptr);
        Watch watch(inner);
        std::ostringstream err;
        EXPECT_EQ(run_program(watch, err), 0) << err.str();
        ASSERT_EQ(watch.rounds.size(), 1u) << "game " << game;
        const double round = watch.rounds[0];
        std::printf("game %d, %s: a round lasts %.2f s of the play clock\n", game, k.what, round);
        EXPECT_GE(round, 59.5) << "game " << game;
        EXPECT_LE(round, game == 1 ? 61.5 : 59.6) << "game " << game;
    }
}

}  // namespace
}  // namespace zk
