#pragma once
#include "games/play_state.h"
#include "scores/points_screen.h"

namespace zk {

// Opening screens.
void show_title_screen(Machine& m, Sprites& sprites);
void show_introduction_screen(Machine& m);
void run_control_panel(Machine& m, PlayerSetup& setup);
// The game number an answer on the control panel gives (0 when it does not round into range).
int game_number_from_answer(const std::string& answer);

// Instructions and demo.
void show_instructions_screen(Machine& m, Sprites& sprites, const PlayerSetup& setup);
void run_bounce_demo(Machine& m, Sprites& sprites, const PlayerSetup& setup);

// End of game.
bool run_end_of_game(Machine& m, Sprites& sprites, HighScoreTable& t, const PlayerSetup& setup, const PlayState& play);
void show_end_screen(Machine& m, Sprites& sprites, std::int16_t score);
bool ask_play_again(Machine& m);
void show_closing_notice(Machine& m);  // returns after its key; the caller then ends the program

}  // namespace zk
