// soak_sdl [--sessions N] [--seed S] [--jobs J] [--bench]: sessions recorded through the real
// window (SDL's dummy video and audio drivers, paced in real time), each played by a seeded random
// player that puts its input on SDL's event queue as a player's keyboard and mouse would: the
// opening screens, then a few seconds of motion up to 60 counts, buttons clicked and held, keys,
// floods that overrun the keyboard buffer, Esc, random answers on the screens after a game; the
// window is closed after 2 to 8 seconds. Every recording is replayed headlessly with the check
// and must come out identical. Sessions run in J processes at once (SDL's state is per process).
//
// --bench: the cost of recording instead. The same seeded sessions (10 s of play each) with and
// without the recorder, alternately; prints the process CPU time per second of play of each, the
// difference as a share of one core, and the recording's size per minute of play.
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "app/runner.h"
#include "app/startup.h"
#include "boundary/forwarding_host.h"
#include "host/common/script.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_host.h"
#include "support/rng.h"

namespace zk {
namespace {

// Each seed's generator starts apart from the soak's own for the same seed.
struct Rng : testing::Rng {
    explicit Rng(std::uint64_t seed) : testing::Rng(seed * 0x9E3779B97F4A7C15ull + 1) {}
};

void push(SDL_Event e) { SDL_PushEvent(&e); }

void text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    push(e);
}

void keydown(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    push(e);
}

void motion(int dx) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    push(e);
}

void button(Uint8 b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    push(e);
}

// One key as a player types it: a character through text input, or a key of its own.
void type(const std::string& k) {
    if (k == "\r")
        keydown(SDLK_RETURN);
    else if (k == "\x1b")
        keydown(SDLK_ESCAPE);
    else
        text(k);
}

// The random player, between the recorder and the real window: its events reach the game only
// through SdlHost's own handling of SDL's queue.
class SdlPlayer final : public zk::ForwardingHost {
public:
    SdlPlayer(Host& inner, std::uint64_t seed, double play_seconds, bool quiet_keys, double steady_hz = 0)
        : ForwardingHost(inner),
          r_(seed),
          play_(play_seconds),
          quiet_keys_(quiet_keys),
          steady_hz_(steady_hz) {
        const int game = r_.range(1, 3);
        opening_ = {" ",  " ", "A", "d", "a", "\r", r_.chance(0.5) ? "y" : "n", "\r", std::to_string(game),
                    "\r", " ", " "};
    }
    void game_time(double t) override {
        t_ = t;
        ForwardingHost::game_time(t);
    }
    void pump(InputSink& sink, PumpReason why) override {
        if (next_ < opening_.size()) {
            if (t_ - typed_at_ >= 0.25 && !sink.keys_waiting()) type(opening_[next_++]), typed_at_ = t_;
            if (next_ == opening_.size()) close_at_ = t_ + play_;
        } else if (!closed_ && t_ >= close_at_) {
            SDL_Event e{};
            e.type = SDL_QUIT;  // the window closed
            push(e);
            closed_ = true;
        } else {
            play(why);
        }
        ForwardingHost::pump(sink, why);
    }

private:
    void play(PumpReason why) {
        if (why == PumpReason::waiting_for_key) {
            static const char* const kAnswers[] = {" ", "\r", "y", "n", "1", "2", "3", "x"};
            if (r_.chance(0.05)) type(kAnswers[r_.range(0, 7)]);
            return;
        }
        if (steady_hz_ > 0) {
            // A hand that never rests, on a mouse that reports steady_hz_ times a second: the
            // funnel swept back and forth.
            if (t_ - moved_at_ < 1 / steady_hz_) return;
            moved_at_ = t_;
            if (r_.chance(0.02)) dir_ = -dir_;
            motion(dir_ * r_.range(1, 12));
            return;
        }
        if (r_.chance(0.1)) motion(r_.range(-60, 60));
        if (r_.chance(0.01)) button(SDL_BUTTON_LEFT, left_ = !left_);
        if (r_.chance(0.003)) button(SDL_BUTTON_RIGHT, right_ = !right_);
        if (r_.chance(0.001)) button(SDL_BUTTON_MIDDLE, middle_ = !middle_);
        if (quiet_keys_) return;
        if (r_.chance(0.002)) text(std::string(1, static_cast<char>(r_.range(33, 126))));
        if (r_.chance(0.0005)) keydown(r_.chance(0.5) ? SDLK_LEFT : SDLK_F3);
        if (r_.chance(0.0003))  // more than the buffer holds
            for (int i = 0; i < 25; ++i) text(std::string(1, static_cast<char>(r_.range(97, 122))));
        if (r_.chance(0.0002)) keydown(SDLK_ESCAPE);
    }

