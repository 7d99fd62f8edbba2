#pragma once
#include "games/play_state.h"

namespace zk {

void show_score(PlayContext& c);
void show_time_left(PlayContext& c);
void set_up_play_field(PlayContext& c);
void steer_funnel(PlayContext& c);
void flash_ball_step(PlayContext& c, int y);
void play_reward_sound(Machine& m);
void play_penalty_sound(Machine& m);

}  // namespace zk
