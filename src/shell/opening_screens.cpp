// The title, the introduction and the control panel: static pictures of metal bands, big words and
// text, each ending on a key (the panel on its three entries).
#include <cmath>
#include <string>
#include <vector>

#include "input/numbers.h"
#include "screen/lettering.h"
#include "screen/metal.h"
#include "shell/screens.h"

namespace zk {
namespace {

constexpr int kBlackPanel = 100;
constexpr int kOutline = 36;

struct Band {
    Axis axis;
    int first;
    BandPass pass1, pass2;
};

void draw_bands(Screen& s, Ramp ramp, std::initializer_list<Band> bands) {
    for (const Band& b : bands) draw_metal_band(s, b.axis, ramp, b.first, b.pass1, b.pass2);
}

constexpr Axis H = Axis::horizontal;
constexpr Axis V = Axis::vertical;

// ---- the banner of the introduction

// A banner letter: stroke bands whose x values (the column of a vertical band, the ends of a
// horizontal one) count from the letter's left column; rows are the screen's, 28 to 56.
struct BannerLetter {
    int left;
    std::vector<Band> strokes;
};

// Every diagonal is built from bands of vertical lines stepping one row per column, the way the
// A's legs meet its top; a later band lies over an earlier one where they cross.
const BannerLetter kBanner[] = {
    // Z, 23 wide: two bars and a diagonal from corner to corner laid over them in three bands.
    {24,
     {{H, 28, {0, 22, 0, 0}, {0, 22, 0, 0}},
      {H, 48, {0, 22, 0, 0}, {0, 22, 0, 0}},
      {V, 0, {50, 56, -1, -1}, {46, 52, -1, -1}},
      {V, 7, {43, 49, -1, -1}, {39, 45, -1, -1}},
      {V, 14, {36, 42, -1, -1}, {32, 38, -1, -1}}}},
    // U, 23 wide: two legs mitred into a bottom that widens downwards.
    {50,
     {{V, 0, {28, 56, 0, -1}, {28, 52, 0, -1}},
      {V, 14, {28, 48, 0, +1}, {28, 52, 0, +1}},
      {H, 48, {8, 14, -1, +1}, {4, 18, -1, +1}}}},
    // N, 23 wide: the left stem mitred at the top, the right one at the bottom, and the diagonal
    // between them continuing both mitres.
    {76,
     {{V, 0, {28, 56, +1, 0}, {32, 56, +1, 0}},
      {V, 14, {28, 48, 0, +1}, {28, 52, 0, +1}},
      {V, 7, {35, 45, +1, +1}, {39, 49, +1, +1}}}},
    // K, 27 wide: a stem, two slanted arms from its middle, each running out into a point at the
    // top and the bottom of the right side.
    {128,
     {{V, 0, {28, 56, 0, 0}, {28, 56, 0, 0}},
      {V, 9, {36, 46, -1, -1}, {32, 42, -1, -1}},
      {V, 9, {38, 48, +1, +1}, {42, 52, +1, +1}},
      {V, 18, {28, 37, 0, -1}, {28, 33, 0, -1}},
      {V, 18, {47, 56, +1, 0}, {51, 56, +1, 0}}}},
    // O, 27 wide: a frame mitred at all four corners (right, left, top, bottom).
    {164,
     {{V, 18, {36, 48, -1, +1}, {32, 52, -1, +1}},
      {V, 0, {28, 56, +1, -1}, {32, 52, +1, -1}},
      {H, 28, {0, 26, +1, -1}, {4, 22, +1, -1}},
      {H, 48, {8, 18, -1, +1}, {4, 22, -1, +1}}}},
    // R, 29 wide: the A's top and left leg, a bowl closed by a bar at the A's cross-bar height,
    // and a slanted leg laid over the bar.
    {196,
     {{H, 28, {0, 28, +1, -1}, {4, 24, +1, -1}},
      {V, 0, {28, 56, +1, 0}, {32, 56, +1, 0}},
      {V, 20, {36, 40, -1, +1}, {32, 44, -1, +1}},
      {H, 40, {8, 20, 0, +1}, {8, 24, 0, +1}},
      {V, 14, {40, 48, +1, +1}, {44, 52, +1, +1}}}},
    // B, 27 wide: a stem, top and bottom mitred into the right side, and a short middle bar of
    // vertical lines: a third 9-row bar would close both bowls.
    {232,
     {{V, 0, {28, 56, 0, 0}, {28, 56, 0, 0}},
      {H, 28, {9, 26, 0, -1}, {9, 22, 0, -1}},
      {H, 48, {9, 18, 0, +1}, {9, 22, 0, +1}},
      {V, 18, {36, 48, -1, +1}, {32, 52, -1, +1}},
      {V, 9, {40, 44, 0, 0}, {40, 44, 0, 0}}}},
    // A, 29 wide.
    {268,
     {{H, 28, {0, 28, +1, -1}, {4, 24, +1, -1}},
      {V, 0, {28, 56, +1, 0}, {32, 56, +1, 0}},
      {V, 20, {36, 56, -1, 0}, {32, 56, -1, 0}},
      {H, 40, {8, 20, 0, 0}, {8, 20, 0, 0}}}},
};

void draw_banner_letter(Screen& s, const BannerLetter& letter) {
    const int x0 = letter.left;
    for (Band b : letter.strokes) {
        if (b.axis == V) {
            b.first += x0;
        } else {
            b.pass1.a += x0, b.pass1.b += x0;
            b.pass2.a += x0, b.pass2.b += x0;
        }
        draw_metal_band(s, b.axis, Ramp::stroke, b.first, b.pass1, b.pass2);
    }
}

struct TextLine {
    int colour;
    const char* text;
};

const TextLine kIntroduction[] = {
    {25, "   This exciting software consists of"}, {26, "   three different action games. Each"},
    {27, "   involves mouse movement of a metal"}, {28, "   ball, a metal donut and/or a metal"},
    {29, "   funnel. The 256-color VGA graphics"}, {30, "   need a fast CPU. The games rely on"},
    {29, "   quick reflexes, but the underlying"}, {28, "   goal is to create sensory pleasure"},
    {27, "   through a cold metallic aura. Exit"}, {26, "   any game by pressing ESC. The high"},
    {25, "   score screen highlights successes."},
};

}  // namespace

void show_title_screen(Machine& m, Sprites& sprites) {
    Screen& s = m.screen;
    // The donut is captured before anything else can reach into its rectangle.
    sprites.draw_and_capture(s, SpriteId::donut);

    // The frame: four bars shaded across their width, their ends mitred into diagonal seams.
    draw_bands(s, Ramp::metal,
               {{V, 286, {32, 166, -1, +1}, {18, 180, -1, +1}},
                {V, 4, {4, 194, +1, -1}, {18, 180, +1, -1}},
                {H, 4, {5, 314, +1, -1}, {19, 300, +1, -1}},
                {H, 166, {33, 286, -1, +1}, {19, 300, -1, +1}}});

    // The glyph table is constant, so there is nothing to fill before the first word.
    write_big_word(s, BigWord::of("ZUN", 110, 40, 32, 8));
    write_big_word(s, BigWord::of("KORBA", 160, 40, 32, 8));
    write_big_word(s, BigWord::of("BY", 124, 150, 42, 4));
    write_big_word(s, BigWord::of("ULX", 142, 150, 42, 4));
    write_big_word(s, BigWord::of("QUARNE", 166, 150, 42, 4));
    m.wait_any_key();
}

void show_introduction_screen(Machine& m) {
    Screen& s = m.screen;
    s.clear_screen();
    s.fill_box(10, 18, 308, 66, kBlackPanel);
    s.draw_box(10, 18, 308, 66, kOutline);
    for (const BannerLetter& letter : kBanner) draw_banner_letter(s, letter);

    s.locate(12, 1);
    for (const TextLine& line : kIntroduction) {
        s.set_text_colour(line.colour);
        s.print_text(line.text, Line::end);
    }
    s.draw_box(10, 78, 308, 184, kOutline);
    m.wait_any_key();
}

int game_number_from_answer(const std::string& answer) {
    const double value = text_to_number(answer);
    if (!std::isfinite(value)) return 0;
    const double n = round_half_even(value);
    // Beyond the 16-bit range is as wrong as 0 or 4: the panel asks again.
    if (n < 1.0 || n > 3.0) return 0;
    return static_cast<int>(n);
}

void run_control_panel(Machine& m, PlayerSetup& setup) {
    Screen& s = m.screen;
    for (;;) {
        s.clear_screen();
        s.fill_box(98, 9, 208, 109, kBlackPanel);
        s.draw_box(98, 9, 208, 109, kOutline);

        // The woven emblem: the order of the bands decides which bar lies on top at a crossing.
        draw_bands(s, Ramp::stroke,
                   {{V, 136, {22, 96, -1, +1}, {18, 100, -1, +1}},
                    {H, 14, {104, 144, +1, -1}, {108, 140, +1, -1}},
                    {V, 104, {14, 52, +1, -1}, {18, 48, +1, -1}},
                    {H, 44, {112, 194, -1, +1}, {108, 198, -1, +1}},
                    {V, 194, {22, 44, -1, +1}, {18, 48, -1, +1}},
                    {H, 14, {162, 202, +1, -1}, {166, 198, +1, -1}},
                    {V, 162, {14, 104, +1, -1}, {18, 100, +1, -1}},
                    {H, 96, {170, 194, -1, +1}, {166, 198, -1, +1}},
                    {V, 194, {74, 96, -1, +1}, {70, 100, -1, +1}},
                    {H, 66, {104, 202, +1, -1}, {108, 198, +1, -1}},
                    {V, 104, {66, 104, +1, -1}, {70, 100, +1, -1}},
                    {H, 96, {112, 136, -1, +1}, {108, 140, -1, +1}},
                    {V, 136, {62, 96, -1, +1}, {58, 100, -1, +1}}});

        // The form's frame.
        draw_bands(s, Ramp::stroke,
                   {{V, 307, {132, 176, -1, +1}, {128, 180, -1, +1}},
                    {V, 4, {124, 184, +1, -1}, {128, 180, +1, -1}},
                    {H, 124, {4, 315, +1, -1}, {8, 311, +1, -1}},
                    {H, 176, {12, 307, -1, +1}, {8, 311, -1, +1}}});

        write_big_word(s, BigWord::of("CONTROL", 116, 136, 32, 4));
        write_big_word(s, BigWord::of("PANEL", 166, 136, 32, 4));

        s.set_text_colour(50);
        s.locate(20, 4);
        s.print_text("First Name:         Sound (Y/N):", Line::end);
        s.locate_col(13);
        s.print_text("Game # (1-3):", Line::end);

        s.locate(20, 16);
        s.set_text_colour(56);
        setup.player_name = m.read_line();

        setup.sound_on = 1;
        s.locate(20, 37);
        const std::string sound_answer = m.read_line();
        if (sound_answer == "n" || sound_answer == "N") setup.sound_on = 0;

        s.locate(21, 27);
        const std::string game_answer = m.read_line();
        setup.game_number = static_cast<std::int16_t>(game_number_from_answer(game_answer));
        if (setup.game_number >= 1 && setup.game_number <= 3) return;
    }
}

}  // namespace zk
