// --record in the built program, as a desktop session ends it or spoils it: every signal that ends
// a desktop program leaves a file that replays to the same end; a reader of a pipe that goes away
// stops the recording with one line while the game goes on; a second program recording into the
// same file is refused in one line before its window opens, and the first one's file replays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "fault_support.h"

namespace zk {
namespace {

using namespace zk::testing;
namespace fs = std::filesystem;

const std::vector<std::pair<std::string, const char*>> kDummyDrivers = {{"SDL_VIDEODRIVER", "dummy"},
                                                                        {"SDL_AUDIODRIVER", "dummy"}};

fs::path temp_file(const std::string& name) {
    return fs::temp_directory_path() / ("zk_" + name + "_" + std::to_string(::getpid()));
}

std::string file_text(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The runner's status replaying `file` with --check: 0 when it reaches the recorded end.
int check_replays(const fs::path& file) {
    const fs::path runner = program_path().parent_path() / "zun-korba-headless";
    const std::string command = "'" + runner.string() + "' --check '" + file.string() + "' >/dev/null 2>&1";
    const int st = std::system(command.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct EndingSignal {
    const char* name;
    int sig;
};

void PrintTo(const EndingSignal& k, std::ostream* os) { *os << k.name; }

class RecordingEndedBySignal : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(RecordingEndedBySignal, TheFileEndsWholeAndReplays) {
    if (!fs::exists(program_path())) GTEST_SKIP() << "build zun-korba first";
    const fs::path file = temp_file(std::string("record_") + GetParam().name);
    fs::remove(file);
    const ProgramRun run = run_program(kDummyDrivers, GetParam().sig, 0.6, 5, {"--record", file.string()});
    const std::string text = file_text(file);
    EXPECT_TRUE(run.exited) << "killed by signal " << run.killed_by;
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.end_seconds, 1.0);
    EXPECT_NE(text.find("\nquit\nexpect end "), std::string::npos) << text;
    EXPECT_EQ(check_replays(file), 0) << text;
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(ProgramRecording, RecordingEndedBySignal,
                         ::testing::Values(EndingSignal{"Sigterm", SIGTERM}, EndingSignal{"Sigint", SIGINT},
                                           EndingSignal{"Sighup", SIGHUP}, EndingSignal{"Sigquit", SIGQUIT},
                                           EndingSignal{"Sigusr1", SIGUSR1}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(ProgramRecording, APipeWhoseReaderLeavesStopsTheRecordingInOneLineAndPlayGoesOn) {
    if (!fs::exists(program_path())) GTEST_SKIP() << "build zun-korba first";
    const fs::path fifo = temp_file("record_fifo");
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is there before the program (which refuses a FIFO nobody reads); it takes the
    // first lines and leaves.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::thread take_and_leave([reader] {
        pollfd p{reader, POLLIN, 0};
        char buf[64];
        for (int i = 0; i < 50; ++i)
            if (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN) && ::read(reader, buf, sizeof buf) > 0) break;
        ::close(reader);
    });
    const ProgramRun run = run_program(kDummyDrivers, SIGTERM, 3.0, 8, {"--record", fifo.string()});
    take_and_leave.join();
    fs::remove(fifo);
    EXPECT_TRUE(run.exited) << "killed by signal " << run.killed_by << "\n" << run.err;
    EXPECT_FALSE(run.timed_out);
    // It played on to the SIGTERM, and a recording lost on the way is not a success.
    EXPECT_LT(run.end_seconds, 1.0);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(count_of(run.err, "zun-korba: cannot write the recording '" + fifo.string() +
                                    "': Broken pipe; recording stopped\n"),
              1)
        << run.err;
    EXPECT_EQ(line_count(run.err), 2) << run.err;  // and the one about the dummy sound driver
}

TEST(ProgramRecording, ASecondProgramIntoTheSameFileIsRefusedBeforeItsWindowAndTheFirstReplays) {
    if (!fs::exists(program_path())) GTEST_SKIP() << "build zun-korba first";
    const fs::path file = temp_file("record_twice");
    fs::remove(file);
    ProgramRun first;
    std::thread first_program([&] {
        first = run_program(kDummyDrivers, SIGTERM, 2.5, 8, {"--record", file.string()});
    });
    // The first has the file (it is made before the window opens) before the second starts.
    for (int i = 0; i < 50 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const ProgramRun second = run_program(kDummyDrivers, 0, 0, 5, {"--record", file.string()});
    first_program.join();
    const std::string text = file_text(file);

    EXPECT_TRUE(second.exited);
    EXPECT_EQ(second.status, 2);
    // One line, and no window: the line about the sound comes with the window.
    EXPECT_EQ(second.err,
              "zun-korba: cannot write the recording '" + file.string() + "': another program is recording into it\n");
    EXPECT_TRUE(first.exited);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(text.find("\nquit\nexpect end "), std::string::npos) << text;
    EXPECT_EQ(check_replays(file), 0) << text;

    // Once the first has ended, the file is free again.
    const ProgramRun third = run_program(kDummyDrivers, SIGTERM, 0.6, 5, {"--record", file.string()});
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(check_replays(file), 0) << file_text(file);
    fs::remove(file);
}

}  // namespace
}  // namespace zk
