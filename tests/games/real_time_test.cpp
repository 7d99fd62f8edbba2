// Play on a real-time host, simulated: a clock that moves only when the game sleeps or the host
// spends time of its own (a slow picture, a stall), and a mouse that moves steadily with it. The
// pace of the passes, where input reaches them and how long a minute lasts are then exact and
// independent of the machine running the test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "games/games.h"
#include "games/play_field.h"
#include "machine/machine.h"
#include "shell/program.h"
#include "shell/screens.h"
#include "support/play_rig.h"

namespace zk {
namespace {

class SimulatedRealHost final : public Host {
public:
    double now = 1000.0;      // seconds on the host's monotonic clock
    double present_cost = 0;  // host time each picture takes
    double stall_at = -1;     // host time at which the host stops for stall_seconds
    double stall_seconds = 0;
    double mickeys_per_second = 0;
    double reverse_every = 0.3;  // the hand changes direction this often
    PlayState* play = nullptr;   // watched at each pump, to see which passes moved the funnel
    struct Sight {
        int funnel_x;
        double at;
    };
    std::vector<Sight> sights;

    double monotonic_seconds() override {
        stall();
        return now;
    }
    TimeOfDay time_of_day() override { return {}; }
    void sleep_until(double t) override {
        if (t > now) now = t;
        stall();
    }
    bool real_time() const override { return true; }
    void pump(InputSink& sink, PumpReason why) override {
        stall();
        if (why == PumpReason::waiting_for_key && !sink.keys_waiting()) (void)sink.key(" ");
        if (mickeys_per_second > 0) {
            // The hand's position on its own clock; the driver is told how far it has come.
            const double t = now - hand_from_;
            const double leg = std::floor(t / reverse_every);
            const double into = t - leg * reverse_every;
            const double full = reverse_every * mickeys_per_second;
            const long pos = std::lround(
                (static_cast<long>(leg) % 2 == 0 ? into * mickeys_per_second : full - into * mickeys_per_second) -
                full / 2);
            if (pos != told_) sink.mouse_motion(static_cast<int>(pos - told_));
            told_ = pos;
        }
        if (play) sights.push_back({play->funnel_x, now});
    }
    void present(const Screen&) override {
        now += present_cost;
        stall();
    }
    void speaker(const ToneSchedule&) override {}
    void start_hand() { hand_from_ = now, told_ = std::lround(-reverse_every * mickeys_per_second / 2); }

private:
    void stall() {
        if (stall_at >= 0 && now >= stall_at) {
            now += stall_seconds;
            stall_at = -1;
        }
    }
    double hand_from_ = 0;
    long told_ = 0;
};

// The screens that capture the sprites of a game, then the play field, as the program does.
void prepare(Program& p, int game) {
    Machine& m = p.m;
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.set_palette_entry(0, 20);
    m.screen.set_palette_entry(100, 0);
    p.setup.player_name = "Sim";
    p.setup.sound_on = 0;
    p.setup.game_number = static_cast<std::int16_t>(game);
    show_title_screen(m, p.sprites);
    show_instructions_screen(m, p.sprites, p.setup);
    show_points_screen(m, p.sprites, p.scores, game, 0, p.setup.player_name);
    set_up_play_screen(p);
}

// Steady motion, one mickey a millisecond to and fro: every pass that follows new motion moves the
// funnel, as the driver reports the motion accumulated up to each request.
TEST(RealTimePlay, SteadyMotionReachesEveryPass) {
    SimulatedRealHost host;
    Machine m(host);
    Program p(m);
    prepare(p, 1);
    host.mickeys_per_second = 1000;
    host.start_hand();
    host.play = &p.play;
    PlayContext c{m, p.sprites, p.play, p.setup};
    const double t0 = host.now;
    const int passes0 = p.play.pass_count;
    while (host.now - t0 < 5.0) game1_step(c);
    const int passes = p.play.pass_count - passes0;
    // Each move is one step of the funnel; the hand turns too seldom for a move and its return to
    // fall between two pumps.
    long travelled = 0;
    for (std::size_t i = 1; i < host.sights.size(); ++i)
        travelled += std::abs(host.sights[i].funnel_x - host.sights[i - 1].funnel_x);
    const long moved = travelled / 4;
    ASSERT_GT(passes, 300);
    const double share = static_cast<double>(moved) / passes;
    std::printf("steady motion: %ld of %d passes moved the funnel (%.1f %%), %.0f pixels/s\n", moved, passes,
                100 * share, static_cast<double>(travelled) / 5.0);
    EXPECT_GE(share, 0.95) << moved << " of " << passes << " passes moved the funnel";
}

// A minute of play is a wall minute, however slowly the host shows pictures or however long it
// stops: a game ends when the budget read on the host's clock runs out, at the first read after.
struct MinuteCase {
    const char* name;
    int game;
    double present_cost, stall_after, stall_seconds;
};

class WallMinute : public ::testing::TestWithParam<MinuteCase> {};

TEST_P(WallMinute, EndsSixtyWallSecondsAfterTheStart) {
    const MinuteCase& mc = GetParam();
    SimulatedRealHost host;
    Machine m(host);
    Program p(m);
    prepare(p, mc.game);
    host.present_cost = mc.present_cost;
    const double game0 = m.pacer.now();
    const double wall0 = host.now;
    if (mc.stall_seconds > 0) host.stall_at = wall0 + mc.stall_after, host.stall_seconds = mc.stall_seconds;
    const int passes0 = p.play.pass_count;
    run_main_loop(p);
    const double wall = host.now - wall0;
    std::printf("%s: ended %.3f s of wall time after its start, %.3f s of game time\n", mc.name, wall,
                m.pacer.now() - game0);
    // The budget's last second ends when round(60 - elapsed) reaches 0, at 59.5 s; the clock
    // reads whole timer ticks, and a game notices at its next read, one step later at most: game 1
    // reads it every 100 passes, games 2 and 3 every pass.
    const double tick = 1.0 / kTicksPerSecond;
    const double played = wall - mc.stall_seconds;
    const double step = mc.game == 1 ? 100 * played / (p.play.pass_count - passes0) : 0.1;
    EXPECT_GE(wall, 59.5 - tick);
    EXPECT_LE(wall, 59.5 + tick + step);
    EXPECT_LE(p.play.time_left, 0);
    // A stall costs passes: the game does not race through the time it missed.
    const double game = m.pacer.now() - game0;
    const double slowdown = mc.present_cost > Pacer::kFrame ? Pacer::kFrame / mc.present_cost : 1.0;
    EXPECT_NEAR(game, (wall - mc.stall_seconds) * slowdown, 0.5 + Pacer::kMaxLag);
}

// The host's clock steps while a game is played: ahead by ten hours (the process was stopped), or
// back by a quarter of an hour (the clock was set back). Ahead spends what is left of the minute:
// the game ends at its next read of the clock, as a timed-out game does. Back gives no time back and
// nothing waits for the clock to return: the game still ends a minute of running time after its
// start.
TEST(RealTimePlay, ClockStepsNeitherBreakNorStretchTheMinute) {
    struct Case {
        int game;
        double step;
    };
    for (const Case k :
         {Case{1, 36014}, Case{2, 36014}, Case{3, 36014}, Case{1, 1e9}, Case{1, -900}, Case{2, -900}, Case{3, -900}}) {
        SCOPED_TRACE(::testing::Message() << "game " << k.game << ", a step of " << k.step << " s");
        SimulatedRealHost host;
        Machine m(host);
        Program p(m);
        prepare(p, k.game);
        const double wall0 = host.now;
        host.stall_at = wall0 + 10, host.stall_seconds = k.step;
        ASSERT_NO_THROW(run_main_loop(p));  // no illegal function call
        EXPECT_LE(p.play.time_left, 0);
        const double running = host.now - wall0 - k.step;  // the time the host actually ran
        if (k.step > 0) {
            EXPECT_LT(running, 10.5) << "the game ended at its first read after the step";
        } else {
            EXPECT_GE(running, 59.5 - 1 / kTicksPerSecond);
            EXPECT_LE(running, 61.0) << "the step back was waited out or given back";
        }
    }
}

// The pacer meets a clock set back as it meets one that runs on: it sleeps no longer than the game
// time it is ahead by, instead of waiting for the clock to come back.
TEST(RealTimePlay, APacerDoesNotWaitForAClockSetBack) {
    SimulatedRealHost host;
    Machine m(host);
    MouseRegisters r;
    auto play_for = [&](double seconds) {
        const double until = m.pacer.now() + seconds;
        while (m.pacer.now() < until) {
            r = MouseRegisters{};
            r.m1 = 3;
            m.mouse_driver_call(r);
            m.busy_wait(2000);
        }
    };
    play_for(1.0);
    const double before = host.now;
    host.now -= 3600;
    play_for(1.0);
    EXPECT_NEAR(host.now - (before - 3600), 1.0, 0.1);
    // And one that jumps ahead: the lag is dropped, not raced through.
    host.now += 3600;
    const double game0 = m.pacer.now(), wall0 = host.now;
    play_for(1.0);
    EXPECT_NEAR(host.now - wall0, m.pacer.now() - game0, Pacer::kMaxLag + 0.02);
}

// The headless host takes script lines at the same requests: `run S` lasts S seconds of game time
// to the request, not to the next frame, and motion given before a request reaches it. Twenty
// lines of `mouse -1` and `run 0.004` are 80 ms of play: the passes in them (about 10 ms each)
// each see motion and move the funnel; the passes after them do not.
TEST(ScriptedPlay, RunsLastToThePassAndMotionReachesEachPass) {
    std::string script = "run 0.5\n";  // past the set-up of the play field
    for (int i = 0; i < 20; ++i) script += "mouse -1\nrun 0.004\n";
    testing::ScriptedPlayRig r(1, false, script + "run 1000\n");
    set_up_play_field(r.c);
    ASSERT_LT(r.m.pacer.now(), 0.5);
    const int x0 = r.play.funnel_x;
    const int passes0 = r.play.pass_count;
    const double t1 = r.m.pacer.now();
    game1_step(r.c);  // 100 passes: well past the motion
    const int moves = (x0 - r.play.funnel_x) / 4;
    const double pass = (r.m.pacer.now() - t1) / (r.play.pass_count - passes0);
    std::printf("20 runs of 4 ms with motion: %d moves, passes of %.1f ms\n", moves, pass * 1000);
    EXPECT_GE(moves, static_cast<int>(0.08 / pass) - 1) << "a pass lasts " << pass * 1000 << " ms";
    EXPECT_LE(moves, static_cast<int>(0.08 / pass) + 2) << "a pass lasts " << pass * 1000 << " ms";
}

INSTANTIATE_TEST_SUITE_P(SlowAndStalledHosts, WallMinute,
                         ::testing::Values(MinuteCase{"game1_slow_pictures", 1, 0.025, 0, 0},
                                           MinuteCase{"game2_slow_pictures", 2, 0.025, 0, 0},
                                           MinuteCase{"game3_slow_pictures", 3, 0.025, 0, 0},
                                           MinuteCase{"game1_stalled", 1, 0, 10, 20},
                                           MinuteCase{"game2_stalled", 2, 0, 10, 20},
                                           MinuteCase{"game3_stalled", 3, 0, 10, 20}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace zk
