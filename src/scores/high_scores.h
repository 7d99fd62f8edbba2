#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zk {

// Points of ranks 1..3 per game and one list of names by rank, shared by the three games.
struct HighScoreTable {
    std::array<std::array<std::int16_t, 4>, 4> points{};  // [rank 1..3][game 1..3]
    std::array<std::string, 4> names{};                   // [rank 1..3]
};

void fill_default_scores(HighScoreTable& t);
void enter_score(HighScoreTable& t, int game, std::int16_t score, const std::string& name);

}  // namespace zk
