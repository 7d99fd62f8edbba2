// soak [--seed N] [--hours H]: hours of game time in each of the three games through the whole
// program (run_program, as the real programs start), played by a seeded random player on the
// game-time host:
// mouse motion up to a million counts a frame, buttons held for long stretches and clicked fast,
// single keys, keys held down, floods of hundreds of keys, Esc storms, and the control panel fed
// random names, sound answers and game answers, invalid ones included. It mostly answers y to
// PLAY MORE, so many play-throughs chain in one run; a run ends at the closing notice and the
// next one starts on a fresh Machine at another time of day (some just before midnight).
//
// Checked as it goes, from what the screen shows: no illegal function call; the play field never
// scrolls; the status line's score moves by one point at a time and ends at the score of the end
// screen, which the points screen then ranks; the points screen lists the defaults in ranks 1 and 2
// before every game, keeps its ranks ordered after it, and shows the name typed (cut to eight);
// the game played is the one typed; no tone sounds in a game played with the sound off; memory
// stays flat. Prints its figures, each line with its target and "ok" or "MISSED", or "info" for
// a figure with no target; exits 1 when a check failed.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/startup.h"
#include "input/keyboard.h"
#include "machine/machine.h"
#include "screen/fonts.h"
#include "screen/line_entry.h"
#include "shell/screens.h"
#include "support/game_time_host.h"
#include "support/rng.h"

namespace zk {
namespace {

// ---------------------------------------------------------------- random numbers (SplitMix64)

using testing::Rng;

// ---------------------------------------------------------------- reading the screen back

std::uint64_t glyph_bits(std::uint8_t ch) {
    std::uint64_t b = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) b = (b << 1) | ((kFont8x8[ch][y] & (0x80 >> x)) ? 1u : 0u);
    return b;
}

std::uint64_t cell_bits(const Screen& s, int row, int col) {
    std::uint64_t b = 0;
    const int x0 = (col - 1) * 8, y0 = (row - 1) * 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) b = (b << 1) | (s.pixel(x0 + x, y0 + y) != 0 ? 1u : 0u);
    return b;
}

// The printable characters by their lit pixels; '?' for anything else.
std::string row_text(const Screen& s, int row, int from, int to) {
    static const std::unordered_map<std::uint64_t, char> glyphs = [] {
        std::unordered_map<std::uint64_t, char> g;
        for (int ch = 126; ch >= 32; --ch) g[glyph_bits(static_cast<std::uint8_t>(ch))] = static_cast<char>(ch);
        return g;
    }();
    std::string out;
    for (int col = from; col <= to; ++col) {
        const auto it = glyphs.find(cell_bits(s, row, col));
        out += it == glyphs.end() ? '?' : it->second;
    }
    return out;
}

std::string trim(const std::string& t) {
    const std::size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

std::optional<int> parse_int(const std::string& text) {
    const std::string t = trim(text);
    if (t.empty() || t.size() > 7) return std::nullopt;
    std::size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    int v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    return t[0] == '-' ? -v : v;
}

// Whether the cells show exactly these bytes (blank cells for the rest of the run of columns).
bool cells_show(const Screen& s, int row, int from, int to, const std::string& bytes) {
    for (int col = from; col <= to; ++col) {
        const std::size_t i = static_cast<std::size_t>(col - from);
        const std::uint8_t ch = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : ' ';
        if (cell_bits(s, row, col) != glyph_bits(ch)) return false;
    }
    return true;
}

int clamp_shown(int score) { return std::clamp(score, -9999, 9999); }

long rss_kb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peak_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// ---------------------------------------------------------------- keys a player can send

std::string ch(int c) { return std::string(1, static_cast<char>(c)); }

const std::vector<int> kScans = {72, 80, 75, 77, 71, 79, 73, 81, 82, 83,  59,
                                 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};

// Any key at all: printable, code page 437 high bytes, control codes, extended keys.
std::string random_key(Rng& r) {
    const int kind = r.range(0, 99);
    if (kind < 55) return ch(r.range(32, 126));
    if (kind < 68) return ch(r.range(128, 254));
    if (kind < 80) return ch(r.range(1, 31));
    if (kind < 84) return ch(127);
    if (kind < 88) return ch(0);  // a lone code 0: no host sends it, the program must not mind
    return keys::extended(r.pick(kScans));
}

// A key that does nothing during games 1 and 3: anything but Esc.
std::string harmless_key(Rng& r) {
    for (;;) {
        std::string k = random_key(r);
        if (!(k.size() == 1 && k[0] == keys::kEsc)) return k;
    }
}

std::vector<std::string> as_keys(const std::string& text) {
    std::vector<std::string> out;
    for (const char c : text) out.emplace_back(1, c);
    return out;
}

// ---------------------------------------------------------------- the control panel as typed

// What the panel makes of the keys typed into it, key by key as line entry takes them.
struct PanelModel {
    enum Entry { name, sound, game } at = name;
    std::string entry;
    std::string name_value, sound_value;
    bool done = false;
    int game_number = 0;
    std::string final_name;
    bool sound_on = true;

    void key(const std::string& k) {
        if (done || k.size() != 1) return;
        const auto c = static_cast<unsigned char>(k[0]);
        if (c == 13) return finish();
        if (c == 8) {
            if (!entry.empty()) entry.pop_back();
            return;
        }
        if (c < 32 || c == 127 || entry.size() >= kMaxEntryLength) return;
        entry += static_cast<char>(c);
    }

private:
    void finish() {
        const ParsedField f = parse_entry_field(entry);
        entry.clear();
        if (!f.ok) return;  // "Redo from start": the same entry again
        switch (at) {
            case name: name_value = f.field, at = sound; break;
            case sound: sound_value = f.field, at = game; break;
            case game: {
                const int g = game_number_from_answer(f.field);
                if (g >= 1 && g <= 3) {
                    done = true;
                    game_number = g;
                    final_name = name_value;
                    sound_on = !(sound_value == "n" || sound_value == "N");
                } else {
                    at = name;  // the whole panel again
                }
                break;
            }
        }
    }
};

std::string random_text(Rng& r, int n, int lo = 33, int hi = 126) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(r.range(lo, hi));
    return s;
}

