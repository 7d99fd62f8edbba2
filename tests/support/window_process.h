#pragma once
// Runs the window's program with no display at all, for the paths that must end before a window
// opens: its standard error, and its exit status (-1 if it did not exit).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zk::testing {

inline int run_window_without_display(const char* program, const char* option, const std::string& file,
                                      std::string& err) {
    namespace fs = std::filesystem;
    const fs::path err_file = fs::temp_directory_path() / ("zk_nodisplay_err_" + std::to_string(::getpid()));
    const pid_t pid = fork();
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!std::freopen(err_file.c_str(), "w", stderr)) ::_exit(126);
        ::execl(program, program, option, file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream f(err_file);
    std::stringstream ss;
    ss << f.rdbuf();
    err = ss.str();
    fs::remove(err_file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zk::testing