    Rng r_;
    double play_;
    bool quiet_keys_;
    double steady_hz_;
    int dir_ = 1;
    double moved_at_ = 0;
    std::vector<std::string> opening_;
    std::size_t next_ = 0;
    double t_ = 0, typed_at_ = 0, close_at_ = 1e30;
    bool closed_ = false, left_ = false, right_ = false, middle_ = false;
};

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Session {
    bool ok = true;
    std::string why;
    double cpu = 0, game_seconds = 0;
    std::uint64_t bytes = 0;
    bool played = false;  // the play clock was read: a game was played
};

// One session through the real window; recorded (and replayed with the check) or not.
Session run_session(std::uint64_t seed, double play_seconds, bool recording, bool quiet_keys, const std::string& path,
                    double steady_hz = 0) {
    Session s;
    std::ostringstream notices;
    SdlHostOptions o;
    o.notices = &notices;
    SdlHost window(o);
    SdlPlayer player(window, seed, play_seconds, quiet_keys, steady_hz);
    std::ostringstream err;
    const double cpu0 = cpu_seconds();
    struct GameClock final : zk::ForwardingHost {
        using ForwardingHost::ForwardingHost;
        void game_time(double t) override {
            last = t;
            ForwardingHost::game_time(t);
        }
        double last = 0;
    } clock(player);
    int status = 0;
    if (recording) {
        std::string why;
        os::WriteFile file = SessionRecorder::open_file(path, why);
        if (!file.is_open()) return {false, "cannot write " + path + ": " + why};
        SessionRecorder recorder(clock, std::move(file), path, [&](const std::string& n) { err << n << '\n'; });
        status = run_program(recorder, err);
        if (recorder.failed()) s.ok = false, s.why = "the recording failed";
    } else {
        status = run_program(clock, err);
    }
    s.cpu = cpu_seconds() - cpu0;
    s.game_seconds = clock.last;
    if (status != 0) s.ok = false, s.why = "status " + std::to_string(status) + ": " + err.str();
    if (!recording || !s.ok) return s;
    const std::string script = read_text(path);
    s.bytes = script.size();
    s.played = script.find("\nclock ") != std::string::npos;
    std::ostringstream log, replay_err;
    const int replayed = run_headless(script, "", log, replay_err, nullptr, true);
    if (replayed != 0 || log.str().find("\ncheck same\n") == std::string::npos) {
        s.ok = false;
        s.why = "the replay differs: " + replay_err.str();
    }
    return s;
}

int soak(int sessions, std::uint64_t seed, int jobs, const std::string& folder) {
    std::vector<pid_t> children;
    for (int j = 0; j < jobs; ++j) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("soak_sdl: fork");
            return 2;
        }
        if (pid > 0) {
            children.push_back(pid);
            continue;
        }
        int failed = 0;
        for (int i = j; i < sessions; i += jobs) {
            const std::uint64_t s = seed + static_cast<std::uint64_t>(i);
            Rng r(s ^ 0xabcdefull);
            const double play = 2.0 + static_cast<double>(r.range(0, 60)) / 10.0;
            const std::string path = folder + "/session-" + std::to_string(s) + ".txt";
            const Session result = run_session(s, play, true, false, path);
            std::printf("session %llu: %.1f s of game time%s, %llu bytes, %s\n", static_cast<unsigned long long>(s),
                        result.game_seconds, result.played ? " (a game played)" : "",
                        static_cast<unsigned long long>(result.bytes),
                        result.ok ? "replayed identically" : ("FAILED: " + result.why).c_str());
            std::fflush(stdout);
            if (result.ok)
                std::remove(path.c_str());  // a failure's recording is kept to look at
            else
                ++failed;
        }
        std::_Exit(failed ? 1 : 0);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    std::printf("soak_sdl: %d sessions, %s\n", sessions, failed ? "some FAILED (recordings kept)" : "all identical");
    return failed ? 1 : 0;
}