// Keys for one name entry, Enter included.
std::vector<std::string> name_keys(Rng& r) {
    std::vector<std::string> k;
    auto add = [&](const std::string& text) {
        for (auto& key : as_keys(text)) k.push_back(key);
    };
    switch (r.range(0, 15)) {
        case 0: add(random_text(r, r.range(1, 8), 'a', 'z')); break;
        case 1: add(random_text(r, 8, 'A', 'Z')); break;
        case 2: add(random_text(r, 9, 'a', 'z')); break;
        case 3: add(random_text(r, r.range(30, 254))); break;
        case 4: add(std::string(255, static_cast<char>(r.range('A', 'Z')))); break;
        case 5: add(random_text(r, r.range(256, 600))); break;  // past the limit: bells
        case 6:                                                 // control codes among letters (no Enter, no Backspace)
            for (int i = r.range(3, 40); i > 0; --i) {
                int c = r.chance(0.4) ? r.range(1, 31) : r.range('a', 'z');
                if (c == 13 || c == 8) c = 7;
                k.push_back(ch(c));
            }
            break;
        case 7: add(random_text(r, r.range(1, 40), 128, 254)); break;  // code page 437 letters and signs
        case 8:  // typed and rubbed out, more Backspaces than letters at times
            add(random_text(r, r.range(0, 12), 'a', 'z'));
            for (int i = r.range(0, 20); i > 0; --i) k.push_back(ch(8));
            add(random_text(r, r.range(0, 6), 'a', 'z'));
            break;
        case 9: break;  // empty
        case 10: add(std::string(static_cast<std::size_t>(r.range(1, 60)), ' ')); break;
        case 11:  // a comma: "Redo from start", then a plain name
            add(random_text(r, 3, 'a', 'z') + ", " + random_text(r, 3, 'a', 'z'));
            k.push_back(ch(13));
            add(random_text(r, r.range(1, 8), 'a', 'z'));
            break;
        case 12: add("\"" + random_text(r, 2, 'a', 'z') + ", " + random_text(r, 2, 'a', 'z') + "\""); break;
        case 13: add("\"" + random_text(r, r.range(0, 10), 'a', 'z')); break;  // never closed
        case 14:                                                               // extended keys and Esc in the middle
            for (int i = r.range(2, 20); i > 0; --i)
                k.push_back(r.chance(0.3)   ? keys::extended(r.pick(kScans))
                            : r.chance(0.2) ? ch(27)
                                            : ch(r.range('a', 'z')));
            break;
        default: add(random_text(r, r.range(1, 20), 32, 254)); break;
    }
    k.push_back(ch(13));
    return k;
}

std::vector<std::string> sound_keys(Rng& r) {
    static const std::vector<std::string> answers = {
        "y", "Y", "n", "N", "", "no", "NO", " n ", "yes", "\"n\"", "n,", "N N", "\x01n", std::string(300, 'n')};
    std::vector<std::string> k = as_keys(r.pick(answers));
    if (k.size() >= 2 && k.back() == ",") {  // refused: answered again
        k.push_back(ch(13));
        k.push_back("n");
    }
    k.push_back(ch(13));
    return k;
}

