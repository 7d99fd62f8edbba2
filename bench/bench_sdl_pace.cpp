// The pace of the real window against the headless host: game 1 on a set-up play field, fed the
// same keys and a mouse moved the same number of times, for a stretch of game time on each.
// Prints passes per second of both, their ratio, the real run's CPU share (with the way its
// pictures reach the window: in play a software renderer is scaled here), the largest gap between
// presents, the time to the first picture, the delay from a mouse motion to the funnel's move on a
// shown frame, and the peak memory. Then game 1 again on the real host under steady motion (one
// mickey a millisecond, to and fro): the funnel's speed and the share of passes that moved it; and
// the audio latency (with the device's measured lead when SDL_AUDIODRIVER names a real driver).
//
//   bench_sdl_pace [SECONDS]     (default 12; SDL's dummy drivers unless SDL_VIDEODRIVER is set)
//   scripts/bench-window build/bench_sdl_pace   (as `make bench` runs it: on X, a private Xvfb
//                                                when DISPLAY is unset)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include "boundary/forwarding_host.h"
#include "games/games.h"
#include "games/play_field.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window.h"
#include "machine/machine.h"
#include "proc_cpu.h"
#include "scores/high_scores.h"
#include "shell/program.h"
#include "shell/screens.h"
#include "support/game_time_host.h"

namespace zk {
namespace {

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// How often this thread has gone to sleep and woken so far (its voluntary context switches).
long thread_wakes() {
    std::FILE* f = std::fopen("/proc/thread-self/status", "r");
    if (!f) return -1;
    char line[256];
    long n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) break;
    std::fclose(f);
    return n;
}

const char* verdict(bool ok) { return ok ? "ok" : "MISSED"; }

// A Space typed into the real window, as SDL delivers it.
void press_space() {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, " ");
    SDL_PushEvent(&e);
}

double peak_megabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Passes the host's calls through, timing the presents and letting the run add input at each pump.
class Tap final : public zk::ForwardingHost {
public:
    using Inject = std::function<void(InputSink&, double game_time, bool playing)>;
    Tap(Host& inner, Inject inject) : ForwardingHost(inner), inject_(std::move(inject)) {}
    void pump(InputSink& sink, PumpReason why) override {
        if (inject_) inject_(sink, t_, playing_);
        ForwardingHost::pump(sink, why);
        if (watch) {
            const int x = watch();
            if (last_x_ >= 0) travel += std::abs(x - last_x_);
            last_x_ = x;
        }
    }
    void present(const Screen& s) override {
        const auto now = Clock::now();
        if (measuring && have_last_)
            largest_gap = std::max(largest_gap, std::chrono::duration<double>(now - last_).count());
        last_ = now, have_last_ = true;
        ForwardingHost::present(s);
    }
    void playing(bool on) override {
        playing_ = on;
        ForwardingHost::playing(on);
    }
    void game_time(double t) override {
        t_ = t;
        ForwardingHost::game_time(t);
    }

    bool measuring = false;
    double largest_gap = 0;
    std::function<int()> watch;  // the funnel's place, while measuring
    long travel = 0;

private:
    Inject inject_;
    double t_ = 0;
    bool playing_ = false;
    int last_x_ = -1;
    Clock::time_point last_;
    bool have_last_ = false;
};

struct RunFigures {
    long passes = 0;
    long funnel_travel = 0;  // pixels the funnel moved, summed
    double game_seconds = 0, wall_seconds = 0, cpu_seconds = 0;
    double largest_gap = 0;
    std::uint64_t frames = 0;
    long wakes = 0;  // of the game's thread
};

constexpr double kMotionEvery = 0.3;  // seconds between mouse motions, both runs
constexpr double kTurnEvery = 0.3;    // steady motion changes direction this often

