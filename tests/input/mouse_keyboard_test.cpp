#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "input/mouse.h"

namespace zk {
namespace {

MouseRegisters call(MouseDriver& d, int fn, int m2 = 0) {
    MouseRegisters r;
    r.m1 = static_cast<std::int16_t>(fn);
    r.m2 = static_cast<std::int16_t>(m2);
    d.call(r);
    return r;
}

TEST(Mouse, MotionCounterRestartsAtEachRequest) {
    MouseDriver d;
    d.motion(5);
    d.motion(-8);
    EXPECT_EQ(call(d, 11).m3, -3);
    EXPECT_EQ(call(d, 11).m3, 0);
    d.motion(100000);
    EXPECT_EQ(call(d, 11).m3, 32767);  // saturates, never wraps to the wrong sign
}

TEST(Mouse, PressCountsPerButtonAndStateAtRequest) {
    MouseDriver d;
    for (int i = 0; i < 3; ++i) d.button(1, true), d.button(1, false);
    const MouseRegisters right = call(d, 5, 1);
    EXPECT_EQ(right.m2, 3);
    EXPECT_EQ(right.m1, 0);
    EXPECT_EQ(call(d, 5, 1).m2, 0);

    d.button(0, true);
    EXPECT_EQ(call(d, 5, 0).m1 & 1, 1);
    EXPECT_EQ(call(d, 5, 0).m1 & 1, 1);  // held: every request sees it
    d.button(0, false);
    d.button(0, true);
    d.button(0, false);  // a click between two requests
    const MouseRegisters left = call(d, 5, 0);
    EXPECT_EQ(left.m1, 0);
    EXPECT_EQ(left.m2, 1);

    d.button(2, true);
    EXPECT_EQ(call(d, 5, 0).m1, 4);
    d.button(1, true);
    EXPECT_EQ(call(d, 5, 0).m1, 6);
}

// Which read sees a press: one about that button, or one about the left button, whose state word
// the games test for any button. With no mouse there is nothing to wait for.
TEST(Mouse, AReadSeesAPress) {
    const struct Case {
        const char* what;
        int pressed, fn, asked;
        bool seen;
    } cases[] = {
        {"left, asked about left", 0, 5, 0, true},
        {"left, asked about right only (game 2's count)", 0, 5, 1, false},
        {"right, asked about right", 1, 5, 1, true},
        {"right, asked about left (games 1 and 3)", 1, 5, 0, true},
        {"middle, asked about right", 2, 5, 1, false},
        {"motion read", 0, 11, 0, false},
        {"reset", 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        MouseDriver d;
        d.button(c.pressed, true);
        EXPECT_FALSE(d.seen(c.pressed)) << c.what;
        call(d, c.fn, c.asked);
        EXPECT_EQ(d.seen(c.pressed), c.seen) << c.what;
        d.button(c.pressed, false);
        d.button(c.pressed, true);  // a new press waits for a read again
        EXPECT_FALSE(d.seen(c.pressed)) << c.what;
    }
    MouseDriver d;
    call(d, 5, 0);
    d.button(0, true);  // a read before the press saw nothing of it
    EXPECT_FALSE(d.seen(0));
    MouseDriver none;
    none.set_present(false);
    none.button(0, true);
    EXPECT_TRUE(none.seen(0));
}

TEST(Mouse, ResetWithAndWithoutDriver) {
    MouseDriver d;
    d.motion(7);
    d.button(0, true);
    d.button(0, false);
    MouseRegisters r = call(d, 0);
    EXPECT_NE(r.m1, 0);
    EXPECT_EQ(call(d, 11).m3, 0);
    EXPECT_EQ(call(d, 5, 0).m2, 0);

    MouseDriver none;
    none.set_present(false);
    r = call(none, 0);
    EXPECT_EQ(r.m1, 0);
    EXPECT_EQ(r.m2, 0);
}

TEST(Keyboard, OldestFirstAndFullBufferLosesKeys) {
    KeyBuffer k;
    EXPECT_TRUE(k.push("a"));
    EXPECT_TRUE(k.push(std::string(1, keys::kEsc)));
    EXPECT_EQ(k.pop(), "a");
    EXPECT_EQ(k.pop(), std::string(1, 27));
    EXPECT_EQ(k.pop(), "");
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(k.push("x"));
    EXPECT_FALSE(k.push("y"));
    EXPECT_EQ(k.size(), 15u);
    const std::string up = keys::extended(72);
    EXPECT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], '\0');
}

}  // namespace
}  // namespace zk
