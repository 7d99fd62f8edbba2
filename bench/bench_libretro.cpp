// The libretro core under our test frontend: frames per second with no pacing; the time to load a
// state of 1, 10 and 30 minutes of play, each against the headless runner's replay of the same
// session (the state is its recording, a runner script) measured in the same run; and what
// rewinding would cost at those lengths, a state saved and one loaded every frame.
#include <cstdio>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "libretro/test_frontend.h"
#include "proc_cpu.h"

namespace {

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
    // Thirty minutes of the busiest play, every picture and sample taken; frames per second over
    // the first ten, and the states at 1, 10 and 30 minutes.
    std::string states[3];
    {
        zk::test::TestFrontend f;
        f.keep_audio = false;
        f.load_game();
        double cpu = 0;
        long k = 0;
        int i = 0;
        for (long minutes : {1, 10, 30}) {
            const double t0 = zk::bench::thread_cpu();
            for (; k < minutes * 3600; ++k) {
                zk::test::busy_player(f, k);
                f.run();
            }
            if (minutes <= 10) cpu += zk::bench::thread_cpu() - t0;
            states[i++] = f.serialize();
        }
        const double fps = 10 * 3600 / cpu;
        const bool ok = fps >= 600 && !f.shutdown;
        missed += !ok;
        std::printf(
            "core, unpaced, 10 min of play with every picture and sample: %.0f frames/s (%.0f times real "
            "time); target: at least 600 frames/s, the session still playing: %s\n",
            fps, fps / 60, verdict(ok));
    }
    int i = 0;
    for (int minutes : {1, 10, 30}) {
        const std::string& state = states[i++];
        const std::string text = state.c_str();
        const int reps = minutes == 1 ? 20 : minutes == 10 ? 4 : 2;
        double game_seconds = 0, floor = 0, load = 0, save = 0;
        long tones = 0;
        for (int r = 0; r < reps; ++r) floor += runner_replay(text, game_seconds, tones) / reps;
        bool loaded = true, playing = true;
        for (int r = 0; r < reps; ++r) {
            zk::test::TestFrontend f;
            f.load_game();
            const double t0 = zk::bench::thread_cpu();
            loaded = loaded && f.unserialize(state);
            load += (zk::bench::thread_cpu() - t0) / reps;
            f.run();
            playing = playing && !f.shutdown;
            std::string into(f.serialize_size(), '\0');
            const double t1 = zk::bench::thread_cpu();
            for (int n = 0; n < 60; ++n) loaded = f.serialize_into(into) && loaded;
            save += (zk::bench::thread_cpu() - t1) / 60 / reps;
        }
        const double ratio = load / floor;
        const bool ok = loaded && playing && ratio <= 1.5;
        missed += !ok;
        std::printf(
            "state load, %d min of play (%zu bytes of recording in a state of %zu): %.1f ms, the runner's "
            "replay %.1f ms (%.0f s of game time, %ld tones): %.2f times; target: at most 1.5 times, still "
            "playing: %s\n",
            minutes, text.size(), state.size(), load * 1000, floor * 1000, game_seconds, tones, ratio, verdict(ok));
        // Rewinding as RetroArch does it: a state saved every frame, and one loaded every frame
        // while the player holds the rewind button. A frame lasts 16.7 ms.
        const double per_frame = save + load;
        std::printf(
            "rewind, %d min of play: a save %.2f ms and a load %.1f ms a frame, %.1f frames a second "
            "rewound; a rewind at the frontend's pace needs both within 16.7 ms: %s (measured, not a "
            "target)\n",
            minutes, save * 1000, load * 1000, 1.0 / per_frame, per_frame <= 1.0 / 60 ? "fits" : "does not fit");
    }
    return missed == 0 ? 0 : 1;
}