// The screens that capture the sprites, with a key ready for each, then game 1 for `seconds` of
// game time with no button down.
RunFigures run_game1(Host& inner, const std::function<void()>& press_key, Tap::Inject inject, double seconds) {
    Tap host(inner, std::move(inject));
    Machine m(host);
    Program p(m);
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.set_palette_entry(0, 20);
    m.screen.set_palette_entry(100, 0);
    m.seed_random(43200.5);  // the same donut in both runs
    p.setup.player_name = "Bench";
    p.setup.sound_on = 0;
    p.setup.game_number = 1;
    fill_default_scores(p.scores);
    press_key();
    show_title_screen(m, p.sprites);
    show_instructions_screen(m, p.sprites, p.setup);
    press_key();
    run_bounce_demo(m, p.sprites, p.setup);
    press_key();
    show_points_screen(m, p.sprites, p.scores, 1, 0, p.setup.player_name);
    set_up_play_screen(p);
    m.playing(true);

    PlayContext c{m, p.sprites, p.play, p.setup};
    RunFigures f;
    const double t0 = m.pacer.now();
    const std::uint64_t frames0 = m.pacer.frames();
    const double cpu0 = bench::process_cpu();
    const long wakes0 = thread_wakes();
    const auto wall0 = Clock::now();
    host.measuring = true;
    std::uint16_t last = static_cast<std::uint16_t>(p.play.pass_count);
    // The funnel is watched at every pump: it moves 4 pixels at most a pass.
    host.watch = [&] { return static_cast<int>(p.play.funnel_x); };
    while (m.pacer.now() - t0 < seconds) {
        game1_step(c);
        const auto now = static_cast<std::uint16_t>(p.play.pass_count);
        f.passes += static_cast<std::uint16_t>(now - last);
        last = now;
    }
    f.wall_seconds = seconds_since(wall0);
    f.cpu_seconds = bench::process_cpu() - cpu0;
    f.wakes = thread_wakes() - wakes0;
    f.game_seconds = m.pacer.now() - t0;
    f.frames = m.pacer.frames() - frames0;
    f.largest_gap = host.largest_gap;
    f.funnel_travel = host.travel;
    host.watch = nullptr;
    m.playing(false);
    return f;
}

// The funnel's left edge on the screen: the leftmost drawn pixel in the rows only it crosses.
int funnel_edge(const Screen& s) {
    int edge = Screen::kWidth;
    for (int y = 135; y <= 185; ++y)
        for (int x = 0; x < edge; ++x)
            if (s.pixel(x, y) != 0) {
                edge = x;
                break;
            }
    return edge;
}

struct Stats {
    double mean = 0, median = 0, max = 0;
    std::size_t n = 0;
};
Stats stats(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    s.median = v[v.size() / 2];
    s.max = v.back();
    return s;
}

// SDL's window-surface floor: a bare loop that writes and sends a whole 960 x 720 window surface
// once a frame at 60 Hz (no renderer; the surface not backed by OpenGL). CPU per wall second.
double surface_floor(double seconds) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* w = SDL_CreateWindow("floor", 0, 0, 960, 720, 0);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s) return -1;
    const double cpu0 = bench::process_cpu();
    const auto t0 = Clock::now();
    auto next = t0;
    Uint32 colour = 0;
    while (seconds_since(t0) < seconds) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        SDL_FillRect(s, nullptr, colour += 0x010203);  // a new picture, every pixel of it
        SDL_UpdateWindowSurface(w);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    const double share = (bench::process_cpu() - cpu0) / seconds_since(t0);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return share;
}

// A bare SDL window waiting for events, as a still program at best would. CPU per wall second.
double waiting_floor(double seconds) {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* w = SDL_CreateWindow("floor", 0, 0, 960, 720, 0);
    if (!w) return -1;
    const double cpu0 = bench::process_cpu();
    const auto t0 = Clock::now();
    while (seconds_since(t0) < seconds) {
        SDL_Event e;
        SDL_WaitEventTimeout(&e, 100);
    }
    const double share = (bench::process_cpu() - cpu0) / seconds_since(t0);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return share;
}

// The program on a still screen (the title, waiting for a key) for `seconds`: CPU per wall
// second, from its first wait for a key to a Space pressed `seconds` later.
double still_screen(const SdlHostOptions& options, double seconds) {
    SdlHost sdl(options);
    struct Waiter final : zk::ForwardingHost {
        using ForwardingHost::ForwardingHost;
        std::function<void(PumpReason)> on_pump;
        void pump(InputSink& sink, PumpReason why) override {
            if (on_pump) on_pump(why);
            ForwardingHost::pump(sink, why);
        }
    } waiter(sdl);
    Machine m(waiter);
    Program p(m);
    double cpu0 = -1;
    Clock::time_point t0;
    std::atomic<bool> stop{false};
    std::thread hand;
    waiter.on_pump = [&](PumpReason why) {
        if (why != PumpReason::waiting_for_key || cpu0 >= 0) return;
        cpu0 = bench::process_cpu();
        t0 = Clock::now();
        hand = std::thread([&] {  // a key from outside, as a player would, waking the wait
            while (!stop && seconds_since(t0) < seconds) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            press_space();
        });
    };
    show_title_screen(m, p.sprites);
    const double share = (bench::process_cpu() - cpu0) / seconds_since(t0);
    stop = true;
    if (hand.joinable()) hand.join();
    return share;
}

}  // namespace
}  // namespace zk

