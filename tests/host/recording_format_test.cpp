// The recording's one number format: what the writer puts in words the reader reads back bit for
// bit, in the fewest digits; the runs and clock values chosen land where the replay needs them.
#include "host/common/recording_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "host/common/script.h"
#include "machine/machine.h"
#include "support/rng.h"

namespace zk {
namespace {

// Compares doubles by representation, since == takes 0.0 and -0.0 for equal and would miss a lost
// sign.
std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST(RecordingFormat, RealsRoundTripBitForBitInTheFewestDigits) {
    testing::Rng r(7);
    // Among these are both zeros, the smallest subnormal, the largest finite double and the next
    // double above 1.0.
    const double fixed[] = {0.0,  -0.0, 1.0,   0.1,   1e-300,   4.9406564584124654e-324, 1.7976931348623157e308,
                            1800, 3600, 0.004, 1e-05, 36014.01, 5000.25 + 1.0 / 3,       std::nextafter(1.0, 2.0)};
    // A failed ASSERT leaves only this lambda, so the loops below go on to the next value.
    auto check = [](double v) {
        const std::string text = format_real(v);
        double back = -1;
        ASSERT_TRUE(parse_real(text, back)) << text;
        EXPECT_EQ(bits(back), bits(v)) << text;
        // No shorter form reads back the same: one digit fewer is another number.
        char buf[64];
        // The first precision that reads back the same sets the length to beat. Seventeen digits
        // always suffice for a double, so when 1 to 16 all fail there is nothing shorter to
        // compare with.
        for (int p = 1; p < 17; ++p) {
            std::snprintf(buf, sizeof buf, "%.*g", p, v);
            double shorter = 0;
            if (parse_real(buf, shorter) && bits(shorter) == bits(v)) {
                EXPECT_LE(format_real(v).size(), std::string(buf).size()) << v;
                break;
            }
        }
    };
    for (double v : fixed) check(v);
    for (int i = 0; i < 20000; ++i) {
        // Random bits reach the whole range of exponents; infinities and NaNs turn up too and are
        // skipped, as the reader refuses them.
        std::uint64_t b = r.next();
        double v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isfinite(v)) check(v);
        check(static_cast<double>(r.next() % 100000000) * 30e-6);  // sums of request costs
    }
    EXPECT_EQ(format_real(0.004), "0.004");
    EXPECT_EQ(format_real(1800), "1800");
}

TEST(RecordingFormat, ReaderTakesDecimalsOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"12.5", true, 12.5},   {"+3", true, 3},     {"-0.25", true, -0.25}, {".5", true, 0.5}, {"1.", true, 1},
        {"1e-05", true, 1e-05}, {"2E3", true, 2000}, {"", false, 0},         {"inf", false, 0}, {"nan", false, 0},
        {"0x10", false, 0},     {"1e", false, 0},    {" 1", false, 0},       {"1 ", false, 0},  {"+-1", false, 0},
        {"--1", false, 0},      {"1e400", false, 0}, {"1.2.3", false, 0},    {"e5", false, 0},  {".", false, 0},
    };
    for (const Case& c : cases) {
        // Refused text is checked by the return value alone, so this start value matters to no
        // assertion.
        double v = -7;
        EXPECT_EQ(parse_real(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    long long w = 0;
    EXPECT_TRUE(parse_whole("+12", -100, 100, w));
    EXPECT_EQ(w, 12);
    // 101 and -101 are well formed but out of range; the others are refused for their form.
    for (const char* bad : {"12.0", "1e2", "101", "-101", "+-1", "", "0x1"})
        EXPECT_FALSE(parse_whole(bad, -100, 100, w)) << bad;
}

TEST(RecordingFormat, LinesReadBackAsWritten) {
    TimeOfDay t{23, 59, 41, 7}, back;
    // Hundredths are padded to two digits: 7 is written .07, since .7 could be taken for 70.
    EXPECT_EQ(time_line(t), "time 23:59:41.07");
    ASSERT_TRUE(parse_time_of_day(format_time_of_day(t), back));
    EXPECT_EQ(back.hours, 23);
    EXPECT_EQ(back.hundredths, 7);

    ExpectedEnd e;
    e.game_seconds = 123.45600000000002;
    e.tones = 4321;
    // With its top bit set this hash does not fit a signed 64-bit integer; the screen hash below
    // tries the small end.
    e.tone_hash = 0xfedcba9876543210ull;
    e.screen_hash = 0x1ull;
    const Script s = parse_script(expect_line(e) + "\n" + run_line(0.0125) + "\n" + clock_line(36014.01) + "\n" +
                                  mouse_line(-1000000000) + "\n");
    ASSERT_TRUE(s.expect.has_value());
    EXPECT_EQ(bits(s.expect->game_seconds), bits(e.game_seconds));
    EXPECT_EQ(s.expect->tones, e.tones);
    EXPECT_EQ(s.expect->tone_hash, e.tone_hash);
    EXPECT_EQ(s.expect->screen_hash, e.screen_hash);
    // Four lines give three commands, because the expect line goes into its own field.
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].seconds, 0.0125);
    EXPECT_EQ(s.commands[1].seconds, 36014.01);
    EXPECT_EQ(s.commands[2].amount, -1000000000);
}