std::vector<std::string> game_keys(Rng& r, int game) {
    const std::string g = std::to_string(game);
    std::string text;
    if (r.chance(0.82)) {
        static const std::vector<std::string> valid = {"", ".4", "abc", " ", ".0", "e0", "\""};
        const std::string tail = r.pick(valid);
        text = (r.chance(0.2) ? " " : "") + (tail == "\"" ? "\"" + g + "\"" : g + tail);
    } else {
        static const std::vector<std::string> invalid = {
            "0", "4", "abc", "", "3.5", "0.5", "-2", "1e9", "99999", "1,2", "  ", "\x7f", "32770", "-32769", "1e400"};
        text = r.pick(invalid);
    }
    std::vector<std::string> k = as_keys(text);
    if (text == "1,2") {  // refused, then a real answer
        k.push_back(ch(13));
        for (auto& key : as_keys(g)) k.push_back(key);
    }
    k.push_back(ch(13));
    return k;
}

// ---------------------------------------------------------------- figures and failures

struct GameFigures {
    double play_seconds = 0;
    int games = 0;
    std::uint64_t frames = 0;
    long points_up = 0, points_down = 0;
    int ended_early = 0;
    int best = -100000, worst = 100000;
    double longest = 0;
};

struct Figures {
    GameFigures game[4];
    int runs = 0, play_throughs = 0, most_in_a_run = 0;
    int panel_visits = 0, panel_visits_typed = 0, names_known = 0, sound_off_games = 0;
    int points_screens = 0, points_checked = 0, end_screens_checked = 0;
    std::uint64_t keys_sent = 0, keys_lost = 0;
    int floods = 0, esc_storms = 0, held_keys = 0;
    std::uint64_t huge_motions = 0, button_changes = 0;
    std::uint64_t tones = 0;
    int illegal_calls = 0, failures = 0;
    std::vector<std::string> failure_lines;
};

// ---------------------------------------------------------------- the player and its host

class SoakHost final : public testing::GameTimeHost {
public:
    SoakHost(std::uint64_t seed, double target_seconds, Figures& f) : r_(seed), target_(target_seconds), f_(f) {
        keep_tones(false);  // hours of them: counted only
    }

    bool finishing() const {
        for (int g = 1; g <= 3; ++g)
            if (f_.game[g].play_seconds < target_) return false;
        return true;
    }
    void new_run() {
        restart();
        held_ = {};
        in_game_ = false;
        panel_ = {};
        panel_known_ = panel_seen_ = false;
        name_known_ = sound_known_ = false;
        typed_game_ = 0;
        first_points_game_ = 0;
        last_progress_ = 0;
        phase_ = Phase::before_game;
        int h = r_.range(0, 23), mi = r_.range(0, 59);
        if (r_.chance(0.2)) h = 23, mi = 59;  // a run that crosses midnight in its first game
        set_time_of_day({h, mi, r_.range(0, 59), r_.range(0, 99)});
    }
    void fail(const std::string& what) {
        ++f_.failures;
        if (f_.failure_lines.size() < 40) {
            char where[64];
            std::snprintf(where, sizeof where, "run %d, t %.2f: ", f_.runs, now());
            std::string line = where;
            for (const char c : what) {  // names may hold any byte
                const auto u = static_cast<unsigned char>(c);
                if (u >= 32 && u < 127) {
                    line += c;
                } else {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", u);
                    line += hex;
                }
            }
            f_.failure_lines.push_back(line);
        }
    }

    // --- Host
    void speaker(const ToneSchedule&) override {
        ++f_.tones;
        if (in_game_) ++tones_in_game_;
    }
    void event(const HostEvent& e) override {
        if (std::holds_alternative<GameError>(e)) fail("event: " + event_line(e));
    }
    void present(const Screen& s) override {
        GameTimeHost::present(s);
        if (s.show_cursor && !in_game_) {
            phase_ = Phase::before_game;
            panel_seen_ = true;
            if (!panel_known_) name_known_ = sound_known_ = false, typed_game_ = 0;
        }
        if (in_game_)
            watch_play(s);
        else if (phase_ == Phase::after_game && !end_score_ && s.graphics() && row_text(s, 12, 24, 24) == "=")
            read_end_screen(s);
    }
    void playing(bool on) override { on ? game_begins() : game_ends(); }
    void pump(InputSink& sink, PumpReason why) override;

private:
    enum class Phase { before_game, after_game };

