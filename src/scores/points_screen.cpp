// The points screen: ranks the player's score against the game's standing entries and lists
// the three ranks. It also draws the funnels the games and the end screen move about, and
// captures them every time it is shown.
#include "scores/points_screen.h"

#include <string_view>

#include "screen/lettering.h"
#include "screen/metal.h"

namespace zk {
namespace {

constexpr int kListingRow = 12;  // rank r is listed on row kListingRow + r
constexpr int kNameColumn = 12;
constexpr int kPointsColumn = 20;
constexpr std::size_t kShownNameLength = kPointsColumn - kNameColumn;

}  // namespace

void show_points_screen(Machine& m, Sprites& sprites, HighScoreTable& t, int game, std::int16_t score,
                        const std::string& name) {
    Screen& s = m.screen;
    s.clear_screen();
    sprites.draw_and_capture(s, SpriteId::funnel_opens_right);
    sprites.draw_and_capture(s, SpriteId::funnel_opens_left);
    draw_funnel_vertical(s, 2, 28, 28, 68);  // the top one is only picture
    sprites.draw_and_capture(s, SpriteId::funnel_opens_up);
    write_big_word(s, BigWord::of("HIGH", 40, 25, 32, 8));
    write_big_word(s, BigWord::of("SCORES", 225, 25, 32, 8));

    s.locate(11, 17);
    s.set_text_colour(32);
    s.print_text("GAME ", Line::keep);
    s.print_number(game, Line::end);

    enter_score(t, game, score, name);

    for (int rank = 1; rank <= 3; ++rank) {
        s.locate(kListingRow + rank, kNameColumn);
        s.set_text_colour(63 + rank);
        // A longer name would push its points onto the next rank's row; the table keeps it whole.
        s.print_text(std::string_view(t.names[rank]).substr(0, kShownNameLength), Line::keep);
        s.tab_to(kPointsColumn);
        if (t.points[rank][game] < 10) s.print_text(" ", Line::keep);  // lines up with two digits
        s.print_number(t.points[rank][game], Line::keep);
        s.print_text("Points", Line::end);
    }
    m.wait_any_key();
}

}  // namespace zk
