/*
 * Carries the program from start to finish: the screen mode, palette and random seed are set once,
 * then play-throughs repeat over one Program until one returns false. A play-through takes the
 * player's setup from the control panel, runs the game it names, and hands the same setup, scores
 * and play state to the end screens, whose answer decides whether to go round again.
 */
#include "shell/program.h"

#include "games/games.h"
#include "games/play_field.h"
#include "shell/screens.h"

namespace zk {
namespace {

PlayContext context(Program& p) { return PlayContext{p.m, p.sprites, p.play, p.setup}; }

}  // namespace

int start_program(Machine& m) {
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.set_palette_entry(0, 20);   // the background: a dark red
    m.screen.set_palette_entry(100, 0);  // black, for the panels
    m.seed_random(m.clock_seconds());    // once: a replay continues the same sequence

    Program p(m);
    while (run_play_through(p)) {}
    show_closing_notice(m);
    return 0;
}

bool run_play_through(Program& p) {
    Machine& m = p.m;
    m.screen.clear_screen();
    // The Program is reused, so the last score must go now: the points screen below is handed it
    // before a game has run.
    p.play.score = 0;
    fill_default_scores(p.scores);
    show_title_screen(m, p.sprites);
    show_introduction_screen(m);
    run_control_panel(m, p.setup);
    show_instructions_screen(m, p.sprites, p.setup);
    run_bounce_demo(m, p.sprites, p.setup);
    show_points_screen(m, p.sprites, p.scores, p.setup.game_number, p.play.score, p.setup.player_name);
    set_up_play_screen(p);
    run_main_loop(p);
    return run_end_of_game(m, p.sprites, p.scores, p.setup, p.play);
}

void set_up_play_screen(Program& p) {
    Screen& s = p.m.screen;
    s.clear_screen();
    // Function 0 resets the mouse driver, which also drops motion counted before play.
    p.play.mouse.m1 = 0;
    p.m.mouse_driver_call(p.play.mouse);
    show_status_line(s);
    PlayContext c = context(p);
    set_up_play_field(c);
}

void run_main_loop(Program& p) {
    PlayContext c = context(p);
    p.m.playing(Machine::Play::begins);
    if (p.setup.game_number == 2) {
        game2_run(c);  // runs its own loop and ends the game itself
    } else {
        // One step of the game a pass; a true result from end_of_pass is the loop's only exit.
        for (;;) {
            if (p.setup.game_number == 1)
                game1_step(c);
            else if (p.setup.game_number == 3)
                game3_step(c);
            if (end_of_pass(c, EndingKey::esc)) break;
        }
    }
    p.m.playing(Machine::Play::ends);
}

}  // namespace zk