    void send(InputSink& sink, const std::string& k) {
        ++f_.keys_sent;
        if (!sink.key(k)) ++f_.keys_lost;  // a full buffer loses it, as on a PC
    }
    void type(const std::vector<std::string>& ks) {
        for (const auto& k : ks) queue_key(k);
    }
    // The game's screen: pumps and plays come only after the first picture.
    const Screen& shown() const { return *screen(); }
    void hostile_burst(InputSink& sink, bool in_game);
    void mouse(InputSink& sink, bool in_game);
    void at_wait(InputSink& sink);
    void panel_wait(InputSink& sink);
    void points_wait(const Screen& s);
    void game_begins();
    void game_ends();
    void watch_play(const Screen& s);
    void read_end_screen(const Screen& s);
    int layout_game(const Screen& s) const;

    Rng r_;
    double target_;
    Figures& f_;
    struct Held {
        std::string key;
        int frames = 0, every = 2;
    } held_;
    std::uint64_t frame_ = 0;
    int idle_frames_ = 0, patience_ = 60;
    double last_progress_ = 0;

    // the mouse: modes that last a while
    int motion_mode_ = 0, motion_left_ = 0, button_mode_ = 0, button_left_ = 0;
    bool down_[3] = {false, false, false};

    // the panel
    PanelModel panel_;
    bool panel_known_ = false;  // whether everything this panel has read came from us
    bool panel_seen_ = false;   // since the last game ended
    int target_game_ = 1;
    bool name_known_ = false, sound_known_ = false, sound_on_ = true;
    std::string name_;
    int typed_game_ = 0;

    // the play-through
    Phase phase_ = Phase::before_game;
    int first_points_game_ = 0;
    bool in_game_ = false;
    int game_ = 0;
    double game_start_ = 0;
    std::uint64_t scrolls_at_start_ = 0, tones_in_game_ = 0;
    int stable_score_ = 0, net_score_ = 0, suspect_frames_ = 0, time_suspect_ = 0;
    int final_shown_ = 0;
    std::optional<int> end_score_, last_end_reading_;
    // a plan for the keys of this game
    int plan_ = 0;
    double plan_at_ = 0;
    bool plan_done_ = false;
};

void SoakHost::mouse(InputSink& sink, bool in_game) {
    if (--motion_left_ <= 0) {
        motion_mode_ = r_.range(0, 7);
        motion_left_ = r_.range(5, 400);
    }
    int dx = 0;
    switch (motion_mode_) {
        case 0: break;
        case 1: dx = r_.range(-20, 20); break;
        case 2: dx = 5; break;
        case 3: dx = -5; break;
        case 4: dx = r_.chance(0.5) ? 1000000 : -1000000; break;
        case 5: dx = (frame_ % 2) ? 1000000 : -1000000; break;
        case 6: dx = r_.range(-40000, 40000); break;
        default: dx = r_.chance(0.05) ? r_.range(-1000000, 1000000) : 0; break;
    }
    if (std::abs(dx) >= 1000000) ++f_.huge_motions;
    if (dx) sink.mouse_motion(dx);

    if (--button_left_ <= 0) {
        button_mode_ = r_.range(0, in_game ? 8 : 10);
        button_left_ = r_.range(5, 900);
    }
    bool want[3] = {down_[0], down_[1], down_[2]};
    switch (button_mode_) {
        case 0: want[0] = want[1] = want[2] = false; break;
        case 1: want[0] = true, want[1] = false; break;        // left held
        case 2: want[0] = want[1] = true; break;               // both held
        case 3: want[0] = frame_ % 2, want[1] = false; break;  // rapid clicks
        case 4: want[1] = frame_ % 2; break;
        case 5: want[0] = want[1] = frame_ % 2; break;
        case 6: want[1] = true, want[0] = false; break;
        case 7: want[r_.range(0, 2)] = r_.chance(0.5); break;
        default: want[2] = r_.chance(0.5); break;
    }
    for (int b = 0; b < 3; ++b) {
        if (want[b] != down_[b]) {
            sink.mouse_button(b, want[b]);
            down_[b] = want[b];
            ++f_.button_changes;
        }
    }
}

// Floods, storms and held keys.
void SoakHost::hostile_burst(InputSink& sink, bool in_game) {
    switch (r_.range(0, 3)) {
        case 0: {  // a flood of hundreds typed ahead, waiting their turn
            ++f_.floods;
            for (int i = r_.range(100, 700); i > 0; --i) queue_key(in_game ? harmless_key(r_) : random_key(r_));
            break;
        }
        case 1: {  // hundreds at once into the buffer: all but the first few are lost
            ++f_.floods;
            for (int i = r_.range(100, 500); i > 0; --i) send(sink, random_key(r_));
            break;
        }
        case 2:
            ++f_.esc_storms;
            for (int i = r_.range(20, 300); i > 0; --i) send(sink, ch(27));
            break;
        default:
            ++f_.held_keys;
            held_ = {r_.chance(0.3) ? ch(27) : random_key(r_), r_.range(30, 900), r_.range(1, 3)};
            break;
    }
}

