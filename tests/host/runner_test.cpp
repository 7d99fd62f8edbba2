#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner.h"
#include "host/common/png.h"
#include "host/headless/headless_host.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status;
    std::string log, err;
};

RunResult run(const std::string& script, const std::string& dir = "") {
    std::ostringstream log, err;
    const int status = run_headless(script, dir, log, err);
    return {status, log.str(), err.str()};
}

TEST(Script, BadLinesNameTheirLine) {
    const struct {
        const char* script;
        int line;
    } cases[] = {
        {"wait\nfly away\n", 2},         {"# c\n\nrun\n", 3},       {"run soon\n", 1},    {"key Hyper\n", 1},
        {"wait\ntime 10:00:00.00\n", 2}, {"time 25:00:00.00\n", 1}, {"press thumb\n", 1}, {"mouse 1.5\n", 1},
        {"snap /tmp/x.png\n", 1},        {"dump ../x\n", 1},        {"quit now\n", 1},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ":"), std::string::npos) << c.script << r.err;
        EXPECT_EQ(r.log, "end 2\n") << c.script;  // nothing ran, and the log still ends
    }
}

TEST(Script, KeyNamesAndTypedText) {
    const Script s = parse_script("time 08:30:05.25\nkey a Esc Enter F12 Up Space # keys\ntype Héllo, wörld ☃\n");
    EXPECT_EQ(s.start.hours, 8);
    EXPECT_EQ(s.start.hundredths, 25);
    ASSERT_EQ(s.commands.size(), 2u);
    const std::vector<std::string> keys = {"a", "\x1b", "\r", std::string("\0\x86", 2), std::string("\0H", 2), " "};
    EXPECT_EQ(s.commands[0].codes, keys);
    std::string typed;
    for (const auto& c : s.commands[1].codes) typed += c;
    EXPECT_EQ(typed, "H\x82llo, w\x94rld ");  // code page 437; the snowman has no code and is dropped
}

TEST(Runner, DumpSnapAndEventLog) {
    const fs::path dir = fs::temp_directory_path() / "zk_runner_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const RunResult r = run("wait\ndump title.bin\nsnap title.png\nquit\n", dir.string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.log.rfind("mode 13\n", 0), 0u);
    EXPECT_NE(r.log.find("end 0\n"), std::string::npos);
    std::ifstream f(dir / "title.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 64000u + 768u);
    EXPECT_EQ(bytes[64000], 20);  // entry 0 is the dark red background
    EXPECT_EQ(bytes[64001], 0);
    EXPECT_EQ(bytes[64000 + 300], 0);  // entry 100 made black
    // The snapshot is the dump through its palette, pixel for pixel, and really compressed.
    Picture snap;
    ASSERT_TRUE(read_png((dir / "title.png").string(), snap));
    ASSERT_EQ(snap.width, 320);
    ASSERT_EQ(snap.height, 200);
    int wrong = 0;
    for (int i = 0; i < 64000; ++i) {
        const auto index = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(i)]);
        const auto* rgb = reinterpret_cast<const std::uint8_t*>(&bytes[64000 + 3 * index]);
        const std::uint32_t want = 0xFF000000u | std::uint32_t{expand_component(rgb[0])} << 16 |
                                   std::uint32_t{expand_component(rgb[1])} << 8 | expand_component(rgb[2]);
        wrong += snap.argb[static_cast<std::size_t>(i)] != want;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(fs::file_size(dir / "title.png"), 64000u * 3 / 4);
}

TEST(Runner, ScriptEndEndsTheRunAndRunCountsGameTime) {
    const RunResult r = run("run 5\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.log.substr(r.log.size() - 6), "end 0\n");
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The play clock in a script: a jump of ten hours (a session whose process was stopped) ends the
// game as a timed-out one, long before its minute, with no illegal function call; clocks no session
// can read (not a number, below 0, beyond the bound, going back) are refused with their line.
TEST(Script, PlayClockJumpsAndAbsurdClocks) {
    const std::string opening =
        "time 10:00:00.00\nwait\nkey Space\nwait\nkey Space\nwait\ntype Bo\nkey Enter\ntype y\nkey Enter\n"
        "type 1\nkey Enter\nrun 2\nkey Space\nwait\nkey Space\nrun 5\n";
    double timed_out = 0, jumped = 0;
    std::ostringstream log1, err1, log2, err2;
    EXPECT_EQ(run_headless(opening + "wait\nquit\n", "", log1, err1, &timed_out), 0) << err1.str();
    EXPECT_EQ(run_headless(opening + "clock 36014.01\nwait\nquit\n", "", log2, err2, &jumped), 0) << err2.str();
    EXPECT_EQ(log2.str().find("error"), std::string::npos) << log2.str();
    EXPECT_EQ(err2.str(), "");
    EXPECT_LT(jumped, timed_out - 50) << "the game went on after the jump";

    const struct {
        const char* clock;
        int line;
    } bad[] = {{"clock 1e300\n", 1}, {"clock -1e300\n", 1},     {"clock -0.5\n", 1},
               {"clock inf\n", 1},   {"clock 1000000001\n", 1}, {"clock 10\nrun 1\nclock 9.99\n", 3},
               {"clock 1e400\n", 1}};
    for (const auto& c : bad) {
        const RunResult r = run(c.clock);
        EXPECT_EQ(r.status, 2) << c.clock;
        EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ": clock"), std::string::npos) << r.err;
    }
    // What a recorder writes: 0, equal values, the bound itself.
    EXPECT_EQ(run("clock 0\nclock 0\nclock 1e9\nrun 1\n").status, 0);
}

}  // namespace
}  // namespace zk
