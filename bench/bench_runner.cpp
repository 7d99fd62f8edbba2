// A measured run of the headless runner over whole play-throughs: its CPU against a floor measured
// in the same run (the same script played into the game by a bare host, with none of the kit's
// frontend), how many times faster than real time it runs, and its peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/startup.h"
#include "host/common/script_player.h"
#include "host/common/session_hash.h"
#include "proc_cpu.h"

namespace {

// A play-through of the given game, then "n" to leave through the closing notice.
std::string play_through(int game, bool play_again) {
    std::ostringstream s;
    s << "wait\nkey Space\nwait\nkey Space\n"  // title, introduction
      << "wait\ntype Bench\nkey Enter\nwait\ntype y\nkey Enter\nwait\ntype " << game << "\nkey Enter\n"
      << "run 3\nkey Space\n"                                                // the demo runs for a while
      << "wait\nkey Space\n"                                                 // points screen
      << "mouse 40\npress left\nrun 20\nrelease left\nmouse -300\nrun 45\n"  // play to the time-out
      << "wait\nkey Space\nwait\nkey Space\n"                                // end screen, points screen
      << "wait\nkey " << (play_again ? "y" : "n") << "\n";
    return s.str();
}

// The floor: the script played straight into the game in game time, tones logged as the runner
// logs them; no frontend, no files.
class BareScriptHost final : public zk::Host, private zk::ScriptPlayer::Files {
public:
    BareScriptHost(zk::Script script, std::ostream& log) : player_(std::move(script), *this), log_(log) {}
    double monotonic_seconds() override { return t_; }
    zk::TimeOfDay time_of_day() override { return player_.start(); }
    void sleep_until(double) override {}
    bool real_time() const override { return false; }
    void pump(zk::InputSink& sink, zk::PumpReason why) override { (void)player_.pump(sink, why, t_, screen_); }
    void present(const zk::Screen& screen) override { screen_ = &screen; }
    void speaker(const zk::ToneSchedule& tone) override { log_ << zk::tone_log_line(tone); }
    void event(const zk::HostEvent& e) override { log_ << zk::event_line(e) << '\n'; }
    void game_time(double t) override { t_ = t; }
    double play_clock(double game_seconds) override { return player_.play_clock().value_or(game_seconds); }

private:
    void snap(const zk::ScriptCommand&, const zk::Screen*) override {}
    void dump(const zk::ScriptCommand&, const zk::Screen*) override {}
    zk::ScriptPlayer player_;
    std::ostream& log_;
    const zk::Screen* screen_ = nullptr;
    double t_ = 0;
};

const char* verdict(bool met) { return met ? "ok" : "MISSED"; }

}  // namespace

int main() {
    std::string script;
    for (int game = 1; game <= 3; ++game) script += play_through(game, game < 3);
    script += "wait\nkey Space\n";  // the closing notice

    // Batches of each in turn, so that a machine busy with something else weighs on both alike;
    // the quickest batch of each is compared (what else runs on the machine only ever adds), and a
    // batch lasts long enough for the kernel's CPU count (a few milliseconds a step) to be exact
    // within 2 %.
    constexpr int kBatches = 12, kRuns = 8;
    double runner = 1e9, floor = 1e9, runner_real = 0, game_seconds = 0;
    int status = 0;
    std::string errors, runner_log, floor_log;
    for (int batch = 0; batch < kBatches; ++batch) {
        double c0 = zk::bench::thread_cpu();
        for (int i = 0; i < kRuns; ++i) {
            std::ostringstream log, err;
            BareScriptHost host(zk::parse_script(script), log);
            (void)zk::run_program(host, err);
            floor_log = log.str();
        }
        floor = std::min(floor, (zk::bench::thread_cpu() - c0) / kRuns);
        c0 = zk::bench::thread_cpu();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRuns; ++i) {
            std::ostringstream log, err;
            status |= zk::run_headless(script, "", log, err, &game_seconds);
            errors += err.str();
            runner_log = log.str();
        }
        runner_real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        runner = std::min(runner, (zk::bench::thread_cpu() - c0) / kRuns);
    }
    const double runs = kBatches * kRuns;
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    const double speed = runner_real > 0 ? game_seconds * runs / runner_real : 0.0;
    const double ratio = floor > 0 ? runner / floor : 0.0;
    const double peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
    // The runner's log is the floor's and its "end" line: the kit changed nothing of the game.
    const bool same = runner_log == floor_log + "end 0\n";
    std::printf("status %d (%s)\n", status, errors.empty() ? "ok" : errors.c_str());
    std::printf(
        "three play-throughs: %.1f s of game time; %d batches of %d runs of each, CPU from /proc, the "
        "quickest batch\n",
        game_seconds, kBatches, kRuns);
    std::printf("runner: %.2f ms CPU a run; floor (the script on a bare host): %.2f ms\n", 1000 * runner, 1000 * floor);
    std::printf("runner / floor: %.3f (target: at most 1.10): %s\n", ratio, verdict(ratio <= 1.10));
    std::printf("speed: %.0f times real time (target: over 100): %s\n", speed, verdict(speed > 100));
    std::printf("peak memory: %.1f MB (target: under 16 MB): %s\n", peak_mb, verdict(peak_mb < 16));
    std::printf("the runner's log is the floor's (target: the same): %s\n", verdict(same));
    return status == 0 && same ? 0 : 1;
}
