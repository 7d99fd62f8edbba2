// The table of three ranks per game and the points screen that enters a score and lists them.
// The screen also draws the funnels the games and the end screen move about, and captures them
// every time it is shown.
#include "scores/high_scores.h"

#include <string_view>

#include "input/errors.h"
#include "screen/lettering.h"
#include "screen/metal.h"

namespace zk {
namespace {

struct DefaultEntry {
    std::int16_t first, second;
};
constexpr DefaultEntry kDefaults[4] = {{0, 0}, {40, 30}, {80, 70}, {20, 10}};  // by game 1..3

constexpr int kListingRow = 12;  // rank r is listed on row kListingRow + r
constexpr int kNameColumn = 12;
constexpr int kPointsColumn = 20;
constexpr std::size_t kShownNameLength = kPointsColumn - kNameColumn;

}  // namespace

void fill_default_scores(HighScoreTable& t) {
    for (int game = 1; game <= 3; ++game) {
        t.points[1][game] = kDefaults[game].first;
        t.points[2][game] = kDefaults[game].second;
    }
    t.names[1] = "Clinky";
    t.names[2] = "Clanky";
}

// The newcomer takes rank 3 and moves up past every entry it equals or beats.
void enter_score(HighScoreTable& t, int game, std::int16_t score, const std::string& name) {
    if (game < 1 || game > 3) illegal_call();
    auto& pts = t.points;
    pts[3][game] = score;
    t.names[3] = name;
    if (score >= pts[1][game]) {
        pts[3][game] = pts[2][game];
        pts[2][game] = pts[1][game];
        pts[1][game] = score;
        t.names[3] = t.names[2];
        t.names[2] = t.names[1];
        t.names[1] = name;
    } else if (score >= pts[2][game]) {
        pts[3][game] = pts[2][game];
        pts[2][game] = score;
        t.names[3] = t.names[2];
        t.names[2] = name;
    }
}

void show_points_screen(Machine& m, Sprites& sprites, HighScoreTable& t, int game, std::int16_t score,
                        const std::string& name) {
    Screen& s = m.screen;
    s.clear_screen();
    draw_funnel_horizontal(s, 4, 34, 34, 74);
    s.capture_sprite(3, 68, 74, 128, sprites.funnel_opens_right);
    draw_funnel_horizontal(s, 285, 315, 285, 245);
    s.capture_sprite(245, 68, 316, 128, sprites.funnel_opens_left);
    draw_funnel_vertical(s, 2, 28, 28, 68);  // the top one is only picture
    draw_funnel_vertical(s, 170, 196, 170, 130);
    s.capture_sprite(124, 136, 186, 196, sprites.funnel_opens_up);
    write_big_word(s, BigWord::of("HIGH", 40, 25, 32, 8));
    write_big_word(s, BigWord::of("SCORES", 225, 25, 32, 8));

    s.locate(11, 17);
    s.set_text_colour(32);
    s.print_text("GAME ", false);
    s.print_number(game, true);

    enter_score(t, game, score, name);

    for (int rank = 1; rank <= 3; ++rank) {
        s.locate(kListingRow + rank, kNameColumn);
        s.set_text_colour(63 + rank);
        // A longer name would push its points onto the next rank's row; the table keeps it whole.
        s.print_text(std::string_view(t.names[rank]).substr(0, kShownNameLength), false);
        s.tab_to(kPointsColumn);
        if (t.points[rank][game] < 10) s.print_text(" ", false);  // lines up with two digits
        s.print_number(t.points[rank][game], false);
        s.print_text("Points", true);
    }
    m.wait_any_key();
}

}  // namespace zk
