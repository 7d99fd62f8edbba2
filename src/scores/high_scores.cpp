// Placeholder until the points screen lands.
#include "scores/high_scores.h"
namespace zk {
void fill_default_scores(HighScoreTable&) {}
void enter_score(HighScoreTable&, int, std::int16_t, const std::string&) {}
void show_points_screen(Machine& m, Sprites&, HighScoreTable&, int, std::int16_t, const std::string&) {
    m.wait_any_key();
}
}  // namespace zk
