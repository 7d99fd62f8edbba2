// The core's save states: written and read back, in the runner's script format.
#include <gtest/gtest.h>

#include <sstream>

#include "app/runner.h"
#include "host/common/keys.h"
#include "host/libretro/core_state.h"

namespace zk {
namespace {

// The third value depends on the kind: the distance for motion, the button number for a button,
// and 0 for a key.
CoreInput key(const char* name) { return {CoreInput::Kind::key, key_code_for_name(name), 0, false}; }
CoreInput motion(int dx) { return {CoreInput::Kind::motion, {}, dx, false}; }
CoreInput button(int b, bool down) { return {CoreInput::Kind::button, {}, b, down}; }

// In the last case the two inputs lie 432001 frames apart, one more than two hours at 216000
// frames an hour, so the gap cannot fit in two run lines.
TEST(CoreState, WritesAndReadsBackTheSameSession) {
    const struct {
        const char* what;
        CoreState state;
    } cases[] = {
        {"nothing yet", {{12, 0, 0, 0}, 0, {}}},
        {"input at the first frame", {{0, 0, 0, 0}, 1, {{0, {key("Space")}}}}},
        {"keys that are not words",
         {{23, 59, 59, 99}, 10, {{3, {key("#"), key("scan:59"), key("chr:0"), key("Enter")}}}}},
        {"motion both ways and every button",
         {{9, 5, 1, 2},
          500,
          {{1, {motion(-7), button(0, true)}},
           {2, {motion(12), button(2, true), button(1, true)}},
           {499, {button(0, false), button(1, false), button(2, false)}}}}},
        {"more than an hour between inputs (a run line holds at most one)",
         {{1, 0, 0, 0}, 3 * 216000 + 17, {{5, {key("a")}}, {2 * 216000 + 6, {key("b")}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = write_state(c.state, "9.9.9");
        const CoreState back = read_state(text, "9.9.9");
        EXPECT_EQ(back.frames, c.state.frames);
        EXPECT_EQ(back.log, c.state.log);
        EXPECT_EQ(back.start.hours, c.state.start.hours);
        EXPECT_EQ(back.start.hundredths, c.state.start.hundredths);
        // Writing the parsed state again must reproduce the text exactly, so nothing that was
        // written may be lost or altered in reading.
        EXPECT_EQ(write_state(back, "9.9.9"), text);
        EXPECT_THROW(read_state(text, "9.9.8"), StateRefused) << "another version";
    }
}

// The runner takes a state as a script and adds up its run lines to the time the core stamps
// input with, to the same double.
TEST(CoreState, IsAScriptTheRunnerPlaysForTheStateLength) {
    // 10800 frames at 60 a second make 180 seconds. The last input comes at frame 3000, so the
    // runner must also play the 7800 frames after it to reach the full length.
    const CoreState s{{10, 0, 0, 0}, 3 * 60 * 60, {{240, {key("Space")}}, {241, {key("Space")}}, {3000, {key("Esc")}}}};
    std::ostringstream log, err;
    double game_seconds = 0;
    EXPECT_EQ(run_headless(write_state(s, "1.0.0"), "", log, err, &game_seconds), 0) << err.str();
    EXPECT_NEAR(game_seconds, 180.0, 0.02);
    EXPECT_EQ(stamp_after(0.5, 0, 60), 1.5);
    // 216060 frames are one full hour and 60 frames more: 3600 + 1 = 3601 seconds, compared
    // without tolerance.
    EXPECT_EQ(stamp_after(0.0, 0, 216000 + 60), 3601.0);
}

}  // namespace
}  // namespace zk
