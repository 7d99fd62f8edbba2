#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "screen/metal.h"
#include "shell/screens.h"
#include "support/game_time_host.h"
#include "support/screen_probe.h"

namespace zk {
namespace {

using testing::cell_colours;
using testing::colours_in;

// The shade of a bar at `d` lines in from its outer edge, for a ramp whose highlight is `mid`
// lines in (14 for the metal ramp, 4 for the strokes).
int ramp_shade(int d, int mid, int darkest) { return darkest + std::min(d, 2 * mid - d); }

struct Rig {
    testing::GameTimeHost host;
    Machine m{host};
    Sprites sprites;
    PlayerSetup setup;
    Rig() {
        m.screen.set_screen_mode(Screen::kGraphicsMode);
        m.screen.set_palette_entry(0, 20);
        m.screen.set_palette_entry(100, 0);
    }
    // Nothing may be left for the next screen: waiting now must wait for ever.
    bool nothing_left_to_read() {
        host.set_time_limit(m.pacer.now() + 1);
        try {
            m.wait_any_key();
        } catch (const QuitRequested&) {
            host.set_time_limit(-1);
            return true;
        }
        return false;
    }
};

TEST(TitleScreen, DonutCapturedAndKeyDiscarded) {
    Rig r;
    r.host.queue_key("a");
    show_title_screen(r.m, r.sprites);
    Screen ref;
    ref.set_screen_mode(Screen::kGraphicsMode);
    draw_metal_donut(ref, 160, 100, 16);
    ASSERT_EQ(r.sprites.donut.width(), 105);
    ASSERT_EQ(r.sprites.donut.height(), 89);
    for (int y = 0; y < 89; ++y)
        for (int x = 0; x < 105; ++x) {
            ASSERT_EQ(r.sprites.donut.at(x, y), ref.pixel(108 + x, 56 + y)) << x << "," << y;
            ASSERT_EQ(r.m.screen.pixel(108 + x, 56 + y), ref.pixel(108 + x, 56 + y));  // it stays the centre
        }
    // The key that ended the title is gone: the introduction waits for one of its own.
    EXPECT_TRUE(r.nothing_left_to_read());
}

// Four bars shaded across their width; the mitred corners meet in diagonal seams, so every pixel of
// the frame has the shade of its distance to the nearer outer edge.
TEST(TitleScreen, FrameShadesAndMitres) {
    Rig r;
    r.host.queue_key(" ");
    show_title_screen(r.m, r.sprites);
    const Screen& s = r.m.screen;
    for (int y = 0; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x) {
            const int d = std::min({x - 4, 314 - x, y - 4, 194 - y});
            if (d < 0) {
                ASSERT_EQ(s.pixel(x, y), 0) << x << "," << y;
            } else if (d <= 28) {
                ASSERT_EQ(s.pixel(x, y), ramp_shade(d, 14, 16)) << x << "," << y;
            }
        }
    // Nothing of the frame reaches inside its inner edge.
    for (int x = 33; x <= 285; ++x) EXPECT_EQ(s.pixel(x, 33), 0);
    for (int y = 33; y <= 165; ++y) EXPECT_EQ(s.pixel(285, y), 0);
}

TEST(TitleScreen, EachWordStartsItsColoursAfresh) {
    Rig r;
    r.host.queue_key(" ");
    show_title_screen(r.m, r.sprites);
    const struct {
        const char* word;
        int x, y, colour, scale;
    } words[] = {
        {"ZUN", 110, 40, 32, 8},  {"KORBA", 160, 40, 32, 8},   {"BY", 124, 150, 42, 4},
        {"ULX", 142, 150, 42, 4}, {"QUARNE", 166, 150, 42, 4},
    };
    for (const auto& w : words) {
        const int unit = w.scale / 4;
        const int n = static_cast<int>(std::string(w.word).size());
        for (int k = 0; k < n; ++k) {
            const int x0 = w.x + 6 * unit * k;
            EXPECT_EQ(colours_in(r.m.screen, x0, w.y, x0 + 4 * unit, w.y + 6 * unit), std::set<int>{w.colour + k})
                << w.word << " letter " << k + 1;
        }
    }
    // One line above the donut, one below it.
    EXPECT_EQ(colours_in(r.m.screen, 33, 53, 285, 62), std::set<int>{});
    EXPECT_EQ(colours_in(r.m.screen, 33, 138, 285, 149), std::set<int>{});
}

TEST(IntroductionScreen, BannerOfStrokesInItsCells) {
    Rig r;
    r.host.queue_key(" ");
    show_introduction_screen(r.m);
    const Screen& s = r.m.screen;
    // The black panel, its outline, and nothing but stroke shades inside it, on rows 28..56.
    EXPECT_EQ(colours_in(s, 10, 18, 308, 18), std::set<int>{36});
    EXPECT_EQ(colours_in(s, 10, 66, 308, 66), std::set<int>{36});
    EXPECT_EQ(colours_in(s, 10, 18, 10, 66), std::set<int>{36});
    EXPECT_EQ(colours_in(s, 308, 18, 308, 66), std::set<int>{36});
    EXPECT_EQ(colours_in(s, 11, 19, 307, 27), std::set<int>{100});
    EXPECT_EQ(colours_in(s, 11, 57, 307, 65), std::set<int>{100});
    EXPECT_EQ(colours_in(s, 11, 28, 307, 56), (std::set<int>{21, 22, 23, 24, 25, 100}));

    // The letters' columns: ZUN between 24 and 98, KORBA in cells from 128, 164, 196, 232, 268.
    std::vector<std::pair<int, int>> runs;
    for (int x = 11; x <= 307; ++x) {
        const bool ink = colours_in(s, x, 28, x, 56) != std::set<int>{100};
        if (ink && (runs.empty() || runs.back().second != x - 1))
            runs.push_back({x, x});
        else if (ink)
            runs.back().second = x;
    }
    const std::vector<std::pair<int, int>> cells = {{24, 46},   {50, 72},   {76, 98},   {128, 154},
                                                    {164, 190}, {196, 224}, {232, 258}, {268, 296}};
    EXPECT_EQ(runs, cells);
    for (const auto& c : cells) {
        EXPECT_NE(colours_in(s, c.first, 28, c.second, 28), std::set<int>{100}) << c.first;  // 29 rows high
        EXPECT_NE(colours_in(s, c.first, 56, c.second, 56), std::set<int>{100}) << c.first;
    }

    // The A as its four bands give it: top narrowing to both ends, mitred legs, the cross bar.
    const struct {
        int x, y, shade;
    } a[] = {
        {268, 28, 21}, {296, 28, 21}, {282, 32, 25},  {276, 36, 21},  {288, 36, 21},  {268, 56, 21},  {272, 56, 25},
        {276, 56, 21}, {272, 32, 25}, {271, 32, 24},  {288, 56, 21},  {292, 56, 25},  {296, 56, 21},  {282, 40, 21},
        {282, 44, 25}, {282, 48, 21}, {277, 39, 100}, {287, 37, 100}, {282, 52, 100}, {268, 27, 100}, {297, 40, 100},
    };
    for (const auto& p : a) EXPECT_EQ(s.pixel(p.x, p.y), p.shade) << p.x << "," << p.y;
}

TEST(IntroductionScreen, ElevenLinesInGreysAndTheBoxDrawnOverThem) {
    Rig r;
    r.host.queue_key(" ");
    show_introduction_screen(r.m);
    const Screen& s = r.m.screen;
    const int colours[] = {25, 26, 27, 28, 29, 30, 29, 28, 27, 26, 25};
    for (int row = 12; row <= 22; ++row) {
        EXPECT_EQ(cell_colours(s, row, 4, 38), std::set<int>{colours[row - 12]}) << "row " << row;
        // Three leading blanks; the box's left side crosses them at x = 10.
        EXPECT_EQ(colours_in(s, 0, 8 * (row - 1), 9, 8 * row - 1), std::set<int>{}) << "row " << row;
        EXPECT_EQ(colours_in(s, 11, 8 * (row - 1), 23, 8 * row - 1), std::set<int>{}) << "row " << row;
        EXPECT_EQ(colours_in(s, 10, 8 * (row - 1), 10, 8 * row - 1), std::set<int>{36}) << "row " << row;
    }
    EXPECT_EQ(colours_in(s, 10, 78, 308, 78), std::set<int>{36});
    EXPECT_EQ(colours_in(s, 10, 184, 308, 184), std::set<int>{36});
    EXPECT_EQ(colours_in(s, 308, 78, 308, 184), std::set<int>{36});
    EXPECT_EQ(cell_colours(s, 11, 3, 38), std::set<int>{});
    EXPECT_EQ(colours_in(s, 11, 176, 307, 183), std::set<int>{});  // row 23 stays empty inside the box
}

// ---- the control panel

void type_lines(Rig& r, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        for (char c : l) r.host.queue_key(std::string(1, c));
        r.host.queue_key("\r");
    }
}

TEST(ControlPanel, WovenEmblemCrossings) {
    Rig r;
    type_lines(r, {"Clinky", "y", "1"});
    run_control_panel(r.m, r.setup);
    const Screen& s = r.m.screen;
    // Across a crossing on the horizontal bar's highlight row: one shade if the horizontal bar is
    // on top, the vertical bar's shades column by column if it is.
    const std::vector<int> vertical_on_top = {21, 22, 23, 24, 25, 24, 23, 22, 21};
    const std::vector<int> horizontal_on_top(9, 25);
    const struct {
        const char* crossing;
        int left_x, row;
        const std::vector<int>& expected;
    } cases[] = {
        {"left bar under the upper bar", 136, 48, horizontal_on_top},
        {"left bar over the lower bar", 136, 70, vertical_on_top},
        {"right bar over the upper bar", 162, 48, vertical_on_top},
        {"right bar under the lower bar", 162, 70, horizontal_on_top},
    };
    for (const auto& c : cases) {
        std::vector<int> seen;
        for (int x = c.left_x; x < c.left_x + 9; ++x) seen.push_back(s.pixel(x, c.row));
        EXPECT_EQ(seen, c.expected) << c.crossing;
    }
    EXPECT_EQ(colours_in(s, 98, 9, 208, 9), std::set<int>{36});
    EXPECT_EQ(colours_in(s, 99, 10, 207, 13), std::set<int>{100});
    EXPECT_EQ(colours_in(s, 99, 10, 207, 108), (std::set<int>{21, 22, 23, 24, 25, 100}));
}

TEST(ControlPanel, FrameWordsAndLabels) {
    Rig r;
    type_lines(r, {"Al", "n", "3"});
    run_control_panel(r.m, r.setup);
    const Screen& s = r.m.screen;
    for (int y = 110; y < Screen::kHeight; ++y)
        for (int x = 0; x < Screen::kWidth; ++x) {
            const int d = std::min({x - 4, 315 - x, y - 124, 184 - y});
            if (d < 0) {
                ASSERT_EQ(s.pixel(x, y), 0) << x << "," << y;
            } else if (d <= 8) {
                ASSERT_EQ(s.pixel(x, y), ramp_shade(d, 4, 21)) << x << "," << y;
            }
        }
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(colours_in(s, 116 + 6 * k, 136, 120 + 6 * k, 142), std::set<int>{32 + k}) << "CONTROL";
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(colours_in(s, 166 + 6 * k, 136, 170 + 6 * k, 142), std::set<int>{32 + k}) << "PANEL";
    // Labels in 50, the answers in 56 where the cursor was put for them.
    EXPECT_EQ(cell_colours(s, 20, 4, 14), std::set<int>{50});
    EXPECT_EQ(cell_colours(s, 20, 15, 15), std::set<int>{});
    EXPECT_EQ(cell_colours(s, 20, 16, 17), std::set<int>{56});
    EXPECT_EQ(cell_colours(s, 20, 18, 23), std::set<int>{});
    EXPECT_EQ(cell_colours(s, 20, 24, 35), std::set<int>{50});
    EXPECT_EQ(cell_colours(s, 20, 36, 36), std::set<int>{});
    EXPECT_EQ(cell_colours(s, 20, 37, 37), std::set<int>{56});
    EXPECT_EQ(cell_colours(s, 21, 13, 25), std::set<int>{50});
    EXPECT_EQ(cell_colours(s, 21, 27, 27), std::set<int>{56});
    EXPECT_EQ(cell_colours(s, 21, 3, 12), std::set<int>{});  // inside the frame's sides
    EXPECT_EQ(cell_colours(s, 21, 28, 38), std::set<int>{});
}

TEST(ControlPanel, GameNumberFromAnswer) {
    const struct {
        const char* answer;
        int game;
    } cases[] = {
        {"2", 2},
        {"2.6", 3},
        {"2.5", 2},
        {"1.5", 2},
        {"3.5", 0},
        {"0.5", 0},
        {"3abc", 3},
        {"abc", 0},
        {"", 0},
        {" 2.5", 2},
        {"-0.4", 0},
        {"+3", 3},
        {"0.3e1", 3},
        {"1e9", 0},
        {"32768", 0},
        {"-32769", 0},
        {"65537", 0},
        {"1e400", 0},
        {"-1e400", 0},
        {"4", 0},
        {"0", 0},
        {"\"2\"", 0},
        {"2,5", 2},
        {"1.4999", 1},
        {"3.4999", 3},
        {"e2", 0},
        {".", 0},
        {"-", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(game_number_from_answer(c.answer), c.game) << "'" << c.answer << "'";
}

// What is typed on the panel and what it gives. Every line ends with Enter; an entry that does not
// round to 1..3 brings the whole panel back and all three are asked again.
TEST(ControlPanel, EntriesAndTheGameTheyGive) {
    const std::string long_name(255, 'W');
    const struct {
        const char* what;
        std::vector<std::string> typed;
        std::string name;
        int sound, game;
    } cases[] = {
        {"plain", {"Clinky", "y", "2"}, "Clinky", 1, 2},
        {"empty name and sound answer", {"", "", "1"}, "", 1, 1},
        {"N turns the sound off", {"Bo", "N", "3"}, "Bo", 0, 3},
        {"so does n", {"Bo", "n", "3"}, "Bo", 0, 3},
        {"the word no leaves it on", {"Bo", "no", "3"}, "Bo", 1, 3},
        {"NO too", {"Bo", "NO", "3"}, "Bo", 1, 3},
        {"blanks around the entries are cut", {"  Bo  ", "  n ", "  2  "}, "Bo", 0, 2},
        {"a comma is refused and asked again", {"Doe, John", "Doe", "y", "2"}, "Doe", 1, 2},
        {"quotes keep a comma", {"\"Doe, John\"", "y", "\"3\""}, "Doe, John", 1, 3},
        {"the longest name", {long_name, "y", "1"}, long_name, 1, 1},
        {"a key past 255 is refused", {long_name + "XYZ", "y", "1"}, long_name, 1, 1},
        {"out of range asks everything again", {"Al", "N", "0", "Bea", "y", "2.5"}, "Bea", 1, 2},
        {"halves go to even", {"x", "y", "3.5", "x", "y", "0.5", "x", "y", "1.5"}, "x", 1, 2},
        {"letters where a number belongs", {"x", "y", "two", "x", "y", "3 please"}, "x", 1, 3},
        {"huge and negative",
         {"x", "y", "1e9", "x", "y", "-0.4", "x", "y", "99999", "x", "y", "1e400", "x", "y", " 2.5"},
         "x",
         1,
         2},
        {"a refused game answer", {"x", "y", "1,2", "3"}, "x", 1, 3},
    };
    for (const auto& c : cases) {
        Rig r;
        type_lines(r, c.typed);
        r.host.set_time_limit(600);
        try {
            run_control_panel(r.m, r.setup);
        } catch (const QuitRequested&) {
            ADD_FAILURE() << c.what << ": the panel asked for more than was typed";
            continue;
        }
        EXPECT_EQ(r.setup.player_name, c.name) << c.what;
        EXPECT_EQ(r.setup.sound_on, c.sound) << c.what;
        EXPECT_EQ(r.setup.game_number, c.game) << c.what;
        EXPECT_TRUE(r.nothing_left_to_read()) << c.what << ": the panel ended before all was typed";
    }
}

TEST(ControlPanel, RedrawClearsTheEntriesOfTheLastRound) {
    Rig r;
    type_lines(r, {"Wolfgang Amadeus", "N", "4", "Al", "y", "1"});
    run_control_panel(r.m, r.setup);
    const Screen& s = r.m.screen;
    EXPECT_EQ(r.setup.player_name, "Al");
    EXPECT_EQ(r.setup.sound_on, 1);
    EXPECT_EQ(cell_colours(s, 20, 18, 23), std::set<int>{});
    EXPECT_EQ(cell_colours(s, 20, 24, 35), std::set<int>{50});  // the label overrun in the first round
    EXPECT_EQ(cell_colours(s, 22, 3, 38), std::set<int>{});
}

// ---- the same screens through the headless runner, keys typed as a player would

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(OpeningScreensRun, ScriptedTourThroughTheRunner) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "zk_opening_tour";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = std::string("\"") + ZK_HEADLESS_BIN + "\" \"" + ZK_SCRIPTS_DIR + "/opening_tour.txt\" \"" +
                            dir.string() + "\" > \"" + (dir / "log.txt").string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string log = read_file(dir / "log.txt");
    EXPECT_EQ(log.rfind("mode 13\n", 0), 0u) << log;
    EXPECT_NE(log.find("end 0\n"), std::string::npos) << log;

    // The demo's turns, one tone each, the same number of passes apart.
    std::vector<double> turns;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        double t = 0, d = 0;
        int f = 0;
        if (std::sscanf(line.c_str(), "tone %lf %d %lf", &t, &f, &d) == 3 && f == 400 && d == 1) turns.push_back(t);
    }
    ASSERT_GE(turns.size(), 3u) << log;
    for (std::size_t k = 2; k < turns.size(); ++k) EXPECT_NEAR(turns[k] - turns[k - 1], turns[1] - turns[0], 1e-3);

    struct Dump {
        std::string bytes;
        int at(int x, int y) const { return static_cast<unsigned char>(bytes[y * 320 + x]); }
    };
    auto dump = [&](const char* name) {
        Dump d{read_file(dir / name)};
        EXPECT_EQ(d.bytes.size(), 64000u + 768u) << name;
        if (d.bytes.size() != 64000u + 768u) d.bytes.assign(64000 + 768, '\0');
        return d;
    };
    const Dump title = dump("title.bin"), intro = dump("intro.bin"), redo = dump("panel_redo.bin"),
               panel = dump("panel_again.bin"), instr = dump("instructions.bin");
    EXPECT_EQ(title.at(190, 100), 30);  // the donut's highlight ring
    EXPECT_EQ(title.at(18, 100), 30);   // the frame's
    EXPECT_EQ(intro.at(272, 40), 25);   // the banner's A
    EXPECT_EQ(intro.at(20, 100), 0);
    // "Redo from start" after the comma, on the rows below the name.
    bool redo_text = false;
    for (int y = 160; y < 176; ++y)
        for (int x = 0; x < 120; ++x) redo_text |= redo.at(x, y) == 56;
    EXPECT_TRUE(redo_text);
    // After "4" the panel stands again, empty.
    for (int y = 152; y < 176; ++y)
        for (int x = 0; x < 320; ++x)
            if (panel.at(x, y) == 56) ADD_FAILURE() << "an answer is still shown at " << x << "," << y;
    EXPECT_EQ(instr.at(186, 176), 51);  // the exclamation mark
    bool game_line = false;             // GAME 3 on row 6
    for (int x = 136; x < 184; ++x)
        for (int y = 40; y < 48; ++y) game_line |= instr.at(x, y) == 32;
    EXPECT_TRUE(game_line);
}

}  // namespace
}  // namespace zk
