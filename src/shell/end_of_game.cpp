// After a game: the score between the spools with the funnels sliding in over it, the points
// screen with the final score, the question whether to play more, and the closing notice.
#include <initializer_list>
#include <string>

#include "screen/lettering.h"
#include "screen/metal.h"
#include "screen/turtle.h"
#include "shell/screens.h"

namespace zk {
namespace {

constexpr int kSlideRow = 63;
constexpr int kSlideFrom = 4, kSlideTo = 86;
constexpr int kSlideWaits = 3;
constexpr int kFarewellWaits = 60;
constexpr int kWaitCount = 30000;

// Each line but the last ends its row; the last does as `last` says.
void print_lines(Screen& s, std::initializer_list<const char*> lines, Line last) {
    const std::size_t n = lines.size();
    std::size_t i = 0;
    for (const char* line : lines) s.print_text(line, ++i < n ? Line::end : last);
}

}  // namespace

bool run_end_of_game(Machine& m, Sprites& sprites, HighScoreTable& t, const PlayerSetup& setup, const PlayState& play) {
    show_end_screen(m, sprites, play.score);
    show_points_screen(m, sprites, t, setup.game_number, play.score, setup.player_name);
    return ask_play_again(m);
}

void show_end_screen(Machine& m, Sprites& sprites, std::int16_t score) {
    Screen& s = m.screen;
    s.clear_screen();
    draw_spool(s, 20);
    draw_spool(s, 140);
    write_big_word(s, BigWord::of("YOUR", 118, 88, 56, 4));
    write_big_word(s, BigWord::of("SCORE", 148, 88, 56, 4));
    s.locate(12, 24);
    s.set_text_colour(58);
    s.print_text("=", Line::keep);
    s.print_number(score, Line::end);

    // Mouths leading, the funnels close over the score until one column parts their rims; each
    // copy's margin wipes the step before.
    for (int b = kSlideFrom; b <= kSlideTo; ++b) {
        s.put_sprite(b, kSlideRow, sprites.funnel_opens_right, put_copy);
        s.put_sprite(245 - b, kSlideRow, sprites.funnel_opens_left, put_copy);
        for (int i = 0; i < kSlideWaits; ++i) m.busy_wait(kWaitCount);
    }
    m.wait_any_key();
}

bool ask_play_again(Machine& m) {
    Screen& s = m.screen;
    s.clear_screen();

    // A low pyramid seen from above: four faces meeting in the middle of the square.
    constexpr Axis H = Axis::horizontal, V = Axis::vertical;
    draw_metal_band(s, V, Ramp::metal, 254, {42, 40, -1, +1}, {28, 54, -1, +1});
    draw_metal_band(s, V, Ramp::metal, 226, {14, 68, +1, -1}, {28, 54, +1, -1});
    draw_metal_band(s, H, Ramp::metal, 14, {227, 282, +1, -1}, {241, 268, +1, -1});
    draw_metal_band(s, H, Ramp::metal, 40, {255, 254, -1, +1}, {241, 268, -1, +1});

    // The cross: four double wedges round an empty square.
    draw_bowtie(s, 96);
    draw_bowtie(s, 38);
    draw_hourglass(s, 4);
    draw_hourglass(s, 62);

    write_big_word(s, BigWord::of("PLAY", 18, 120, 32, 20));
    write_big_word(s, BigWord::of("MORE", 162, 120, 32, 20));
    // At the scale MORE left; the dot at a scale of its own.
    draw_turtle(s, "bm282,120c36BD1E1R2F1D2G1L2D1S4BD4D1");

    const std::string play_again_key = m.wait_key();
    if (play_again_key == "y" || play_again_key == "Y") return true;
    s.locate(22, 18);
    s.set_text_colour(15);
    s.print_text("BYE!", Line::end);
    for (int i = 0; i < kFarewellWaits; ++i) m.busy_wait(kWaitCount);
    return false;
}

void show_closing_notice(Machine& m) {
    Screen& s = m.screen;
    s.set_screen_mode(Screen::kTextMode);
    s.set_text_width(80);
    s.set_text_colour(14, 1);
    s.clear_screen();

    s.locate(2, 30);
    s.print_text("THANK YOU FOR PLAYING", Line::end);

    s.locate(4, 10);
    print_lines(s,
                {"ZUN KORBA is a set of three short games of skill for the mouse.",
                 "    Every ball, donut and funnel on its screen is drawn from thin lines and",
                 "    circles in shades of grey, so that each one looks like polished metal."},
                Line::end);
    s.print_text("", Line::end);

    for (const char* item : {"ULX QUARNE", "three games of metal,", "one mouse", "and sixty seconds each"}) {
        s.spaces(30);
        s.print_text(item, Line::end);
    }

    s.locate(13, 10);
    print_lines(s,
                {"Each game lasts sixty seconds. A ball in a funnel's mouth or",
                 "    through both donuts wins a point; a ball the donut swallows, one in a",
                 "    funnel's wrong end or through one donut only loses one; a plain miss",
                 "    scores nothing. The points screen ranks you against Clinky and Clanky,",
                 "    always there to beat. It lives only while the program runs: nothing is",
                 "    written to your disk, and every round starts from the same two entries."},
                Line::end);
    s.print_text("", Line::end);

    print_lines(s,
                {"    Game 1: drop the ball into the funnel and keep it away from the donut.",
                 "    Game 2: throw balls into the mouths of the two funnels at the sides.",
                 "    Game 3: send balls up through both donuts while they are lined up.",
                 "    To play again, start ZUN KORBA once more and pick a game on the control",
                 "    panel, or answer Y to PLAY MORE next time. Press any key to leave."},
                Line::keep);
    m.wait_any_key();
}

}  // namespace zk
