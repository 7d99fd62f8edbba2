// What the fault tests of the real window share: environment and audio-driver scopes, a host that
// passes everything on to the host under test while watching it, a thread that ends the program
// from outside (a signal or a closed window), and a way to run the built program and time its end.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "boundary/forwarding_host.h"
#include "boundary/host.h"

extern char** environ;

namespace zk::testing {

using Clock = std::chrono::steady_clock;

inline double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Sets (or, with null, unsets) an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// SDL chooses its audio driver when the audio subsystem starts, and the host never stops it: a
// scope that wants another driver stops it first and again at its end (no host may outlive it).
// The disk driver's "you are using the disk driver" log lines are kept out of the test output.
class AudioDriverScope {
public:
    explicit AudioDriverScope(const char* driver, const char* disk_file = nullptr)
        : driver_("SDL_AUDIODRIVER", driver),
          file_("SDL_DISKAUDIOFILE", disk_file) {
        stop_audio();
        SDL_LogGetOutputFunction(&log_, &log_data_);
        SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    }
    ~AudioDriverScope() {
        stop_audio();
        SDL_LogSetOutputFunction(log_, log_data_);
    }
    AudioDriverScope(const AudioDriverScope&) = delete;
    AudioDriverScope& operator=(const AudioDriverScope&) = delete;

    static void stop_audio() {
        while (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    ScopedEnv driver_, file_;
    SDL_LogOutputFunction log_ = nullptr;
    void* log_data_ = nullptr;
};

// The open audio device that is playing (0 when none is).
inline SDL_AudioDeviceID playing_audio_device() {
    for (SDL_AudioDeviceID id = 1; id < 32; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    return 0;
}

// Passes everything on to the host under test. It keeps the tones the game scheduled and, at
// each frame, the game time with the real time it came at, and runs the actions due by then (on
// the game's thread, between the frame's picture and its input).
class TapHost final : public ForwardingHost {
public:
    struct Frame {
        double game, real;
    };
    explicit TapHost(Host& inner) : ForwardingHost(inner) {}

    void at(double game_time, std::function<void()> action) { actions_.push_back({game_time, std::move(action)}); }

    void speaker(const ToneSchedule& tone) override {
        tones.push_back(tone);
        ForwardingHost::speaker(tone);
    }
    void game_time(double t) override {
        frames.push_back({t, inner().monotonic_seconds()});
        ForwardingHost::game_time(t);
        for (std::size_t i = 0; i < actions_.size();) {
            if (actions_[i].first > t) {
                ++i;
                continue;
            }
            auto act = std::move(actions_[i].second);
            actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(i));
            act();  // may throw to end the stretch of play
        }
    }

    std::vector<ToneSchedule> tones;
    std::vector<Frame> frames;

private:
    std::vector<std::pair<double, std::function<void()>>> actions_;
};

// Real time minus game time over the frames between two game times: how far play fell behind
// (positive) or raced ahead (negative).
inline double lag_over(const std::vector<TapHost::Frame>& frames, double from, double to) {
    const TapHost::Frame* a = nullptr;
    const TapHost::Frame* b = nullptr;
    for (const auto& f : frames) {
        if (!a && f.game >= from) a = &f;
        if (f.game <= to) b = &f;
    }
    if (!a || !b || b->game <= a->game) return 1e9;
    return (b->real - a->real) - (b->game - a->game);
}

// How the program is told to end from outside.
enum class Ending { window_closed, sigint, sigterm };

inline const char* ending_name(Ending e) {
    switch (e) {
        case Ending::window_closed: return "WindowClosed";
        case Ending::sigint: return "Sigint";
        case Ending::sigterm: return "Sigterm";
    }
    return "?";
}

inline void PrintTo(Ending e, std::ostream* os) { *os << ending_name(e); }

// What SDL sends when the last window is closed; the signals SDL turns into the same.
inline void end_from_outside(Ending e) {
    switch (e) {
        case Ending::window_closed: {
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
            break;
        }
        case Ending::sigint: kill(getpid(), SIGINT); break;
        case Ending::sigterm: kill(getpid(), SIGTERM); break;
    }
}

// Whether SDL's handler stands for the signal (raising it otherwise would end the test run).
inline bool signal_is_handled(int sig) {
    struct sigaction sa {};
    sigaction(sig, nullptr, &sa);
    return sa.sa_handler != SIG_DFL && sa.sa_handler != SIG_IGN;
}

// Ends the program from another thread some time after it is started, and notes when. Should the
// ending not get through, a closed window follows a few seconds later, so a test fails rather
// than hangs.
class Quitter {
public:
    void start(Ending how, double after) {
        thread_ = std::thread([this, how, after] {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::duration<double>(after), [this] { return done_; })) return;
            sent_at_ = Clock::now();
            sent_ = true;
            end_from_outside(how);
            if (!wake_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; }))
                end_from_outside(Ending::window_closed);
        });
    }
    // Called once the quit was seen: the thread ends.
    void finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    ~Quitter() { finish(); }

    bool sent() const { return sent_; }
    Clock::time_point sent_at() const { return sent_at_; }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> sent_{false};
    Clock::time_point sent_at_{};
};