void SoakHost::pump(InputSink& sink, PumpReason why) {
    GameTimeHost::pump(sink, why);  // the keys typed ahead
    if (!screen()) return;          // the program's first requests come before its first picture
    ++frame_;
    if (held_.frames > 0) {
        if (--held_.frames % held_.every == 0) send(sink, held_.key);
    }
    mouse(sink, in_game_);

    if (now() - last_progress_ > 3600) {
        fail("no game began for an hour of game time");
        throw QuitRequested();
    }

    if (in_game_) {
        // Keys in play: the plan of this game, and now and then a key that does nothing.
        const double into = now() - game_start_;
        if (!plan_done_ && into >= plan_at_) {
            plan_done_ = true;
            switch (plan_) {
                case 1: send(sink, game_ == 2 ? random_key(r_) : ch(27)); break;
                case 2: hostile_burst(sink, game_ != 2); break;
                default: break;
            }
        }
        if (game_ != 2 && r_.chance(0.002)) send(sink, harmless_key(r_));
        return;
    }
    // Waiting with nothing left to read: the program has taken every key we typed.
    const bool waiting =
        why == PumpReason::waiting_for_key && keys_queued() == 0 && held_.frames == 0 && !sink.keys_waiting();
    if (!shown().graphics()) {  // the closing notice
        if (waiting) send(sink, random_key(r_));
        return;
    }
    if (waiting) {
        idle_frames_ = 0;
        at_wait(sink);
        return;
    }
    // Running with nothing typed: the demo, a slide, a farewell. A key after a while.
    if (keys_queued() == 0 && held_.frames == 0 && !shown().show_cursor && ++idle_frames_ > patience_) {
        idle_frames_ = 0;
        patience_ = r_.range(20, 400);
        send(sink, finishing() ? ch('n') : r_.chance(0.9) ? ch('y') : random_key(r_));
    }
}

void SoakHost::at_wait(InputSink& sink) {
    const Screen& s = shown();
    if (s.show_cursor) return panel_wait(sink);
    if (row_text(s, 11, 17, 21) == "GAME ") points_wait(s);
    if (finishing()) return send(sink, ch('n'));
    // The title, the introduction, the end screen, the points screen or the question: mostly a key,
    // "y" most of the time, so the question gets it.
    if (r_.chance(0.975)) return send(sink, r_.chance(0.98) ? ch(r_.chance(0.5) ? 'y' : 'Y') : random_key(r_));
    hostile_burst(sink, false);
}

void SoakHost::panel_wait(InputSink& sink) {
    const Screen& s = shown();
    panel_seen_ = true;
    phase_ = Phase::before_game;
    const int row = s.text_row(), col = s.text_col();
    if (row == 20 && col == 16) {
        // A fresh panel with nothing typed yet: from here on everything it reads is ours.
        ++f_.panel_visits;
        panel_ = {};
        panel_known_ = true;
        int least = 1;
        for (int g = 2; g <= 3; ++g)
            if (f_.game[g].play_seconds < f_.game[least].play_seconds) least = g;
        target_game_ = r_.chance(0.75) ? least : r_.range(1, 3);
    } else if (!panel_known_) {
        // Keys left over from before reached the panel first; we can only guess where it stands.
        if (row == 20 && col == 37)
            panel_.at = PanelModel::sound;
        else if (row == 21 && col == 27)
            panel_.at = PanelModel::game;
    }
    if (panel_known_ && panel_.done) {
        fail("the panel asked again after a valid game answer");
        panel_known_ = false;
        panel_ = {};
    }
    std::vector<std::string> ks;
    switch (panel_.at) {
        case PanelModel::name: ks = name_keys(r_); break;
        case PanelModel::sound: ks = sound_keys(r_); break;
        case PanelModel::game: ks = game_keys(r_, target_game_); break;
    }
    if (panel_.at == PanelModel::name && panel_known_) {
        // A whole answer set at once, as a quick typist would.
        for (auto& k : sound_keys(r_)) ks.push_back(k);
        for (auto& k : game_keys(r_, target_game_)) ks.push_back(k);
    }
    for (const auto& k : ks) panel_.key(k);
    type(ks);
    ++f_.panel_visits_typed;
    if (panel_.done) {
        name_known_ = sound_known_ = panel_known_;
        name_ = panel_.final_name;
        sound_on_ = panel_.sound_on;
        typed_game_ = panel_known_ ? panel_.game_number : 0;
    } else {
        name_known_ = sound_known_ = false;
        typed_game_ = 0;
    }
}

