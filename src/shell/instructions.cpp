// The rules of the chosen game, the screen that draws and captures the ball, and the two balls
// bouncing at the sides until a key is pressed.
#include "input/errors.h"
#include "screen/lettering.h"
#include "screen/turtle.h"
#include "shell/screens.h"

namespace zk {
namespace {

constexpr int kLinesPerGame = 13;

const char* const kInstructionLines[3][kLinesPerGame] = {
    {
        "        This game is deceptively",
        "        simple.  You try to drop",
        "        the ball into the funnel",
        "        as many times as you can",
        "        while avoiding the donut",
        "        which swallows the ball.",
        "        There is a time limit on",
        "        your play, and the donut",
        "        is magnetic, speedy, and",
        "        a bit erratic. The mouse",
        "        moves the funnel while a",
        "        click of the left button",
        "        causes the ball to drop.",
    },
    {
        "        This game has as its aim",
        "        throwing a ball into one",
        "        of two funnels moving up",
        "        and down on each side of",
        "        your screen. If the ball",
        "        goes in the wrong end of",
        "        a funnel, a player loses",
        "        points. There is a fixed",
        "        time limit. Pressing the",
        "        right mouse button flips",
        "        a ball's direction while",
        "        squeezing the left mouse",
        "        button sends a ball out.",
    },
    {
        "        In this game you need to",
        "        direct balls through two",
        "        donuts at once (going in",
        "        only one donut creates a",
        "        penalty). The balls come",
        "        quickly from the funnel,",
        "        and the donuts' movement",
        "        is very erratic. A fixed",
        "        time limit controls play",
        "        and makes mouse moves of",
        "        the funnel quite tricky.",
        "        Clicking the left button",
        "        causes a ball to emerge.",
    },
};

// The balls' top rows turn after passing these; the value that crosses is still put once.
constexpr int kBounceLowest = 170, kBounceHighest = 1;

}  // namespace

void show_instructions_screen(Machine& m, Sprites& sprites, const PlayerSetup& setup) {
    if (setup.game_number < 1 || setup.game_number > 3) illegal_call();
    Screen& s = m.screen;
    s.clear_screen();
    write_big_word(s, BigWord::of("INSTRUCTIONS", 88, 12, 32, 8));

    s.locate(6, 18);
    s.set_text_colour(32);
    s.print_text("GAME", Line::keep);
    s.print_number(setup.game_number, Line::end);

    s.locate(8, 1);
    s.set_text_colour(35);
    for (const char* line : kInstructionLines[setup.game_number - 1]) s.print_text(line, Line::end);

    write_big_word(s, BigWord::of("HAVE", 134, 176, 48, 4));
    write_big_word(s, BigWord::of("FUN", 166, 176, 48, 4));
    // Drawn at the scale FUN left behind, in the colour after its N.
    draw_turtle(s, "bm186,176c51D3BD2D1");

    sprites.draw_and_capture(s, SpriteId::ball);
    sprites.draw_and_capture(s, SpriteId::ball_eraser);  // nothing was drawn there: background only
}

void run_bounce_demo(Machine& m, Sprites& sprites, const PlayerSetup& setup) {
    std::int16_t bounce_y = 6;
    std::int16_t bounce_dir = 1;
    for (;;) {
        // The sprite's background margin wipes what the put one row away left behind.
        m.screen.put_sprite(1, bounce_y, sprites.ball, put_copy);
        m.screen.put_sprite(280, bounce_y, sprites.ball, put_copy);
        bounce_y = static_cast<std::int16_t>(bounce_y + bounce_dir);
        if (bounce_y > kBounceLowest || bounce_y < kBounceHighest) {
            bounce_dir = static_cast<std::int16_t>(-bounce_dir);
            if (setup.sound_on == 1) m.tone(400, 1);
        }
        m.busy_wait(5000);
        if (!m.poll_key().empty()) return;
    }
}

}  // namespace zk
