// Placeholder until the instructions screen lands.
#include "shell/screens.h"
namespace zk {
void show_instructions_screen(Machine&, Sprites&, const PlayerSetup&) {}
void run_bounce_demo(Machine& m, Sprites&, const PlayerSetup&) { m.wait_any_key(); }
}  // namespace zk
