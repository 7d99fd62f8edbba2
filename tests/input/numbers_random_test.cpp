/*
 * Checks rounding, sign, floor, text parsing and a random generator against fixed expected values.
 * The conversions are tested value by value, while a Random object carries state from draw to
 * draw, so its results depend on the calls before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "input/errors.h"
#include "input/numbers.h"
#include "input/random.h"

namespace zk {
namespace {

TEST(Numbers, RoundHalvesToEvenWithRangeCheck) {
    const struct {
        double x;
        int r;
    } cases[] = {{0.5, 0}, {1.5, 2},  {2.5, 2},   {-2.5, -2},       {-0.5, 0},
                 {6.5, 6}, {6.51, 7}, {-1.2, -1}, {32767.4, 32767}, {-32768.4, -32768}};
    for (const auto& c : cases) EXPECT_EQ(round_int(c.x), c.r) << c.x;
    EXPECT_THROW(round_int(32767.5), IllegalFunctionCall);  // rounds to 32768
    // The limit applies after rounding: -32768.4 passes as -32768, but this would become -32769.
    EXPECT_THROW(round_int(-32768.6), IllegalFunctionCall);
    EXPECT_THROW(round_int(NAN), IllegalFunctionCall);
}

TEST(Numbers, SignAndFloor) {
    EXPECT_EQ(sign(-3.5f), -1.0f);
    EXPECT_EQ(sign(0.0f), 0.0f);
    EXPECT_EQ(sign(0.1f), 1.0f);
    EXPECT_EQ(floor_real(-0.5f), -1.0f);
    EXPECT_EQ(floor_real(2.99f), 2.0f);
}

// The leading part that forms a number counts and the rest is ignored, so "1e" gives 1 and "abc"
// gives 0.
TEST(Numbers, TextToNumber) {
    const struct {
        const char* text;
        double v;
    } cases[] = {{"2", 2},       {"2.6", 2.6}, {" 2.5", 2.5}, {"3abc", 3}, {"abc", 0},  {"", 0},
                 {"-0.4", -0.4}, {"1e9", 1e9}, {"1e", 1},     {"+3", 3},   {".5", 0.5}, {"-", 0},
                 {"1.5E+1", 15}, {"2d1", 20},  {"\t3", 3},    {"1,2", 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_to_number(c.text), c.v) << c.text;
    EXPECT_TRUE(std::isinf(text_to_number("1e999")));
}

TEST(Random, KnownSequence) {
    Random r;
    EXPECT_NEAR(r.next_unit(), 0.7055475, 5e-8);
    EXPECT_NEAR(r.next_unit(), 0.5334240, 5e-8);
    EXPECT_NEAR(r.next_unit(), 0.5795186, 5e-8);

    Random s;
    s.seed(43200.5);
    // As a double, 43200.5 starts with the words 0x40E5 and 0x1810; their xor, 0x58F5, is the
    // state above its low byte.
    EXPECT_EQ(s.state(), 0x58F500u);
    EXPECT_NEAR(s.next_unit(), 0.7998011, 5e-8);

    Random z;
    z.seed(0.0);
    EXPECT_NEAR(z.next_unit(), 0.7641413, 5e-8);
}

TEST(Random, FullPeriodAndRange) {
    Random r;
    const std::uint32_t first = r.state();
    std::uint32_t steps = 0;
    bool saw_zero = false;
    // Testing after the draw lets the loop leave the starting state; coming back takes 2^24 draws.
    do {
        const float u = r.next_unit();
        ASSERT_LT(u, 1.0f);
        saw_zero |= u == 0.0f;
        ++steps;
    } while (r.state() != first);
    EXPECT_EQ(steps, 16777216u);
    EXPECT_TRUE(saw_zero);
}

}  // namespace
}  // namespace zk