int main(int argc, char** argv) {
    using namespace zk;
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 12.0;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // --- the real host, its mouse moved from another thread at times of its own, as a hand would
    const auto launch = Clock::now();
    std::ostringstream notices;
    SdlHostOptions options;
    options.notices = &notices;
    RunFigures real;
    double first_picture = -1;
    std::vector<double> delays;
    std::string video_path;
    {
        SdlHost sdl(options);
        video_path = sdl.video_path();
        std::mutex mu;
        double moved_at = -1;  // host time of the motion not yet seen on screen
        int edge_before = -1;
        int last_edge = -1;
        bool in_game = false;
        sdl.set_picture_observer([&](const Screen& s, double shown) {
            if (first_picture < 0) first_picture = seconds_since(launch);
            if (!in_game || !s.graphics()) return;
            const int edge = funnel_edge(s);
            std::lock_guard<std::mutex> lock(mu);
            if (moved_at >= 0 && edge != edge_before) {
                delays.push_back(shown - moved_at);
                moved_at = -1;
            }
            last_edge = edge;
        });
        std::atomic<bool> stop{false};
        std::thread hand;
        auto start_hand = [&](InputSink&, double, bool playing) {
            if (in_game || !playing) return;
            in_game = true;
            hand = std::thread([&] {
                int dir = 2;
                unsigned seed = 12345;
                while (!stop) {
                    seed = seed * 1103515245u + 12345u;
                    // Around kMotionEvery apart, at no fixed phase of the frames.
                    const double wait = kMotionEvery * (0.8 + 0.4 * ((seed >> 16) % 1000) / 1000.0);
                    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                    if (stop) break;
                    {
                        std::lock_guard<std::mutex> lock(mu);
                        if (moved_at >= 0) continue;  // the last one has not shown yet
                        edge_before = last_edge;
                        moved_at = sdl.monotonic_seconds();
                    }
                    SDL_Event e{};
                    e.type = SDL_MOUSEMOTION;
                    e.motion.xrel = dir;
                    SDL_PushEvent(&e);
                    dir = -dir;  // to and fro, so the funnel never rests against a side
                }
            });
        };
        real = run_game1(sdl, press_space, start_hand, seconds);
        stop = true;
        if (hand.joinable()) hand.join();
    }
    const double peak_real = peak_megabytes();

    // --- the real host again, under steady motion from another thread
    RunFigures steady;
    double audio_latency = 0, audio_lead = -1;
    {
        SdlHost sdl(options);
        audio_latency = sdl.audio_latency();
        if (sdl.sound_active()) audio_lead = -2;  // measured after the run
        std::atomic<bool> stop{false};
        std::thread hand;
        bool in_game = false;
        auto start_hand = [&](InputSink&, double, bool playing) {
            if (in_game || !playing) return;
            in_game = true;
            hand = std::thread([&] {
                const auto t0 = Clock::now();
                auto next = t0;
                while (!stop) {
                    next += std::chrono::milliseconds(1);
                    std::this_thread::sleep_until(next);
                    const double t = seconds_since(t0);
                    SDL_Event e{};
                    e.type = SDL_MOUSEMOTION;
                    e.motion.xrel = static_cast<long>(t / kTurnEvery) % 2 == 0 ? 1 : -1;
                    SDL_PushEvent(&e);
                }
            });
        };
        steady = run_game1(sdl, press_space, start_hand, std::min(seconds, 6.0));
        stop = true;
        if (hand.joinable()) hand.join();
        if (sdl.sound_active()) audio_lead = sdl.largest_lead();
    }

    // --- the headless host, moved as often in game time
    testing::GameTimeHost headless;
    double next_motion = -1;
    int dir = 2;
    auto move = [&](InputSink& sink, double t, bool playing) {
        if (!playing) return;
        if (next_motion < 0) next_motion = t + kMotionEvery;
        if (t >= next_motion) {
            sink.mouse_motion(dir);
            dir = -dir;
            next_motion += kMotionEvery;
        }
    };
    const RunFigures head = run_game1(
        headless, [&] { headless.queue_key(" "); }, move, seconds);

    const double real_rate = static_cast<double>(real.passes) / real.wall_seconds;
    const double head_rate = static_cast<double>(head.passes) / head.game_seconds;
    const Stats d = stats(delays);
    std::printf("game 1, no button, %.1f s of game time on each host\n", seconds);
    std::printf("  headless:  %ld passes in %.2f s game time = %.1f passes/s (%.3f s wall)\n", head.passes,
                head.game_seconds, head_rate, head.wall_seconds);
    std::printf("  real:      %ld passes in %.2f s wall = %.1f passes/s (game time %.2f s, %llu frames)\n", real.passes,
                real.wall_seconds, real_rate, real.game_seconds, static_cast<unsigned long long>(real.frames));
    const double pace = real_rate / head_rate;
    std::printf("  ratio real / headless:           %.4f (target 0.97 .. 1.03) %s\n", pace,
                verdict(pace >= 0.97 && pace <= 1.03));
    std::printf("  CPU of one core, real run:       %.1f %% (target < 5 %% on the processor's path) %s\n",
                100.0 * real.cpu_seconds / real.wall_seconds, verdict(real.cpu_seconds / real.wall_seconds < 0.05));
    std::printf("  pictures to the window by:       %s\n", video_path.c_str());
    std::printf("  largest gap between presents:    %.1f ms\n", real.largest_gap * 1000);
    std::printf("  launch to first picture:         %.1f ms (target < 200 ms) %s\n", first_picture * 1000,
                verdict(first_picture >= 0 && first_picture < 0.2));
    std::printf(
        "  mouse motion to funnel on screen: mean %.1f ms, median %.1f ms, max %.1f ms over %zu moves"
        " (one frame = %.1f ms)\n",
        d.mean * 1000, d.median * 1000, d.max * 1000, d.n, Pacer::kFrame * 1000);
    std::printf("  peak memory:                     %.1f MB (target < 80 MB) %s\n", peak_real, verdict(peak_real < 80));
    std::printf("steady motion, one mickey a millisecond to and fro, %.1f s of game 1 on the real host\n",
                steady.wall_seconds);
    std::printf(
        "  funnel speed:                    %.0f pixels/s; %ld of %ld passes moved it (%.1f %%)\n",
        static_cast<double>(steady.funnel_travel) / steady.wall_seconds, steady.funnel_travel / 4, steady.passes,
        100.0 * static_cast<double>(steady.funnel_travel / 4) / static_cast<double>(std::max(1L, steady.passes)));
    std::printf("  passes per second:               %.1f; CPU of one core %.1f %% (with the hand's thread)\n",
                static_cast<double>(steady.passes) / steady.wall_seconds,
                100.0 * steady.cpu_seconds / steady.wall_seconds);
    if (audio_lead >= 0)
        std::printf("  audio latency:                   %.2f ms; the device's callback ran at most %.2f ms ahead\n",
                    audio_latency * 1000, audio_lead * 1000);
    else
        std::printf("  audio latency:                   %.2f ms; no device open\n", audio_latency * 1000);

    // --- the kit's costs against floors measured here, in this run
    const double floor_seconds = std::min(seconds, 6.0);
    // The play's floor runs as long as the play did: CPU comes in 10 ms ticks, and a short floor
    // would make the ratio swing by a tenth from one run to the next.
    const double floor_surface = surface_floor(real.wall_seconds);
    const double play_share = real.cpu_seconds / real.wall_seconds;
    // As long as the play too: at 6 s one tick is 0.17 %, and two of them already miss the target.
    const double still = still_screen(options, seconds);
    const double floor_waiting = waiting_floor(floor_seconds);
    RunFigures resizing;
    {
        SdlHost sdl(options);
        SDL_Window* w = sdl.window().sdl();
        double next = -1;
        int step = 0;
        auto resize = [&](InputSink&, double t, bool playing) {
            if (!playing) return;
            if (next < 0) next = t;
            if (t < next) return;
            // A corner dragged to and fro, a size every 20 ms of play.
            const int k = step++ % 20;
            const int out = k < 10 ? k : 20 - k;
            SDL_SetWindowSize(w, 960 + 24 * out, 720 + 13 * out);
            next += 0.02;
        };
        resizing = run_game1(sdl, press_space, resize, std::min(seconds, 3.0));
    }
    const double ratio = floor_surface > 0 ? play_share / floor_surface : -1;
    std::printf("the window against SDL's floors, measured in this run (CPU from /proc)\n");
    std::printf("  floor: a 960 x 720 window surface filled and sent 60 times a second: %.2f %% of a core\n",
                100 * floor_surface);
    std::printf(
        "  window in play (game 1 above):   %.2f %% of a core = %.2f x the floor (target <= 1.30 x) %s;"
        " the game's thread woke %.0f times a second\n",
        100 * play_share, ratio, verdict(ratio >= 0 && ratio <= 1.3),
        static_cast<double>(real.wakes) / real.wall_seconds);
    std::printf(
        "  still screen (the title waiting for a key): %.3f %% of a core (target <= 0.3 %%) %s;"
        " a bare SDL window waiting for events: %.3f %%\n",
        100 * still, verdict(still <= 0.003), 100 * floor_waiting);
    std::printf("  longest gap between frames while the window is resized: %.1f ms (target < 50 ms) %s\n",
                resizing.largest_gap * 1000, verdict(resizing.largest_gap < 0.05));
    std::printf("  video driver %s, audio driver %s; %s", std::getenv("SDL_VIDEODRIVER"),
                std::getenv("SDL_AUDIODRIVER"), notices.str().c_str());
    if (std::strcmp(std::getenv("SDL_VIDEODRIVER"), "dummy") == 0)
        std::printf(
            "  (SDL's dummy video driver draws nowhere: the window's figures above say nothing of a real"
            " window; scripts/bench-window runs this on X)\n");
    return 0;
}