// The points screen, waiting for its key: the listing against the defaults. Before the game it
// ranks the player's 0, after it the final score. Which showing this is goes by whether the panel
// came by since the game ended; when a flood took the panel unseen, the listing itself tells.
void SoakHost::points_wait(const Screen& s) {
    ++f_.points_screens;
    const auto game = parse_int(row_text(s, 11, 22, 23));
    if (!game || *game < 1 || *game > 3) return fail("points screen: no game number: " + row_text(s, 11, 17, 24));
    static const int d1[4] = {0, 40, 80, 20}, d2[4] = {0, 30, 70, 10};
    struct Row {
        std::string name;
        bool player;
        int points;
    };
    const Row c1{"Clinky", false, d1[*game]}, c2{"Clanky", false, d2[*game]};
    auto ranked = [&](int score) {
        const Row p{name_, true, score};
        if (score >= c1.points) return std::vector<Row>{p, c1, c2};
        if (score >= c2.points) return std::vector<Row>{c1, p, c2};
        return std::vector<Row>{c1, c2, p};
    };
    // What the three rows show: points, and whether each name is the one expected.
    std::vector<int> shown;
    for (int rank = 1; rank <= 3; ++rank) {
        const std::string text = row_text(s, 12 + rank, 20, 34);
        const std::size_t at = text.find("Points");
        const auto pts = at == std::string::npos ? std::nullopt : parse_int(text.substr(0, at));
        if (!pts) return fail("points screen rank " + std::to_string(rank) + " unreadable: " + text);
        shown.push_back(*pts);
    }
    auto matches = [&](const std::vector<Row>& want, bool names) {
        for (int rank = 1; rank <= 3; ++rank) {
            const Row& w = want[static_cast<std::size_t>(rank - 1)];
            if (shown[static_cast<std::size_t>(rank - 1)] != w.points) return false;
            if (names && (!w.player || name_known_) && !cells_show(s, 12 + rank, 12, 19, w.name.substr(0, 8)))
                return false;
        }
        return true;
    };
    if (shown[0] < shown[1] || shown[1] < shown[2]) fail("points screen ranks out of order");
    bool before = phase_ == Phase::before_game;
    if (!before) {
        if (*game != game_)
            fail("points screen after game " + std::to_string(game_) + " shows game " + std::to_string(*game));
        if (!end_score_) return;  // the end screen went by unseen: nothing to rank against
        if (!matches(ranked(*end_score_), false) && matches(ranked(0), false)) {
            before = true;  // the next play-through's first showing; its panel went by unseen
            phase_ = Phase::before_game;
            name_known_ = false;
        }
    }
    const std::vector<Row> want = ranked(before ? 0 : *end_score_);
    if (before) first_points_game_ = *game;
    if (!matches(want, true)) {
        std::string line = "points screen shows";
        for (int rank = 1; rank <= 3; ++rank)
            line += " [" + row_text(s, 12 + rank, 12, 19) + " " +
                    std::to_string(shown[static_cast<std::size_t>(rank - 1)]) + "]";
        line += ", expected";
        for (const Row& w : want) line += " [" + w.name.substr(0, 8) + " " + std::to_string(w.points) + "]";
        fail(line);
    }
    ++f_.points_checked;
}

int SoakHost::layout_game(const Screen& s) const {
    if (s.pixel(74, 64) != 0) return 2;   // the funnel at the left side
    if (s.pixel(180, 90) != 0) return 3;  // the small donut in the middle
    return 1;
}

void SoakHost::game_begins() {
    const Screen& s = shown();
    in_game_ = true;
    game_ = layout_game(s);
    game_start_ = now();
    last_progress_ = game_start_;
    scrolls_at_start_ = s.scrolls();
    tones_in_game_ = 0;
    stable_score_ = net_score_ = 0;
    suspect_frames_ = time_suspect_ = 0;
    end_score_.reset();
    last_end_reading_.reset();
    if (!panel_seen_) name_known_ = sound_known_ = false, typed_game_ = 0;
    panel_known_ = panel_seen_ = false;
    ++f_.play_throughs;
    ++f_.game[game_].games;
    if (name_known_) ++f_.names_known;
    if (sound_known_ && !sound_on_) ++f_.sound_off_games;
    if (typed_game_ && typed_game_ != game_)
        fail("typed game " + std::to_string(typed_game_) + ", playing game " + std::to_string(game_));
    if (first_points_game_ && first_points_game_ != game_)
        fail("the points screen was for game " + std::to_string(first_points_game_));
    if (row_text(s, 25, 5, 37) != "ZUN KORBA   TIME = 60   SCORE = 0")
        fail("status line at the start: " + row_text(s, 25, 1, 40));
    // Keys for this game: play it out, end it with a key, or something hostile at a random moment.
    const int p = r_.range(0, 99);
    plan_ = p < 60 ? 0 : p < 82 ? 1 : 2;
    plan_at_ = r_.unit() * 70.0;
    plan_done_ = false;
}

