#pragma once
#include "games/play_state.h"
#include "scores/points_screen.h"

namespace zk {

// All the state of one run of the program.
struct Program {
    explicit Program(Machine& machine) : m(machine) {}
    Machine& m;
    Sprites sprites = make_sprites();  // before any screen: each finds every sprite it puts
    PlayerSetup setup;
    PlayState play;
    HighScoreTable scores;
};

// Runs the program to its end (the closing notice's key); returns the exit status (0).
int start_program(Machine& m);
bool run_play_through(Program& p);
void set_up_play_screen(Program& p);
void run_main_loop(Program& p);

}  // namespace zk
