// `zun-korba --record FILE` where no window can open: the program ends with its one line and
// status 1, and FILE is as it was (an existing one keeps its bytes, a new one is not left behind).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zk {
namespace {

namespace fs = std::filesystem;

#ifdef ZK_WINDOW_BIN
// Runs the window's program with no display at all; its standard error, and its exit status.
int run_without_display(const std::string& record, std::string& err) {
    const fs::path err_file = fs::temp_directory_path() / ("zk_nodisplay_err_" + std::to_string(::getpid()));
    const pid_t pid = fork();
    if (pid == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!std::freopen(err_file.c_str(), "w", stderr)) ::_exit(126);
        ::execl(ZK_WINDOW_BIN, ZK_WINDOW_BIN, "--record", record.c_str(), static_cast<char*>(nullptr));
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

TEST(RecordWithoutDisplay, TheFileIsLeftAsItWas) {
    const fs::path dir = fs::temp_directory_path() / ("zk_nodisplay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path keep = dir / "keep.txt";
    std::ofstream(keep) << "precious\n";
    std::string err;
    EXPECT_EQ(run_without_display(keep.string(), err), 1) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::ifstream f(keep);
    std::string line;
    std::getline(f, line);
    EXPECT_EQ(line, "precious");
    EXPECT_EQ(fs::file_size(keep), 9u);

    const fs::path fresh = dir / "new.txt";
    EXPECT_EQ(run_without_display(fresh.string(), err), 1) << err;
    EXPECT_FALSE(fs::exists(fresh));
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace zk
