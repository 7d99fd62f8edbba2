// A rough player for the hardening tests, on the game-time host: it answers the control panel with
// the keys it is given, presses a key at every other wait (and during the demo), can hold a key
// down through everything (auto-repeat into a full keyboard buffer loses keys, as on a PC), moves
// the mouse by any amount every frame and holds or clicks the buttons. It keeps what each game's
// play field showed when the game ended, and a copy of every points screen it saw waiting.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "screen/fonts.h"
#include "shell/program.h"
#include "support/game_time_host.h"
#include "support/play_rig.h"

namespace zk::testing {

using Keys = std::vector<std::string>;

// Each byte one key.
inline Keys text_keys(std::string_view bytes) {
    Keys k;
    for (const char c : bytes) k.emplace_back(1, c);
    return k;
}

inline Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Keys extended_key(int scan) { return {keys::extended(scan)}; }

enum class Buttons { none, left_held, both_held, rapid_clicks };

class HostilePlayer final : public GameTimeHost {
public:
    struct GameSeen {
        int game = 0;
        double seconds = 0;
        std::uint64_t scrolls = 0;  // during play
        std::string score_cells;    // row 25, columns 36 to 40, when the game ended
        std::size_t tones = 0;
    };

    Machine* m = nullptr;

    // --- what the player does
    Keys panel_keys;                  // typed at the first wait of the control panel
    std::string fallback_game = "1";  // answers of a panel that asks again
    Keys game_keys;                   // typed as each game begins
    std::string wait_key = " ";       // at every other wait, and to end the demo
    std::string held;                 // a key held down from the start (empty: none)
    int hold_for_games = 1 << 30;     // released as game number this + 1 begins
    int motion = 0;                   // mouse motion every frame
    bool alternate = false;           // the motion changes sign every frame
    Buttons buttons = Buttons::none;

    // --- what it saw
    std::vector<GameSeen> games;
    std::vector<std::vector<std::uint8_t>> points_screens;
    int panel_waits = 0;
    std::size_t tones_total = 0;
    std::size_t bells = 0;

    HostilePlayer() {
        set_time_of_day({10, 30, 0, 0});
        set_time_limit(kLimitSeconds);
        keep_tones(false);  // counted, not kept
    }

    void speaker(const ToneSchedule& tone) override {
        ++tones_total;
        if (tone.requested_hz == 800 && tone.ticks == 2) ++bells;  // line entry's bell
        if (in_game_) ++games.back().tones;
    }

    void playing(bool on) override {
        in_game_ = on;
        if (on) {
            GameSeen g;
            g.game = layout_game();
            games.push_back(g);
            start_ = m->pacer.now();
            scrolls_ = m->screen.scrolls();
            if (static_cast<int>(games.size()) > hold_for_games) held.clear();
            for (const auto& k : game_keys) queue_key(k);
        } else {
            GameSeen& g = games.back();
            g.seconds = m->pacer.now() - start_;
            g.scrolls = m->screen.scrolls() - scrolls_;
            g.score_cells = row_text(m->screen, 25, 36, 40);
        }
    }

    void pump(InputSink& sink, PumpReason why) override {
        GameTimeHost::pump(sink, why);  // what was typed ahead, and the time limit
        const bool panel = m->screen.show_cursor;
        if (!held.empty() && !panel && ++frame_ % 2 == 0) sink.key(held);  // a PC repeats a held key
        const int dx = alternate && frame_ % 2 ? -motion : motion;
        if (dx) sink.mouse_motion(dx);
        press_buttons(sink);

        const bool idle = keys_queued() == 0 && !sink.keys_waiting() && (held.empty() || panel);
        if (!idle || in_game_) return;
        if (why == PumpReason::waiting_for_key) {
            running_frames_ = 0;
            if (panel) return answer_panel();
            if (m->screen.graphics() && row_text(m->screen, 11, 17, 21) == "GAME ")
                points_screens.push_back(snapshot(m->screen));
            queue_key(wait_key);
        } else if (++running_frames_ > 30) {  // the demo: a key after half a second
            running_frames_ = 0;
            queue_key(wait_key);
        }
    }

    // A copy of a points screen as the pixel source of row_text.
    static PixelAt pixels_of_copy(const std::vector<std::uint8_t>& copy) {
        return [&copy](int x, int y) {
            return copy[static_cast<std::size_t>(y) * Screen::kWidth + static_cast<std::size_t>(x)];
        };
    }

