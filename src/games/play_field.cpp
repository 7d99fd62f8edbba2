// Placeholder until the play field lands.
#include "games/play_field.h"
namespace zk {
void show_score(PlayContext&) {}
void show_time_left(PlayContext&) {}
void set_up_play_field(PlayContext& c) { c.play.start_time = c.m.play_clock(); }
void steer_funnel(PlayContext&) {}
void flash_ball_step(PlayContext&, int) {}
void play_reward_sound(Machine&) {}
void play_penalty_sound(Machine&) {}
}  // namespace zk