// Steady motion, the largest recordings: the mouse moves all through a game; each recording must
// still replay to the same end. Its size a minute, against the target.
int steady_size(std::uint64_t seed, const std::string& folder) {
    bool met = true;
    // A common mouse (125 reports a second), and one a frame.
    for (const double hz : {125.0, 60.0}) {
        std::uint64_t bytes = 0;
        double game = 0;
        for (int i = 0; i < 2; ++i) {
            const Session st =
                run_session(seed + 100 + static_cast<std::uint64_t>(i), 20.0, true, true, folder + "/steady.txt", hz);
            if (const char* keep = std::getenv("ZK_KEEP_STEADY"))
                std::rename(
                    (folder + "/steady.txt").c_str(),
                    (std::string(keep) + std::to_string(static_cast<int>(hz)) + "-" + std::to_string(i) + ".txt")
                        .c_str());
            else
                std::remove((folder + "/steady.txt").c_str());
            if (!st.ok) {
                std::printf("soak_sdl --bench: steady motion: %s\n", st.why.c_str());
                return 1;
            }
            bytes += st.bytes;
            game += st.game_seconds;
        }
        const double per_minute = static_cast<double>(bytes) / game * 60 / 1024;
        std::printf(
            "recording's size under steady motion, %.0f reports a second: %.1f KB per minute of play "
            "(target at most 50, each replayed --check-exact): %s\n",
            hz, per_minute, per_minute <= 50 ? "ok" : "MISSED");
        met = met && per_minute <= 50;
    }
    return met ? 0 : 1;
}

int bench(std::uint64_t seed, int rounds, const std::string& folder) {
    double cpu[2] = {0, 0}, game[2] = {0, 0};
    std::uint64_t bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        for (int recording = 0; recording < 2; ++recording) {
            // Mouse and buttons only, so that a key does not end game 2 early.
            const Session s =
                run_session(seed + static_cast<std::uint64_t>(i), 10.0, recording != 0, true, folder + "/bench.txt");
            if (!s.ok) {
                std::printf("soak_sdl --bench: %s\n", s.why.c_str());
                return 1;
            }
            cpu[recording] += s.cpu;
            game[recording] += s.game_seconds;
            if (recording) bytes += s.bytes;
        }
    }
    // The recorder's own work, without the noise of real time: the last session's recording
    // replayed on the headless host (as fast as it goes), with and without a recorder around it.
    const std::string script = read_text(folder + "/bench.txt");
    double fast[2] = {0, 0}, fast_game = 0;
    for (int i = 0; i < 20; ++i) {
        for (int recording = 0; recording < 2; ++recording) {
            std::ostringstream log, err;
            HeadlessHost replay(parse_script(script), "", &log);
            const double c0 = cpu_seconds();
            if (recording) {
                std::string why;
                SessionRecorder recorder(replay, SessionRecorder::open_file(folder + "/again.txt", why), "again.txt",
                                         nullptr);
                (void)run_program(recorder, err);
            } else {
                (void)run_program(replay, err);
            }
            fast[recording] += cpu_seconds() - c0;
            if (!recording) fast_game += replay.finished_at();
        }
    }
    std::remove((folder + "/again.txt").c_str());
    std::remove((folder + "/bench.txt").c_str());
    std::printf(
        "on the headless host: %.1f us of CPU per second of play without recording, %.1f us with: the "
        "recorder's own work is %.3f %% of one core at real speed\n",
        fast[0] / fast_game * 1e6, fast[1] / fast_game * 1e6, (fast[1] - fast[0]) / fast_game * 100);
    const double plain = cpu[0] / game[0], recorded = cpu[1] / game[1];
    std::printf("CPU per second of play: %.4f s without recording, %.4f s recording\n", plain, recorded);
    std::printf("recording's cost: %+.2f %% of one core (%+.1f %% of the program's own)\n", (recorded - plain) * 100,
                (recorded / plain - 1) * 100);
    std::printf("recording's size: %.1f KB per minute of play (opening screens included)\n",
                static_cast<double>(bytes) / game[1] * 60 / 1024);
    return steady_size(seed, folder);
}

}  // namespace
}  // namespace zk

int main(int argc, char** argv) {
    int sessions = 200, jobs = 4;
    std::uint64_t seed = 1;
    bool bench = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sessions" && i + 1 < argc)
            sessions = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--jobs" && i + 1 < argc)
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--bench")
            bench = true;
        else {
            std::fprintf(stderr, "usage: soak_sdl [--sessions N] [--seed S] [--jobs J] [--bench]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char folder[] = "/tmp/zk_soak_sdl_XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("soak_sdl: mkdtemp");
        return 2;
    }
    const int status =
        bench ? (std::getenv("ZK_STEADY_ONLY") ? zk::steady_size(seed, folder) : zk::bench(seed, 3, folder))
              : zk::soak(sessions, seed, jobs, folder);
    rmdir(folder);  // left when it holds a failure's recordings
    return status;
}
