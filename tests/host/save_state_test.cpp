// Save states: the recording, the sound as it stands, a version line and a checksummed end.
#include <gtest/gtest.h>

#include "host/common/recording_format.h"
#include "host/common/save_state.h"
#include "host/common/session_hash.h"

namespace zk {
namespace {

TEST(SaveState, WritesAndReadsBackTheSameRecording) {
    const struct {
        const char* what;
        SaveState state;
    } cases[] = {
        {"nothing yet", {time_line({12, 0, 0, 0}) + "\n", 0, 0, 0, {}}},
        {"a recording", {"# a session\ntime 09:05:01.02\nrun 0.5\nkey Space\nmoves 3 -4\npress left\n", 500, 0, 0, {}}},
        {"a last line without its end of line", {"time 23:59:59.99\nrun 1", 61, 0, 0, {}}},
        {"the sound as it stands",
         {"time 10:00:00.00\nrun 1\n", 60, 1234, 0xfedcba9876543210ull, {0.25, 1, -1, 1e-300, 48000, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = write_state(c.state, "9.9.9");
        // The 300 zero bytes stand for the unused tail of a larger buffer: the reader has to find
        // the end of the state itself and ignore what follows.
        const SaveState back = read_state(text + std::string(300, '\0'), "9.9.9");
        EXPECT_EQ(back.frames, c.state.frames);
        // Only the beginning is compared, so a recording that stops at "run 1" may come back with
        // a line end added.
        EXPECT_EQ(back.recording.substr(0, c.state.recording.size()), c.state.recording);
        EXPECT_EQ(back.tones, c.state.tones);
        EXPECT_EQ(back.tone_hash, c.state.tone_hash);
        // 1e-300 catches a lossy text form: as a float, or with a fixed count of decimals, it
        // would read back as 0.
        EXPECT_EQ(back.sound, c.state.sound) << "every number to the bit";
        EXPECT_EQ(write_state(back, "9.9.9"), text);
        EXPECT_THROW(read_state(text, "9.9.8"), StateRefused) << "another version";
    }
    // A "# sound " that does not begin its line is the recording's own.
    const SaveState mid = read_state(write_state({"run 1 # sound 1 2 3\n", 60, 0, 0, {}}, "9.9.9"), "9.9.9");
    EXPECT_EQ(mid.recording, "run 1 # sound 1 2 3\n");
    EXPECT_TRUE(mid.sound.empty());
    // The first format (the core's own frame log) is a script too, and still loads.
    const std::string body = "# ZUN KORBA libretro core state 1, zun-korba 9.9.9\ntime 10:00:00.00\nrun 1\nmouse 4\n";
    Fnv1a64 h;
    h.add(body);
    // The checksum covers the whole body, its heading and last line end included, but not the "#
    // end" line that carries it.
    const SaveState first = read_state(body + "# end 60 frames " + hex64(h.value()) + "\n", "9.9.9");
    EXPECT_EQ(first.frames, 60);
    EXPECT_EQ(first.recording, "time 10:00:00.00\nrun 1\nmouse 4\n");
}

TEST(SaveState, ARecordingLargerThanAStateIsNotWritten) {
    const std::string line = "key a\n";
    std::string recording;
    while (recording.size() < kStateBytes) recording += line;
    // Refusal is an empty string, not an exception, so a caller has to test for it.
    EXPECT_EQ(write_state({recording, 1, 0, 0, {}}, "1.0.0"), "");
    recording.resize(kStateBytes - 200);
    EXPECT_LE(write_state({recording, 1, 0, 0, {}}, "1.0.0").size(), kStateBytes);
    std::string over = write_state({recording, 1, 0, 0, {}}, "1.0.0");
    // At least kStateBytes - 200 + 300 bytes result, 100 over the limit, and the checksummed text
    // has changed too. An empty string here would make insert throw out_of_range.
    over.insert(100, std::string(300, '#'));
    EXPECT_THROW(read_state(over, "1.0.0"), StateRefused);
}

}  // namespace
}  // namespace zk
