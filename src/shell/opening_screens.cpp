// Placeholder until the opening screens land.
#include "shell/screens.h"
namespace zk {
void show_title_screen(Machine& m, Sprites&) { m.wait_any_key(); }
void show_introduction_screen(Machine& m) { m.wait_any_key(); }
int game_number_from_answer(const std::string&) { return 1; }
void run_control_panel(Machine& m, PlayerSetup& setup) {
    setup.player_name = m.read_line();
    setup.sound_on = 1;
    setup.game_number = 1;
}
}  // namespace zk
