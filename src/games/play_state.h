#pragma once
#include <cstdint>
#include <string>

#include "input/mouse.h"
#include "machine/machine.h"
#include "screen/sprites.h"

namespace zk {

// Every game runs against this many seconds on the play clock.
constexpr int kPlaySeconds = 60;

// What the control panel asks for in every play-through.
struct PlayerSetup {
    std::string player_name;
    std::int16_t sound_on = 1;
    std::int16_t game_number = 1;
};

// The variables the main loop and the three games share.
struct PlayState {
    std::int16_t score = 0;
    std::int16_t time_left = kPlaySeconds;
    double start_time = 0;  // on Machine::play_clock
    std::int16_t ball_x = 1;
    float drift = 0;
    MouseRegisters mouse;

    // game 1
    std::int16_t ball_dir = 1;
    std::int16_t donut_x = 5;
    std::int16_t donut_dir = 1;
    std::int16_t donut_speed = 0;
    std::int16_t funnel_x = 130;
    std::int16_t funnel_y = 130;
    std::int16_t pass_count = 0;
    std::int16_t keep_passing = 1;
    std::int16_t drop_end_y = 0;

    // game 2
    std::int16_t left_funnel_y = 62;
    std::int16_t right_funnel_y = 62;
    std::int16_t left_funnel_dir = 1;
    std::int16_t right_funnel_dir = 1;
    std::int16_t left_funnel_facing = 1;
    std::int16_t right_funnel_facing = 1;
    std::int16_t send_dir = 0;

    // game 3
    std::int16_t lower_donut_x = 124;
    std::int16_t upper_donut_x = 124;
    std::int16_t lower_donut_dir = 1;
    std::int16_t upper_donut_dir = 1;
    std::int16_t lower_donut_speed = 0;
    std::int16_t upper_donut_speed = 0;
    std::int16_t donuts_hit = 0;
    std::int16_t rise_end_y = 2;
};

// Everything a game step works on.
struct PlayContext {
    Machine& m;
    Sprites& sprites;
    PlayState& play;
    const PlayerSetup& setup;
};

}  // namespace zk
