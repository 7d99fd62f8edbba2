// The pace of play in game time, against the targets the cost model is tuned for: game 1 with no
// button down runs 100 passes in 0.8 to 1.3 s; the demo ball goes from the top to the bottom in
// 0.6 to 1.2 s; the end screen's slide lasts 3 to 6 s.
// Every line gives a figure, its target and "ok" or "MISSED"; the sprites come made with the program.
#include <cstdio>

#include "games/games.h"
#include "machine/machine.h"
#include "shell/program.h"
#include "shell/screens.h"
#include "support/game_time_host.h"

namespace {

// One line per figure: what, the figure, its target, and whether it is met.
bool report(const char* what, double seconds, double lo, double hi) {
    const bool ok = seconds >= lo && seconds <= hi;
    std::printf("%-44s %6.3f s  target %.1f to %.1f s  %s\n", what, seconds, lo, hi, ok ? "ok" : "MISSED");
    return ok;
}

struct Rig {
    zk::testing::GameTimeHost host;
    zk::Machine m{host};
    zk::Program p{m};
    Rig() {
        host.set_time_limit(3600);
        m.screen.set_screen_mode(13);
        m.screen.set_palette_entry(0, 20);
    }
};

}  // namespace

int main() {
    bool ok = true;
    {
        Rig r;
        zk::set_up_play_screen(r.p);
        zk::PlayContext c{r.m, r.p.sprites, r.p.play, r.p.setup};
        double total = 0;
        const int steps = 10;
        for (int i = 0; i < steps; ++i) {
            const double t0 = r.m.pacer.now();
            zk::game1_step(c);
            total += r.m.pacer.now() - t0;
        }
        ok &= report("game 1: 100 passes, no button", total / steps, 0.8, 1.3);
    }
    {
        Rig r;
        r.p.setup.sound_on = 1;
        zk::show_instructions_screen(r.m, r.p.sprites, r.p.setup);
        r.host.set_time_limit(r.m.pacer.now() + 5.0);  // the demo runs until a key: stop it here
        try {
            zk::run_bounce_demo(r.m, r.p.sprites, r.p.setup);
        } catch (const zk::QuitRequested&) {}
        // A tone sounds at each turn: bottom, then top; the first interval is a full descent.
        const auto& tones = r.host.tones();
        if (tones.size() >= 3) {
            ok &= report("demo ball: top to bottom", tones[2].start - tones[1].start, 0.6, 1.2);
        } else {
            std::printf("%-44s %6s    target 0.6 to 1.2 s  MISSED (fewer than three turns in 5 s)\n",
                        "demo ball: top to bottom", "-");
            ok = false;
        }
    }
    {
        Rig r;
        const double t0 = r.m.pacer.now();
        r.host.queue_key(" ");  // typed during the slide: ends the wait as soon as it is over
        zk::show_end_screen(r.m, r.p.sprites, 12);
        ok &= report("end screen: the funnels' slide", r.m.pacer.now() - t0, 3.0, 6.0);
    }
    return ok ? 0 : 1;
}