    static constexpr double kLimitSeconds = 3600;

private:
    void answer_panel() {
        ++panel_waits;
        if (panel_waits > 50) throw QuitRequested();  // the panel never let go
        Keys k;
        const int row = m->screen.text_row(), col = m->screen.text_col();
        if (panel_waits == 1 && !panel_keys.empty())
            k = panel_keys;
        else if (row == 20 && col == 16)
            k = text_keys("Al\ry\r" + fallback_game + "\r");
        else if (row == 20 && col == 37)
            k = text_keys("y\r" + fallback_game + "\r");
        else if (row == 21 && col == 27)
            k = text_keys(fallback_game + "\r");
        else
            k = text_keys("\r");  // part of an entry typed by a held key: finish it
        for (const auto& key : k) queue_key(key);
    }

    void press_buttons(InputSink& sink) {
        bool want[2] = {false, false};
        switch (buttons) {
            case Buttons::none: break;
            case Buttons::left_held: want[0] = true; break;
            case Buttons::both_held: want[0] = want[1] = true; break;
            case Buttons::rapid_clicks: want[0] = want[1] = frame_ % 2 == 0; break;
        }
        for (int b = 0; b < 2; ++b) {
            if (want[b] != down_[b]) sink.mouse_button(b, want[b]), down_[b] = want[b];
        }
    }

    int layout_game() const {
        const Screen& s = m->screen;
        if (s.pixel(74, 64) != 0) return 2;   // the funnel at the left side
        if (s.pixel(180, 90) != 0) return 3;  // the small donut in the middle
        return 1;
    }

    std::uint64_t frame_ = 0;
    int running_frames_ = 0;
    bool in_game_ = false;
    bool down_[2] = {false, false};
    double start_ = 0;
    std::uint64_t scrolls_ = 0;
};

// The machine after start-up, and the program's state, as start_program has them.
struct HostileRig {
    HostilePlayer player;
    Machine m{player};
    Program p{m};
    HostileRig() {
        player.m = &m;
        m.screen.set_screen_mode(Screen::kGraphicsMode);
        m.screen.set_palette_entry(0, 20);
        m.screen.set_palette_entry(100, 0);
        m.seed_random(m.clock_seconds());
    }
};

// Whether the cells show these bytes, blank cells after them, through column `to`.
inline bool cells_show(const PixelAt& at, int row, int from, int to, const std::string& bytes) {
    for (int col = from; col <= to; ++col) {
        const std::size_t i = static_cast<std::size_t>(col - from);
        const auto ch = static_cast<std::uint8_t>(i < bytes.size() ? bytes[i] : ' ');
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool on = at((col - 1) * 8 + x, (row - 1) * 8 + y) != 0;
                if (on != static_cast<bool>(kFont8x8[ch][y] & (0x80 >> x))) return false;
            }
        }
    }
    return true;
}

// The table of one game as the points screen lists it: the player's score ranked against the
// two standing entries, a tie going to the newcomer.
struct Ranked {
    std::string name;
    int points;
};

inline std::vector<Ranked> ranked(int game, const std::string& player, int score) {
    static const int d1[4] = {0, 40, 80, 20}, d2[4] = {0, 30, 70, 10};
    const Ranked p{player, score}, c1{"Clinky", d1[game]}, c2{"Clanky", d2[game]};
    if (score >= c1.points) return {p, c1, c2};
    if (score >= c2.points) return {c1, p, c2};
    return {c1, c2, p};
}

// The table holds these entries for the game, names whole.
inline void expect_table(const HighScoreTable& t, int game, const std::vector<Ranked>& want, const std::string& what) {
    for (int rank = 1; rank <= 3; ++rank) {
        EXPECT_EQ(t.names[rank], want[rank - 1].name) << what << ", rank " << rank;
        EXPECT_EQ(t.points[rank][game], want[rank - 1].points) << what << ", rank " << rank;
    }
}

// A points screen lists these entries: names cut to eight, points from column 20 on each row.
inline void expect_listing(const std::vector<std::uint8_t>& copy, int game, const std::vector<Ranked>& want,
                           const std::string& what) {
    const PixelAt at = HostilePlayer::pixels_of_copy(copy);
    EXPECT_EQ(row_text(at, 11, 17, 23), "GAME  " + std::to_string(game)) << what;
    for (int rank = 1; rank <= 3; ++rank) {
        const Ranked& w = want[rank - 1];
        EXPECT_TRUE(cells_show(at, 12 + rank, 12, 19, w.name.substr(0, 8))) << what << ", rank " << rank;
        const std::string points = (w.points < 10 ? " " : "") + number_text(w.points) + "Points";
        EXPECT_EQ(row_text(at, 12 + rank, 20, 19 + static_cast<int>(points.size())), points)
            << what << ", rank " << rank;
    }
    EXPECT_EQ(row_text(at, 16, 12, 30), std::string(19, ' ')) << what << ": nothing spills onto row 16";
}

inline std::string shown_score(int score) {
    const int v = score > 9999 ? 9999 : score < -9999 ? -9999 : score;
    return std::to_string(v);
}

inline std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace zk::testing
