#pragma once
#include "games/play_state.h"

namespace zk {

// Row 25 before play: the title and the labels, with the whole budget and a score of 0.
void show_status_line(Screen& s);
void show_score(PlayContext& c);
void show_time_left(PlayContext& c);

// Which key ends a game at the end of a pass: Esc (games 1 and 3, other keys are dropped) or any.
enum class EndingKey { esc, any };

// The end of every pass of every game: the seconds left by the play clock, one key read, the
// time shown. True when the key or the clock ended the game; the cursor and colour are then
// still set for the time, as in every pass.
bool end_of_pass(PlayContext& c, EndingKey ending);
void set_up_play_field(PlayContext& c);
void steer_funnel(PlayContext& c);
void flash_ball_step(PlayContext& c, int y);
void play_reward_sound(Machine& m);
void play_penalty_sound(Machine& m);

}  // namespace zk