// The built program, next to this test binary.
inline std::filesystem::path program_path() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / "zun-korba";
}

struct ProgramRun {
    bool exited = false;  // by itself (or on the signal): its status is in `status`
    int status = -1;
    int killed_by = 0;       // the signal that ended it, when it did not exit
    bool timed_out = false;  // it had to be killed
    std::string err;         // what it wrote to standard error
    double end_seconds = 0;  // from the signal (or the start, without one) to its end
};

// Runs the program with some variables of this environment changed (a null value unsets one),
// sends it `sig` after `signal_after` seconds (no signal when 0), and waits at most `limit`.
// `args` go on its command line.
inline ProgramRun run_program(std::vector<std::pair<std::string, const char*>> changes, int sig = 0,
                              double signal_after = 0, double limit = 5, std::vector<std::string> args = {}) {
    // In a sanitized build, what the system's libraries leave allocated at exit (D-Bus's, under
    // SDL) would change the status and add to standard error: leaks are not what is looked at here.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    changes.push_back({"ASAN_OPTIONS", asan_options.c_str()});
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        const std::string name = v.substr(0, v.find('='));
        bool changed = false;
        for (const auto& c : changes) changed = changed || c.first == name;
        if (!changed) vars.push_back(v);
    }
    for (const auto& c : changes)
        if (c.second) vars.push_back(c.first + "=" + c.second);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    ProgramRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    const std::string path = program_path().string();
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const auto start = Clock::now();
    // It starts as from a terminal, whatever this process ignores (a shell's background job
    // ignores SIGINT and SIGQUIT).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGUSR1, SIGPIPE}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawn(&pid, path.c_str(), &fa, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        ADD_FAILURE() << "cannot start " << path;
        return run;
    }
    int fd = fds[0];
    std::optional<Clock::time_point> signalled;
    auto drain = [&](int wait_ms) {
        if (fd < 0) {
            if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
            return;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) return;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            run.err.append(buf, static_cast<std::size_t>(n));
        else {
            close(fd);
            fd = -1;
        }
    };
    int st = 0;
    for (;;) {
        drain(1);
        if (waitpid(pid, &st, WNOHANG) == pid) break;
        const double t = seconds_between(start, Clock::now());
        if (sig && !signalled && t >= signal_after) {
            signalled = Clock::now();
            kill(pid, sig);
        }
        if (t > limit) {
            run.timed_out = true;
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
    }
    const auto end = Clock::now();
    while (fd >= 0) drain(100);
    run.end_seconds = seconds_between(signalled ? *signalled : start, end);
    if (WIFEXITED(st)) {
        run.exited = true;
        run.status = WEXITSTATUS(st);
    } else if (WIFSIGNALED(st)) {
        run.killed_by = WTERMSIG(st);
    }
    return run;
}

inline int line_count(const std::string& s) {
    int n = 0;
    for (const char c : s) n += c == '\n';
    return n;
}

}  // namespace zk::testing
