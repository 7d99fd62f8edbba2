#pragma once
#include "games/play_state.h"

namespace zk {

// Game 1: drop the ball into the funnel past the donut.
void game1_step(PlayContext& c);
void game1_drop(PlayContext& c);
void game1_catch(PlayContext& c);
void game1_swallow(PlayContext& c);

// Game 2: throw balls into the side funnels. Runs its own loop and returns when the game is over.
void game2_run(PlayContext& c);
void draw_send_arrow(PlayContext& c);
void game2_flight(PlayContext& c);

// Game 3: send balls up through both donuts.
void game3_step(PlayContext& c);
void game3_launch(PlayContext& c);
void game3_passage(PlayContext& c);

}  // namespace zk
