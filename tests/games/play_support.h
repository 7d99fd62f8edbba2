// What the game, points-screen and end-of-game tests share: a machine on the headless host with
// the sprites the screens before a game capture, and ways to read the screen back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../support/screen_probe.h"
#include "games/play_state.h"
#include "host/headless/headless_host.h"
#include "machine/machine.h"
#include "input/numbers.h"
#include "scores/high_scores.h"
#include "screen/fonts.h"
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

// The tones a stretch of play asked for: frequency and ticks.
struct Tone {
    int hz;
    double ticks;
    bool operator==(const Tone&) const = default;
};

inline std::vector<Tone> tones_since(const HeadlessHost& host, std::size_t from) {
    std::vector<Tone> out;
    for (std::size_t i = from; i < host.tones().size(); ++i)
        out.push_back({host.tones()[i].requested_hz, host.tones()[i].ticks});
    return out;
}

// The tunes as a player hears them, written out the long way.
inline void add_triple(std::vector<Tone>& v, int f) {
    v.push_back({f, 0.08});
    v.push_back({round_int(f / 2.0 + 37), 0.08});
    v.push_back({round_int(f / 3.0 + 37), 0.08});
}

inline std::vector<Tone> reward_tune() {
    std::vector<Tone> v;
    for (int f = 300; f <= 1800; f += 100) v.push_back({f, 0.1});
    for (int f = 500; f <= 1500; f += 200) v.push_back({f, 0.5});
    for (int i = 0; i < 4; ++i) {
        add_triple(v, 4000);
        v.push_back({30000, 0.1});
    }
    for (int f = 4000; f >= 100; f -= 150) add_triple(v, f);
    for (int f = 300; f <= 1800; f += 100) v.push_back({f, 0.1});
    return v;
}

inline std::vector<Tone> penalty_tune() {
    std::vector<Tone> v;
    for (int i = 0; i < 4; ++i) {
        add_triple(v, 100);
        v.push_back({30000, 0.1});
    }
    for (int f = 100; f <= 2800; f += 100) add_triple(v, f);
    for (int f = 1600; f >= 100; f -= 100) v.push_back({f, 0.1});
    return v;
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
        HeadlessHost host;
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

// A machine on a cleared graphics screen holding those sprites. With a script, the host follows
// it from the first pump on, as the runner's does (end it with a long `run`: its end quits).
struct PlayRig {
    HeadlessHost host;
    Machine m{host};
    Sprites sprites = captured_sprites();
    PlayState play;
    PlayerSetup setup;
    HighScoreTable scores;
    PlayContext c{m, sprites, play, setup};

    explicit PlayRig(int game = 1, bool sound = false) { prepare(game, sound); }
    PlayRig(int game, bool sound, const std::string& script, const std::string& out_dir = "")
        : host(parse_script(script), out_dir, nullptr) {
        prepare(game, sound);
    }

private:
    void prepare(int game, bool sound) {
        host.set_time_limit(3600);  // a test that never ends stops here
        m.screen.set_screen_mode(Screen::kGraphicsMode);
        m.screen.set_palette_entry(0, 20);
        setup.game_number = static_cast<std::int16_t>(game);
        setup.sound_on = sound ? 1 : 0;
        setup.player_name = "Tester";
        play.start_time = m.play_clock();
    }
};

}  // namespace zk::testing
