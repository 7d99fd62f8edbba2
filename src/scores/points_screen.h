#pragma once
#include <cstdint>
#include <string>

#include "machine/machine.h"
#include "scores/high_scores.h"
#include "screen/sprites.h"

namespace zk {

// The whole points screen: picture, funnel sprites, entering the score, the listing, a key.
void show_points_screen(Machine& m, Sprites& sprites, HighScoreTable& t, int game, std::int16_t score,
                        const std::string& name);

}  // namespace zk
