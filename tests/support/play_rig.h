// What the game, points-screen, end-of-game and hardening tests share: a machine with the
// sprites the screens before a game capture, on the game-time host or on the headless host
// playing a script, and ways to read the screen back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game_time_host.h"
#include "games/play_state.h"
#include "host/headless/headless_host.h"
#include "input/numbers.h"
#include "machine/machine.h"
#include "scores/high_scores.h"
#include "screen/fonts.h"
#include "screen_probe.h"
#include "shell/screens.h"

namespace zk::testing {

// Whether the screen holds exactly this image with its top-left corner at (x, y).
inline bool shows(const Screen& s, const SpriteImage& image, int x, int y) {
    for (int row = 0; row < image.height(); ++row) {
        for (int col = 0; col < image.width(); ++col) {
            if (s.pixel(x + col, y + row) != image.at(col, row)) return false;
        }
    }
    return true;
}

// Whether every pixel of the rectangle is background.
inline bool blank(const Screen& s, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (s.pixel(x, y) != 0) return false;
        }
    }
    return true;
}

inline std::vector<std::uint8_t> snapshot(const Screen& s) {
    return std::vector<std::uint8_t>(s.pixels(), s.pixels() + Screen::kWidth * Screen::kHeight);
}

// Makes the next draws of round(7 x random_unit()) give these speeds.
inline void force_speeds(Machine& m, std::initializer_list<int> speeds) {
    for (std::uint32_t state = 0; state < (1u << 24); ++state) {
        Random r;
        r.set_state(state);
        bool all = true;
        for (int want : speeds) {
            if (round_int(7.0f * r.next_unit()) != want) {
                all = false;
                break;
            }
        }
        if (all) {
            m.random.set_state(state);
            return;
        }
    }
    ADD_FAILURE() << "no generator state gives these speeds";
}

// The sprites the title, instructions and points screens capture before a game.
inline Sprites captured_sprites() {
    static const Sprites made = [] {
        GameTimeHost host;
        Machine m(host);
        Sprites sprites;
        PlayerSetup setup;
        HighScoreTable scores;
        m.screen.set_screen_mode(Screen::kGraphicsMode);
        m.key(" ");
        show_title_screen(m, sprites);
        show_instructions_screen(m, sprites, setup);
        m.key(" ");
        show_points_screen(m, sprites, scores, 1, 0, "Tester");
        return sprites;
    }();
    return made;
}

// A machine on a cleared graphics screen holding those sprites, the play state of a game about
// to begin, and a setup naming the game and the sound.
template <class H>
struct BasicPlayRig {
    H host;
    Machine m{host};
    Sprites sprites = captured_sprites();
    PlayState play;
    PlayerSetup setup;
    HighScoreTable scores;
    PlayContext c{m, sprites, play, setup};

    template <class... HostArgs>
    BasicPlayRig(int game, bool sound, HostArgs&&... host_args) : host(std::forward<HostArgs>(host_args)...) {
        m.screen.set_screen_mode(Screen::kGraphicsMode);
        m.screen.set_palette_entry(0, 20);
        setup.game_number = static_cast<std::int16_t>(game);
        setup.sound_on = sound ? 1 : 0;
        setup.player_name = "Tester";
        play.start_time = m.play_clock();
    }
};

// On the game-time host: keys typed ahead, tones kept; a test that never ends stops after an hour.
struct PlayRig : BasicPlayRig<GameTimeHost> {
    explicit PlayRig(int game = 1, bool sound = false) : BasicPlayRig(game, sound) { host.set_time_limit(3600); }
};

// On the headless host, which follows the script from the first pump on, as the runner's does
// (end it with a long `run`: its end quits). Snapshots and dumps go to out_dir.
struct ScriptedPlayRig : BasicPlayRig<HeadlessHost> {
    ScriptedPlayRig(int game, bool sound, const std::string& script, const std::string& out_dir = "")
        : BasicPlayRig(game, sound, parse_script(script), out_dir, nullptr) {}
};

}  // namespace zk::testing