void SoakHost::watch_play(const Screen& s) {
    ++f_.game[game_].frames;
    if (s.scrolls() != scrolls_at_start_) {
        fail("the play field scrolled in game " + std::to_string(game_));
        scrolls_at_start_ = s.scrolls();
    }
    // A print may be caught halfway (the pacer presents between any two characters), so a
    // reading that is off has one more frame to come right.
    const auto shown = parse_int(row_text(s, 25, 36, 40));
    if (shown && std::abs(*shown - clamp_shown(stable_score_)) <= 1) {
        if (*shown != clamp_shown(stable_score_)) {
            const int d = *shown - clamp_shown(stable_score_);
            net_score_ += d;
            stable_score_ += d;
            d > 0 ? ++f_.game[game_].points_up : ++f_.game[game_].points_down;
        }
        suspect_frames_ = 0;
    } else if (++suspect_frames_ > 1) {
        fail("status line score jumped from " + std::to_string(stable_score_) + " to '" + row_text(s, 25, 36, 40) +
             "'");
        if (shown) stable_score_ = net_score_ = *shown;
        suspect_frames_ = 0;
    }
    const auto left = parse_int(row_text(s, 25, 23, 26));
    if (left && *left >= 1 && *left <= 60)
        time_suspect_ = 0;
    else if (++time_suspect_ > 1) {
        fail("status line time reads '" + row_text(s, 25, 23, 26) + "'");
        time_suspect_ = 0;
    }
}

void SoakHost::game_ends() {
    const Screen& s = shown();
    in_game_ = false;
    phase_ = Phase::after_game;
    const double played = now() - game_start_;
    GameFigures& g = f_.game[game_];
    g.play_seconds += played;
    if (played < 59) ++g.ended_early;
    g.longest = std::max(g.longest, played);
    // A step of game 1 may be 100 drops that all miss, each falling the height of the field.
    if (played > 100) fail("game " + std::to_string(game_) + " lasted " + std::to_string(played) + " s");
    if (s.scrolls() != scrolls_at_start_) fail("the play field scrolled at the end of game " + std::to_string(game_));
    const auto shown = parse_int(row_text(s, 25, 36, 40));
    if (!shown || std::abs(*shown - clamp_shown(stable_score_)) > 1) {
        fail("status line score at the end: '" + row_text(s, 25, 36, 40) + "'");
    } else if (*shown != clamp_shown(stable_score_)) {
        const int d = *shown - clamp_shown(stable_score_);
        net_score_ += d;
        d > 0 ? ++g.points_up : ++g.points_down;
    }
    final_shown_ = shown.value_or(0);
    if (row_text(s, 25, 5, 35) != "ZUN KORBA   TIME =" + row_text(s, 25, 23, 28) + "SCORE =")
        fail("status line at the end: " + row_text(s, 25, 1, 40));
    if (sound_known_ && !sound_on_ && tones_in_game_ > 0)
        fail(std::to_string(tones_in_game_) + " tones in game " + std::to_string(game_) + " with the sound off");
    if (keys_queued() > 0 && r_.chance(0.7)) drop_queued_keys();  // the player stops typing
    held_.frames = std::min(held_.frames, r_.range(0, 60));
    last_progress_ = now();
    first_points_game_ = 0;
}

void SoakHost::read_end_screen(const Screen& s) {
    // The number in the print format: sign position, digits, a trailing blank; the letters of
    // SCORE may stand right after it on the same row.
    const std::string cells = row_text(s, 12, 25, 32);
    const std::size_t end = cells.find(' ', 1);
    const auto e = end == std::string::npos ? std::nullopt : parse_int(cells.substr(0, end));
    // Not printed yet, or already covered; or caught halfway through the print, which the next
    // frame would show otherwise.
    const bool settled = e && e == last_end_reading_;
    last_end_reading_ = e;
    if (!settled) return;
    end_score_ = e;
    ++f_.end_screens_checked;
    GameFigures& g = f_.game[game_];
    g.best = std::max(g.best, *e);
    g.worst = std::min(g.worst, *e);
    if (clamp_shown(*e) != final_shown_)
        fail("game " + std::to_string(game_) + ": end screen score " + std::to_string(*e) + ", status line showed " +
             std::to_string(final_shown_));
    if (*e != net_score_)
        fail("game " + std::to_string(game_) + ": end screen score " + std::to_string(*e) +
             ", the status line moved by " + std::to_string(net_score_));
}

}  // namespace
}  // namespace zk

