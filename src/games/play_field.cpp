// The play field shared by the three games: the status line and its live values, the end of every
// pass, the set-up before a game, the player's funnel, the ball's gliding flash, and the reward
// and penalty tunes.
#include "games/play_field.h"

#include <algorithm>
#include <string>

#include "games/motion.h"
#include "input/keyboard.h"
#include "input/numbers.h"

namespace zk {
namespace {

constexpr int kStatusRow = 25;
constexpr int kTitleColumn = 5;
constexpr int kTitleColour = 35;
constexpr int kLabelGap = 3;      // blanks between the title and the two labels
constexpr int kTimeColumn = 23;   // the sign position of the time, under the label's digits
constexpr int kScoreColumn = 36;  // the sign position; the score owns columns 36 to 40
constexpr int kScoreWidth = 5;
constexpr int kTimeColour = 37;
constexpr int kScoreColour = 47;

constexpr int kFunnelStep = 4;
constexpr int kFunnelLeftmost = 0;
constexpr int kFunnelRightmost = 256;

constexpr double kShortTone = 0.1;
constexpr double kLongTone = 0.5;
constexpr double kTripleTone = 0.08;
constexpr int kSilent = 30000;  // above hearing: a pause in a tune
constexpr int kTripleRepeats = 5;

void rising_scale(Machine& m) {
    for (int f = 300; f <= 1800; f += 100) m.tone(f, kShortTone);
}

// A tone with its two lower companions, as both tunes use them.
void triple(Machine& m, int f) {
    m.tone(f, kTripleTone);
    m.tone(round_int(static_cast<float>(f) / 2.0f + 37.0f), kTripleTone);
    m.tone(round_int(static_cast<float>(f) / 3.0f + 37.0f), kTripleTone);
}

// A run of triples whose first one sounds kTripleRepeats times, a short pause between each.
void run_of_triples(Machine& m, int from, int to, int step) {
    int repeats = 0;
    for (int f = from; step > 0 ? f <= to : f >= to; f += step) {
        ++repeats;
        triple(m, f);
        if (repeats < kTripleRepeats) {
            m.tone(kSilent, kShortTone);
            f = from - step;  // start the run again
        }
    }
}

// The score as the status line shows it, never wider than its five columns: a wider text would
// make the print start a new line, scrolling the whole play field.
std::string score_status_text(int score) {
    std::string text = number_text(score);
    if (static_cast<int>(text.size()) <= kScoreWidth) return text;
    // Too long for the status line: the trailing blank is dropped first (a neighbouring value is
    // never longer, since the score moves by one), and beyond four digits the shown value stops.
    text.pop_back();
    if (static_cast<int>(text.size()) <= kScoreWidth) return text;
    return score < 0 ? "-9999" : " 9999";
}

// Where print_number puts the time: its sign position falls on the blank in front of the label's
// digits, and its trailing blank wipes a digit a longer value left.
void place_time(Screen& s) {
    s.locate(kStatusRow, kTimeColumn);
    s.set_text_colour(kTimeColour);
}

}  // namespace

void show_status_line(Screen& s) {
    s.locate(kStatusRow, kTitleColumn);
    s.set_text_colour(kTitleColour);
    s.print_text("ZUN KORBA", Line::keep);
    s.spaces(kLabelGap);
    s.set_text_colour(kTimeColour);
    s.print_text("TIME = " + std::to_string(kPlaySeconds), Line::keep);
    s.spaces(kLabelGap);
    s.set_text_colour(kScoreColour);
    s.print_text("SCORE = 0", Line::keep);
}

void show_score(PlayContext& c) {
    Screen& s = c.m.screen;
    s.locate(kStatusRow, kScoreColumn);
    s.set_text_colour(kScoreColour);
    s.print_text(score_status_text(c.play.score), Line::keep);
}

void show_time_left(PlayContext& c) {
    place_time(c.m.screen);
    c.m.screen.print_number(c.play.time_left, Line::keep);
}

bool end_of_pass(PlayContext& c, EndingKey ending) {
    PlayState& p = c.play;
    // A clock that jumped far ahead (the process stopped for hours) has spent the minute: the game
    // ends as one timed out, the count held in its 16-bit range rather than an illegal call.
    const double left = static_cast<double>(kPlaySeconds) - (c.m.play_clock() - p.start_time);
    p.time_left = round_int(std::max(left, -32768.0));
    const std::string k = c.m.poll_key();
    const bool key_ends = ending == EndingKey::any ? !k.empty() : k.size() == 1 && k[0] == keys::kEsc;
    if (key_ends) return true;
    place_time(c.m.screen);
    if (p.time_left <= 0) return true;
    c.m.screen.print_number(p.time_left, Line::keep);
    return false;
}

void set_up_play_field(PlayContext& c) {
    PlayState& p = c.play;
    Screen& s = c.m.screen;
    p.funnel_x = 130;
    p.funnel_y = 130;
    p.lower_donut_x = 124;
    p.upper_donut_x = 124;
    p.pass_count = 0;
    p.ball_x = 1;
    p.donut_x = 5;
    p.donut_dir = p.left_funnel_dir = p.lower_donut_dir = 1;
    p.ball_dir = p.right_funnel_dir = p.upper_donut_dir = 1;

    // The budget starts before game 3's donut is drawn: the drawing is part of the minute.
    p.start_time = c.m.play_clock();

    if (c.setup.game_number == 2) {
        s.put_sprite(3, 62, c.sprites.funnel_opens_right, put_xor);
        s.put_sprite(245, 62, c.sprites.funnel_opens_left, put_xor);
    } else {
        s.put_sprite(p.funnel_x, p.funnel_y, c.sprites.funnel_opens_up, put_xor);
    }
    if (c.setup.game_number == 3) {
        c.sprites.draw_and_capture(s, SpriteId::donut_upper);  // the donut stays on the play screen
        c.sprites.draw_and_capture(s, SpriteId::donut_lower);
    }
}

void steer_funnel(PlayContext& c) {
    PlayState& p = c.play;
    p.mouse.m1 = 11;
    c.m.mouse_driver_call(p.mouse);
    const int motion = p.mouse.m3;
    p.mouse.m1 = 5;
    p.mouse.m2 = 0;
    c.m.mouse_driver_call(p.mouse);  // leaves the button bits in m1 for the game
    if (motion == 0) return;
    const int x = p.funnel_x + (motion < 0 ? -kFunnelStep : kFunnelStep);
    p.funnel_x = static_cast<std::int16_t>(std::clamp(x, kFunnelLeftmost, kFunnelRightmost));
    c.m.screen.put_sprite(p.funnel_x, p.funnel_y, c.sprites.funnel_opens_up, put_copy);
}

void flash_ball_step(PlayContext& c, int y) {
    PlayState& p = c.play;
    const std::int16_t x = round_int(static_cast<float>(p.ball_x) + p.drift);
    // Two exclusive-or puts: the ball shows for an instant and what it crossed is left intact.
    c.m.screen.put_sprite(x, y, c.sprites.ball, put_xor);
    c.m.screen.put_sprite(x, y, c.sprites.ball, put_xor);
    p.ball_x = x;
    if (p.ball_x < kBallLeftmost)
        ++p.ball_x;
    else if (p.ball_x > kBallRightmost)
        --p.ball_x;
}

void play_reward_sound(Machine& m) {
    rising_scale(m);
    for (int f = 500; f <= 1500; f += 200) m.tone(f, kLongTone);
    run_of_triples(m, 4000, 100, -150);
    rising_scale(m);
}

void play_penalty_sound(Machine& m) {
    run_of_triples(m, 100, 2800, 100);
    for (int f = 1600; f >= 100; f -= 100) m.tone(f, kShortTone);
}

}  // namespace zk
