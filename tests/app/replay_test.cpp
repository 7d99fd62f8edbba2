// `zun-korba --replay FILE`: a recording that cannot be played is refused, with one line naming
// why and status 2, before any window opens (here there is no display at all, which would be
// status 1 once the recording has been taken).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/window_process.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

#ifdef ZK_WINDOW_BIN
TEST(ReplayInTheWindow, ARecordingThatCannotBePlayedIsRefusedBeforeAnyWindow) {
    const fs::path dir = fs::temp_directory_path() / ("zk_replay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto file = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const struct {
        std::string path;
        int status;
        const char* says;
    } cases[] = {
        {(dir / "missing.txt").string(), 2, "cannot read"},
        {dir.string(), 2, "a folder, not a script"},
        {file("bad.txt", "time 10:00:00.00\nwait\nkey NoSuchKey\n"), 2, "line 3"},
        {file("late_time.txt", "wait\ntime 10:00:00.00\n"), 2, "line 2"},
        {file("binary.bin", std::string("\x7f"
                                        "ELF\x02\x01\x01\0\xff\xfe\x80\n",
                                        12)),
         2, "line 1: unknown command '\\x7felf\\x02\\x01\\x01\\x00\\xff\\xfe\\x80'"},
        {file("empty.txt", ""), 2, "the script is empty: nothing to play"},
        {file("comments.txt", "# nothing but a comment\n\n"), 2, "the script is empty"},
        {file("good.txt", "time 10:00:00.00\nwait\nkey Space\n"), 1, ""},  // taken: then no display
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string err;
        EXPECT_EQ(testing::run_window_without_display(ZK_WINDOW_BIN, "--replay", c.path, err), c.status) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("zun-korba: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // Nothing of the file reaches the terminal as it is.
        EXPECT_TRUE(std::all_of(err.begin(), err.end(), [](char ch) {
            const auto b = static_cast<unsigned char>(ch);
            return b == '\n' || (b >= 0x20 && b < 0x7F);
        })) << err;
    }
    fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace zk