int main(int argc, char** argv) {
    using namespace zk;
    std::uint64_t seed = 1;
    double hours = 2.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--hours" && i + 1 < argc)
            hours = std::strtod(argv[++i], nullptr);
        else {
            std::fprintf(stderr, "usage: soak [--seed N] [--hours H]\n");
            return 2;
        }
    }
    Figures f;
    SoakHost host(seed, hours * 3600.0, f);
    const auto real_start = std::chrono::steady_clock::now();
    std::vector<long> rss;
    double total_game_time = 0, next_sample = 0;
    const double sample_every = hours * 3600.0 * 3 / 12;
    while (!host.finishing()) {
        host.new_run();
        ++f.runs;
        const int before = f.play_throughs;
        std::ostringstream err;
        const int status = run_program(host, err, {"soak", 3});
        if (status == 1)
            ++f.illegal_calls;  // its "error" event has failed the run
        else if (status != 0)
            host.fail("the program ended with status " + std::to_string(status) + ": " + err.str());
        total_game_time += host.now();
        f.most_in_a_run = std::max(f.most_in_a_run, f.play_throughs - before);
        double played = 0;
        for (int g = 1; g <= 3; ++g) played += f.game[g].play_seconds;
        if (played >= next_sample) {
            rss.push_back(rss_kb());
            next_sample += sample_every;
        }
    }
    rss.push_back(rss_kb());
    f.keys_sent += host.keys_delivered();  // the typed-ahead ones; sends straight in are counted as they go
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - real_start).count();

    auto verdict = [](bool met) { return met ? "ok" : "MISSED"; };
    std::printf("soak: seed %llu, %.2f h of play in each game\n", static_cast<unsigned long long>(seed), hours);
    for (int g = 1; g <= 3; ++g) {
        const GameFigures& x = f.game[g];
        std::printf(
            "game %d: %.0f s of play (%.2f h) in %d games (%d ended early), %llu frames, +%ld/-%ld points, "
            "final scores %d to %d, longest %.1f s; target at least %.2f h of play: %s\n",
            g, x.play_seconds, x.play_seconds / 3600, x.games, x.ended_early, static_cast<unsigned long long>(x.frames),
            x.points_up, x.points_down, x.worst, x.best, x.longest, hours, verdict(x.play_seconds >= hours * 3600.0));
    }
    std::printf(
        "play-throughs: %d in %d runs (at most %d in one); control panels: %d fresh, %d entries typed; names known %d, "
        "games with the sound off %d; info\n",
        f.play_throughs, f.runs, f.most_in_a_run, f.panel_visits, f.panel_visits_typed, f.names_known,
        f.sound_off_games);
    std::printf("checked: %d of %d points screens seen waiting, %d end screens; info\n", f.points_checked,
                f.points_screens, f.end_screens_checked);
    std::printf(
        "input: %llu keys sent (%llu lost to a full buffer), %d floods, %d Esc storms, %d held keys, "
        "%llu huge motions, %llu button changes; %llu tones; info\n",
        static_cast<unsigned long long>(f.keys_sent), static_cast<unsigned long long>(f.keys_lost), f.floods,
        f.esc_storms, f.held_keys, static_cast<unsigned long long>(f.huge_motions),
        static_cast<unsigned long long>(f.button_changes), static_cast<unsigned long long>(f.tones));
    std::printf("game time %.0f s (%.2f h), real time %.1f s (%.0fx); info\n", total_game_time, total_game_time / 3600,
                real, total_game_time / real);
    // Flat once the first interval has warmed the allocator up. AddressSanitizer holds freed
    // memory back in its quarantine, so there the figures only grow.
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kMemoryChecked = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool kMemoryChecked = false;
#else
    constexpr bool kMemoryChecked = true;
#endif
#else
    constexpr bool kMemoryChecked = true;
#endif
    constexpr long kMostGrowthKb = 4096;
    const long growth = rss.size() > 2 ? rss.back() - rss[1] : 0;
    std::printf("memory: resident KB at intervals:");
    for (long k : rss) std::printf(" %ld", k);
    if (!kMemoryChecked) {
        std::printf("; peak %ld KB; growth not checked under AddressSanitizer: info\n", peak_kb());
    } else {
        std::printf("; peak %ld KB; grew %ld KB after the first interval, target at most %ld KB: %s\n", peak_kb(),
                    growth, kMostGrowthKb, verdict(growth <= kMostGrowthKb));
        if (growth > kMostGrowthKb)
            host.fail("resident memory grew by " + std::to_string(growth) + " KB after the first interval");
    }
    std::printf("illegal function calls: %d, target 0: %s\n", f.illegal_calls, verdict(f.illegal_calls == 0));
    std::printf("failed checks: %d, target 0: %s\n", f.failures, verdict(f.failures == 0));
    for (const auto& line : f.failure_lines) std::printf("  %s\n", line.c_str());
    return f.failures ? 1 : 0;
}
