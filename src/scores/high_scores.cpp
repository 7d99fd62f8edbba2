// The table of three ranks per game: the standing entries and how a newcomer is ranked.
#include "scores/high_scores.h"

#include "input/errors.h"

namespace zk {
namespace {

struct DefaultEntry {
    std::int16_t first, second;
};
constexpr DefaultEntry kDefaults[4] = {{0, 0}, {40, 30}, {80, 70}, {20, 10}};  // by game 1..3

}  // namespace

void fill_default_scores(HighScoreTable& t) {
    for (int game = 1; game <= 3; ++game) {
        t.points[1][game] = kDefaults[game].first;
        t.points[2][game] = kDefaults[game].second;
    }
    t.names[1] = "Clinky";
    t.names[2] = "Clanky";
}

// The newcomer takes rank 3 and moves up past every entry it equals or beats.
void enter_score(HighScoreTable& t, int game, std::int16_t score, const std::string& name) {
    if (game < 1 || game > 3) illegal_call();
    auto& pts = t.points;
    pts[3][game] = score;
    t.names[3] = name;
    if (score >= pts[1][game]) {
        pts[3][game] = pts[2][game];
        pts[2][game] = pts[1][game];
        pts[1][game] = score;
        t.names[3] = t.names[2];
        t.names[2] = t.names[1];
        t.names[1] = name;
    } else if (score >= pts[2][game]) {
        pts[3][game] = pts[2][game];
        pts[2][game] = score;
        t.names[3] = t.names[2];
        t.names[2] = name;
    }
}

}  // namespace zk
