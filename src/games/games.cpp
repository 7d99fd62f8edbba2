// Placeholder until the games land.
#include "games/games.h"
namespace zk {
// A build links either these bodies or those in game1.cpp, game2.cpp and game3.cpp, since both
// define the same functions.
void game1_step(PlayContext& c) { c.m.busy_wait(20000); }
void game1_drop(PlayContext&) {}
void game1_catch(PlayContext&) {}
void game1_swallow(PlayContext&) {}
// Returning means the game is over, so this one ends at once with the score unchanged.
void game2_run(PlayContext&) {}
void draw_send_arrow(PlayContext&) {}
void game2_flight(PlayContext&) {}
void game3_step(PlayContext& c) { c.m.busy_wait(20000); }
void game3_launch(PlayContext&) {}
void game3_passage(PlayContext&) {}
}  // namespace zk
