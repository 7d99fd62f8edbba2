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

#include "support/window_process.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

#ifdef ZK_WINDOW_BIN
TEST(RecordWithoutDisplay, TheFileIsLeftAsItWas) {
    const fs::path dir = fs::temp_directory_path() / ("zk_nodisplay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path keep = dir / "keep.txt";
    std::ofstream(keep) << "precious\n";
    std::string err;
    EXPECT_EQ(testing::run_window_without_display(ZK_WINDOW_BIN, "--record", keep.string(), err), 1) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::ifstream f(keep);
    std::string line;
    std::getline(f, line);
    EXPECT_EQ(line, "precious");
    EXPECT_EQ(fs::file_size(keep), 9u);

    const fs::path fresh = dir / "new.txt";
    EXPECT_EQ(testing::run_window_without_display(ZK_WINDOW_BIN, "--record", fresh.string(), err), 1) << err;
    EXPECT_FALSE(fs::exists(fresh));
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace zk
