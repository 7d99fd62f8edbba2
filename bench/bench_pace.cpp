// The pace of play in game time, against the targets the cost model is tuned for: game 1 with no
// button down runs 100 passes in 0.8 to 1.3 s; the demo ball goes from the top to the bottom in
// 0.6 to 1.2 s; the end screen's slide lasts 3 to 6 s.
#include <cstdio>

#include "games/games.h"
#include "machine/machine.h"
#include "shell/program.h"
#include "shell/screens.h"
#include "support/game_time_host.h"

namespace {

bool report(const char* what, double seconds, double lo, double hi) {
    const bool ok = seconds >= lo && seconds <= hi;
    std::printf("%-44s %6.3f s  (target %.1f to %.1f)  %s\n", what, seconds, lo, hi, ok ? "ok" : "OUT OF RANGE");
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

// Draws the screens that capture the sprites a game needs, answering their waits at once.
void capture_sprites(Rig& r, int game) {
    r.p.setup.game_number = static_cast<std::int16_t>(game);
    r.host.queue_key(" ");
    zk::show_title_screen(r.m, r.p.sprites);
    zk::show_instructions_screen(r.m, r.p.sprites, r.p.setup);
    r.host.queue_key(" ");
    zk::show_points_screen(r.m, r.p.sprites, r.p.scores, game, 0, "Pace");
}

}  // namespace

int main() {
    bool ok = true;
    {
        Rig r;
        capture_sprites(r, 1);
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
        capture_sprites(r, 1);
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
            std::printf("demo ball: fewer than three turns in 5 s\n");
            ok = false;
        }
    }
    {
        Rig r;
        capture_sprites(r, 1);
        const double t0 = r.m.pacer.now();
        r.host.queue_key(" ");  // typed during the slide: ends the wait as soon as it is over
        zk::show_end_screen(r.m, r.p.sprites, 12);
        ok &= report("end screen: the funnels' slide", r.m.pacer.now() - t0, 3.0, 6.0);
    }
    return ok ? 0 : 1;
}
