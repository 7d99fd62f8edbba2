#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input/errors.h"
#include "machine/machine.h"
#include "support/game_time_host.h"

namespace zk {
namespace {

constexpr double kTick = 22 * 1.5 * 2048.0 / 1193180.0;  // one clock tick of tone: 33 timer periods

TEST(Speaker, QueueRulesInGameTime) {
    testing::GameTimeHost host;
    Machine m(host);
    const double t0 = m.pacer.now();
    m.tone(400, 1);
    EXPECT_DOUBLE_EQ(m.pacer.now(), t0);  // a single tone does not hold the program
    m.tone(500, 1);
    EXPECT_NEAR(m.pacer.now() - t0, kTick - 0.0034, 1e-9);  // returns when the first nearly ended
    ASSERT_EQ(host.tones().size(), 2u);
    EXPECT_NEAR(host.tones()[1].start - t0, kTick, 1e-9);
    EXPECT_NEAR(host.tones()[1].length, kTick, 1e-9);
    EXPECT_NEAR(host.tones()[0].frequency, 1193180.0 / (1193180 / 400), 1e-9);
    m.tone(600, 0.5);  // waits for the second to nearly end, and starts right after it
    EXPECT_NEAR(m.pacer.now() - t0, 2 * kTick - 0.0034, 1e-9);
    EXPECT_NEAR(host.tones()[2].start - t0, 2 * kTick, 1e-9);
    EXPECT_NEAR(host.tones()[2].length, 16 * 2048.0 / 1193180.0, 1e-9);  // 11 units: 16 periods
}

TEST(Speaker, ShortAndSilentTones) {
    testing::GameTimeHost host;
    Machine m(host);
    m.tone(440, 0.01);  // 0.22 units rounds to none: nothing sounds, nothing waits
    m.tone(441, 0.01);
    EXPECT_DOUBLE_EQ(m.pacer.now(), 0.0);
    ASSERT_EQ(host.tones().size(), 2u);
    EXPECT_EQ(host.tones()[0].length, 0.0);
    m.tone(30000, 0.1);
    EXPECT_NEAR(host.tones().back().frequency, 1193180.0 / 39, 1e-9);
    EXPECT_NEAR(host.tones().back().length, 3 * 2048.0 / 1193180.0, 1e-12);  // 0.1 tick: 2 units
    m.tone(300, 0.08);
    EXPECT_NEAR(host.tones().back().length, 3 * 2048.0 / 1193180.0, 1e-12);
}

TEST(Speaker, LimitsAreIllegalCalls) {
    testing::GameTimeHost host;
    Machine m(host);
    const struct {
        int f;
        double d;
    } bad[] = {{36, 1}, {32768, 1}, {0, 1}, {400, -0.1}, {400, 65536}, {400, NAN}};
    for (const auto& c : bad) EXPECT_THROW(m.tone(c.f, c.d), IllegalFunctionCall) << c.f << " " << c.d;
    EXPECT_NO_THROW(m.tone(37, 1));
    EXPECT_NO_THROW(m.tone(32767, 65535.9));
}

TEST(Clock, TimeOfDayFormulaAndTicks) {
    EXPECT_EQ(seconds_since_midnight(23, 59, 59, 99), 86399.9921875f);
    EXPECT_EQ(seconds_since_midnight(12, 0, 0, 50), 43200.5f);

    testing::GameTimeHost host;
    host.set_time_of_day({10, 0, 0, 0});
    Machine m(host);
    const float a = m.clock_seconds();
    EXPECT_NEAR(a, 36000.0f, 0.06f);  // read in whole timer ticks
    m.busy_wait(20000);               // 10 ms: less than a tick
    EXPECT_EQ(m.clock_seconds(), a);
    m.busy_wait(200000);  // 100 ms
    EXPECT_GT(m.clock_seconds(), a);
}

TEST(Clock, BudgetClockRunsOnAcrossMidnight) {
    testing::GameTimeHost host;
    host.set_time_of_day({23, 59, 50, 0});
    Machine m(host);
    const double start = m.play_clock();
    m.pacer.idle_until(20.0);
    EXPECT_LT(m.clock_seconds(), 15.0f);  // the time of day has wrapped
    EXPECT_NEAR(m.play_clock() - start, 20.0, 0.06);
}

TEST(Machine, WaitsTakeQueuedKeysAndLetTimePass) {
    testing::GameTimeHost host;
    host.set_time_limit(100);
    Machine m(host);
    host.queue_key("q");
    m.wait_any_key();
    EXPECT_EQ(m.poll_key(), "");
    host.queue_text("Ann");
    host.queue_key("\r");
    EXPECT_EQ(m.read_line(), "Ann");
    // With nothing typed a wait passes game time a frame at a time until the guard ends it.
    EXPECT_THROW(m.wait_any_key(), QuitRequested);
    EXPECT_GT(m.pacer.now(), 100.0);
}

TEST(Machine, ScreenCostsPaceGameTime) {
    testing::GameTimeHost host;
    Machine m(host);
    SpriteImage donut = SpriteImage::for_size(105, 89);
    m.screen.capture_sprite(108, 56, 212, 144, donut);
    const double t0 = m.pacer.now();
    m.screen.put_sprite(5, 35, donut, put_copy);
    EXPECT_NEAR(m.pacer.now() - t0, 105 * 89 * 1e-6 + 50e-6, 1e-9);
    const double t1 = m.pacer.now();
    m.busy_wait(5000);
    EXPECT_NEAR(m.pacer.now() - t1, 0.0025, 1e-12);
}

// A host with a clock the test moves: sleeping jumps to the wake-up time.
class FakeRealHost final : public Host {
public:
    double now = 100.0;
    int sleeps = 0;
    int pumps = 0;
    double monotonic_seconds() override { return now; }
    TimeOfDay time_of_day() override { return {}; }
    void sleep_until(double t) override {
        ++sleeps;
        if (t > now) now = t;
    }
    bool real_time() const override { return true; }
    void pump(InputSink&, PumpReason) override { ++pumps; }
    void present(const Screen&) override {}
    void speaker(const ToneSchedule& t) override { tones.push_back(t); }
    std::vector<ToneSchedule> tones;
};

TEST(Pacer, KeepsGameAndRealTimeTogetherAndDropsLag) {
    FakeRealHost host;
    Machine m(host);
    for (int i = 0; i < 1000; ++i) m.pacer.advance(0.001);
    EXPECT_NEAR(host.now - 100.0, 1.0, 2.0 / 60);
    EXPECT_NEAR(host.sleeps, 60, 2);  // one sleep a frame, never a spin

    host.now += 2.0;  // a stall of two seconds
    const double stalled_at = host.now;
    for (int i = 0; i < 1000; ++i) m.pacer.advance(0.001);
    // Only the last 50 ms of the lag are caught up.
    EXPECT_NEAR(host.now - stalled_at, 1.0 - 0.05, 3.0 / 60);
}

// Every input request meets real time: ahead of it, the pacer sleeps until real time has caught up
// and takes the input; a request only just ahead (under half a millisecond) takes the input at once.
TEST(Pacer, MeetsRealTimeAtEveryRequest) {
    FakeRealHost host;
    Machine m(host);
    (void)m.poll_key();  // starts the clock
    const double origin = host.now - m.pacer.now();
    m.busy_wait(8000);  // 4 ms of work
    const int sleeps = host.sleeps, pumps = host.pumps;
    (void)m.poll_key();
    EXPECT_EQ(host.sleeps, sleeps + 1);
    EXPECT_EQ(host.pumps, pumps + 1);
    EXPECT_DOUBLE_EQ(host.now, origin + m.pacer.now());
    MouseRegisters r;
    r.m1 = 11;
    m.mouse_driver_call(r);  // 30 us later: no sleep is worth it
    EXPECT_EQ(host.sleeps, sleeps + 1);
    EXPECT_EQ(host.pumps, pumps + 2);
}

// The speaker is told each tone's start on the host's clock, from the same mapping that real time
// is kept to, and a tone behind another starts on the host exactly where that one ends.
TEST(Pacer, MapsToneStartsToTheHostClock) {
    FakeRealHost host;
    Machine m(host);
    (void)m.poll_key();
    const double origin = host.now - m.pacer.now();
    m.tone(400, 1);
    m.tone(500, 1);
    ASSERT_EQ(host.tones.size(), 2u);
    EXPECT_DOUBLE_EQ(host.tones[0].host_start, origin + host.tones[0].start);
    EXPECT_NEAR(host.tones[1].host_start, host.tones[0].host_start + host.tones[0].length, 1e-9);
    // The second call waited in real time until the first had nearly ended.
    EXPECT_NEAR(host.now, host.tones[0].host_start + host.tones[0].length - Speaker::kLeadSeconds, 1e-9);
    // After a stall the mapping drops the lag at once: a tone queued then is not in the past.
    host.now += 5.0;
    m.tone(600, 1);
    EXPECT_GE(host.tones.back().host_start, host.now - Pacer::kMaxLag - 1e-9);
}

// The play clock of a real host is its monotonic clock in whole timer ticks: a stall counts.
TEST(Clock, PlayClockOfARealHostIsWallTime) {
    FakeRealHost host;
    Machine m(host);
    const double a = m.play_clock();
    host.now += 20.0;
    EXPECT_NEAR(m.play_clock() - a, 20.0, 1.0 / kTicksPerSecond);
    const double ticks = m.play_clock() * kTicksPerSecond;
    EXPECT_NEAR(ticks, std::round(ticks), 1e-6);
}

}  // namespace
}  // namespace zk