// The runner adds runs up as doubles; each chosen run must end at its pump and not the one before.
TEST(RecordingFormat, RunsEndAtTheirPumpInFewDigits) {
    testing::Rng r(11);
    for (int i = 0; i < 20000; ++i) {
        // Starts reach about 120 s, with up to 0.6 µs added so that they fall off the 30 µs grid.
        // The last pump may coincide with the start, but the next is at least one step later.
        const double start = static_cast<double>(r.next() % 4000000) * 30e-6 + static_cast<double>(r.next() % 7) * 1e-7;
        const double after = start + static_cast<double>(r.next() % 400) * 30e-6;
        const double upto = after + static_cast<double>(1 + r.next() % 400) * 30e-6;
        // The chosen length must satisfy after < start + s <= upto in double arithmetic, and its
        // text must read back to the same bits or the replay would add another number.
        const double s = run_seconds(start, after, upto);
        ASSERT_GE(s, 0);
        EXPECT_LE(start + s, upto) << start << " " << after << " " << upto;
        EXPECT_GT(start + s, after) << start << " " << after << " " << upto;
        double back;
        ASSERT_TRUE(parse_real(format_real(s), back));
        EXPECT_EQ(bits(back), bits(s));
    }
    // A pass of about 10 ms after the last pump needs a digit or two, not seventeen.
    EXPECT_EQ(format_real(run_seconds(1.2345678901234, 1.2407, 1.2501)), "0.01");
    // Here 0.01 would end at about 1.24457, short of 1.2457. The length must lie between about
    // 0.01113 and 0.01553, so two digits such as 0.012 do.
    EXPECT_EQ(format_real(run_seconds(1.2345678901234, 1.2457, 1.2501)).size(), 5u);  // two digits
    // Zero is enough as 5 + 0 is already above 4 and not above 5.
    EXPECT_EQ(run_seconds(5, 4, 5), 0.0);  // the run ended at this pump already
}

TEST(RecordingFormat, ClockValuesStayInTheirTick) {
    for (double ticks : {0.0, 1.0, 17.0, 18.0, 1092.0, 655703.0, 123456789.0, 18206507370.0}) {
        // Plain division can round to just below the tick, and the floor would then give the tick
        // before. The value must therefore multiply back into its own tick, both directly and
        // after a trip through text.
        const double v = clock_seconds(ticks, kTicksPerSecond);
        EXPECT_EQ(std::floor(v * kTicksPerSecond), ticks) << ticks;
        double back;
        ASSERT_TRUE(parse_real(format_real(v), back));
        EXPECT_EQ(std::floor(back * kTicksPerSecond), ticks);
        // Allows at most two characters more than the same time cut to hundredths.
        EXPECT_LE(format_real(v).size(), format_real(std::floor(ticks / kTicksPerSecond * 100) / 100).size() + 2) << v;
    }
}

}  // namespace
}  // namespace zk
