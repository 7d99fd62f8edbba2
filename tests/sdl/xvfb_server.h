// A private X server (Xvfb) for the window tests, and the small process helpers they share.
#pragma once
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zk::testing {

inline bool on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "";
    for (std::size_t a = 0; a <= p.size();) {
        const std::size_t b = std::min(p.find(':', a), p.size());
        if (::access((p.substr(a, b - a) + "/" + name).c_str(), X_OK) == 0) return true;
        a = b + 1;
    }
    return false;
}

inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, bool close_stderr,
                   int stderr_to = -1) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (close_stderr)
        posix_spawn_file_actions_addclose(&fa, 2);
    else if (stderr_to >= 0)
        posix_spawn_file_actions_adddup2(&fa, stderr_to, 2);
    else
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// A virtual X server of our own for the test.
class Xvfb {
public:
    Xvfb() {
        for (int n = 90 + ::getpid() % 50; n < 200 && pid_ < 0; ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            display_ = ":" + std::to_string(n);
            pid_ = spawn({"Xvfb", display_, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, env(), false);
            for (int i = 0; i < 100 && pid_ > 0; ++i) {
                if (Display* d = XOpenDisplay(display_.c_str())) {
                    XCloseDisplay(d);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            stop();
        }
    }
    ~Xvfb() { stop(); }
    bool up() const { return pid_ > 0; }
    const std::string& display() const { return display_; }
    // This environment with DISPLAY set, SDL free to choose its drivers, and no sound card.
    std::vector<std::string> env() const {
        std::vector<std::string> out;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("SDL_", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                v.rfind("ASAN_OPTIONS=", 0) == 0)
                continue;
            out.push_back(v);
        }
        if (!display_.empty()) out.push_back("DISPLAY=" + display_);
        out.push_back("SDL_AUDIODRIVER=alsa");
        out.push_back("AUDIODEV=/nonexistent");
        // In a sanitized build leaks are checked at exit as the caller asked: a clean end must
        // stay status 0 with libdbus's connection still allocated. SDL sizes the framebuffer of
        // a 32000 x 24000 window in an int and asks malloc for a negative size: a plain build
        // gets null (SDL then draws nothing until the window is smaller), which the sanitizer
        // is told to give too instead of aborting.
        const char* asan = std::getenv("ASAN_OPTIONS");
        out.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                      "allocator_may_return_null=1");
        return out;
    }

private:
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    std::string display_;
    pid_t pid_ = -1;
};

}  // namespace zk::testing
