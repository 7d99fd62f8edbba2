// Placeholder until the end of game lands.
#include "shell/screens.h"
namespace zk {
bool run_end_of_game(Machine& m, Sprites&, HighScoreTable&, const PlayerSetup&, const PlayState&) {
    m.wait_any_key();
    return false;
}
void show_end_screen(Machine& m, Sprites&, std::int16_t) { m.wait_any_key(); }
bool ask_play_again(Machine& m) { return m.wait_key() == "y"; }
void show_closing_notice(Machine& m) { m.wait_any_key(); }
}  // namespace zk
