// The libretro core under our test frontend: frames per second with no pacing, and the time to
// load a state of 1, 10 and 60 minutes of play, each against the headless runner's replay of the
// same session (the state itself is a runner script) measured in the same run.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "host/common/keys.h"
#include "host/libretro/core_state.h"
#include "libretro/test_frontend.h"
#include "proc_cpu.h"

namespace {

// A player who goes round and round: title, introduction, the panel (a name, sound on, the next
// game), the instructions, points, a game played to its time-out with the mouse moving and the
// button going down and up, the end screen, points, and "y" to play again. In frames from the
// start of the round; a round lasts about 92 seconds.
struct Round {
    static constexpr long kPlay = 3960;  // 66 s: the game's minute and its ending
    static constexpr long kLength = 240 + 120 + 120 + 6 + 60 + 2 + 60 + 2 + 180 + 120 + kPlay + 360 + 120 + 120;
};

void input_for(long frame, zk::CoreInput::Kind& none, std::vector<zk::CoreInput>& out) {
    (void)none;
    const long round = frame / Round::kLength, k = frame % Round::kLength;
    auto key = [&](const char* name) {
        out.push_back({zk::CoreInput::Kind::key, zk::key_code_for_name(name), 0, false});
    };
    long at = 240;
    if (k == at) key("Space");
    if (k == (at += 120)) key("Space");
    at += 120;
    static const char* const name[] = {"B", "e", "n", "c", "h", "Enter"};
    if (k >= at && k < at + 6) key(name[k - at]);
    at += 6 + 60;
    if (k == at) key("y");
    if (k == at + 1) key("Enter");
    at += 2 + 60;
    static const char* const game[] = {"1", "2", "3"};
    if (k == at) key(game[round % 3]);
    if (k == at + 1) key("Enter");
    if (k == (at += 2 + 180)) key("Space");  // the demo
    if (k == (at += 120)) key("Space");      // points
    if (k > at && k < at + Round::kPlay) {
        const long p = k - at;
        const int dx = static_cast<int>((p * 37) % 13) - 6;
        if (dx != 0) out.push_back({zk::CoreInput::Kind::motion, {}, dx, false});
        if (p % 45 == 0) out.push_back({zk::CoreInput::Kind::button, {}, 0, true});
        if (p % 45 == 20) out.push_back({zk::CoreInput::Kind::button, {}, 0, false});
    }
    at += Round::kPlay;
    if (k == (at += 360)) key("Space");  // the end screen
    if (k == (at += 120)) key("Space");  // points
    if (k == at + 119) key("y");         // again
}

zk::CoreState session(long frames) {
    zk::CoreState s{{14, 0, 0, 0}, frames, {}};
    zk::CoreInput::Kind none{};
    for (long k = 0; k < frames; ++k) {
        std::vector<zk::CoreInput> in;
        input_for(k, none, in);
        if (!in.empty()) s.log.push_back({k, std::move(in)});
    }
    return s;
}

double runner_replay(const std::string& state, double& game_seconds, long& tones) {
    std::ostringstream log, err;
    const double t0 = zk::bench::thread_cpu();
    const int status = zk::run_headless(state, "", log, err, &game_seconds);
    const double cpu = zk::bench::thread_cpu() - t0;
    if (status != 0) std::printf("  the runner's replay ended with %d: %s\n", status, err.str().c_str());
    tones = 0;
    const std::string text = log.str();
    for (std::size_t at = 0; (at = text.find("tone ", at)) != std::string::npos; ++at) ++tones;
    return cpu;
}

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

}  // namespace

int main() {
    int missed = 0;
    // Frames per second: ten minutes of play, the picture and the sound of every frame taken.
    {
        const zk::CoreState s = session(10 * 3600);
        zk::test::TestFrontend f;
        f.keep_audio = false;
        f.load_game();
        f.unserialize(zk::write_state({s.start, 0, {}}, ZK_VERSION));
        std::size_t next = 0;
        const double t0 = zk::bench::thread_cpu();
        for (long k = 0; k < s.frames; ++k) {
            if (next < s.log.size() && s.log[next].frame == k) {
                for (const zk::CoreInput& in : s.log[next].inputs) {
                    if (in.kind == zk::CoreInput::Kind::key) {
                        const std::string& c = in.code;
                        // The keys this player uses, as the frontend's keyboard tells them.
                        if (c == " ")
                            f.key(RETROK_SPACE, ' ');
                        else if (c == "\r")
                            f.key(RETROK_RETURN);
                        else
                            f.key(static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c[0]))),
                                  static_cast<unsigned char>(c[0]),
                                  std::isupper(static_cast<unsigned char>(c[0])) ? RETROKMOD_SHIFT : 0);
                    } else if (in.kind == zk::CoreInput::Kind::motion) {
                        f.mouse_dx = in.value;
                    } else {
                        f.mouse_left = in.down;
                    }
                }
                ++next;
            }
            f.run();
            f.mouse_dx = 0;
        }
        const double cpu = zk::bench::thread_cpu() - t0;
        const std::string state = f.serialize();
        double game_seconds = 0;
        long tones = 0;
        const double floor = runner_replay(state, game_seconds, tones);
        const double fps = static_cast<double>(s.frames) / cpu;
        const bool ok = fps >= 600 && !f.shutdown;
        missed += !ok;
        std::printf(
            "core, unpaced, 10 min of play with every picture and sample: %.0f frames/s (%.0f times real time), "
            "%.2f times the runner's replay of the session (%.3f s); target: at least 600 frames/s, the "
            "session still playing: %s\n",
            fps, fps / 60, cpu / floor, floor, verdict(ok));
    }
    // Loading a state: a replay from the start at full speed.
    for (int minutes : {1, 10, 60}) {
        const std::string state = zk::write_state(session(minutes * 3600L), ZK_VERSION);
        // Enough repetitions that the scheduler's clock, which may count in ticks, reads well.
        const int reps = minutes == 1 ? 20 : minutes == 10 ? 5 : 2;
        double game_seconds = 0, floor = 0, load = 0;
        long tones = 0;
        for (int i = 0; i < reps; ++i) floor += runner_replay(state, game_seconds, tones) / reps;
        bool loaded = true, playing = true;
        for (int i = 0; i < reps; ++i) {
            zk::test::TestFrontend f;
            f.load_game();
            const double t0 = zk::bench::thread_cpu();
            loaded = loaded && f.unserialize(state);
            load += (zk::bench::thread_cpu() - t0) / reps;
            f.run();
            playing = playing && !f.shutdown;
        }
        const double ratio = load / floor;
        const bool ok = loaded && playing && ratio <= 1.5;
        missed += !ok;
        std::printf(
            "state load, %d min of play (%zu bytes): %.1f ms, the runner's replay %.1f ms (%.0f s of game "
            "time, %ld tones): %.2f times; target: at most 1.5 times, still playing: %s\n",
            minutes, state.size(), load * 1000, floor * 1000, game_seconds, tones, ratio, verdict(ok));
    }
    return missed == 0 ? 0 : 1;
}
