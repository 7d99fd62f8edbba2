// A click of no length (a tap, `xdotool click`, a gamepad button: its press and release handed
// over together) is a click every game sees, in a script as in a window, and a session recorded
// with such clicks replays to the same end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/recorder.h"
#include "app/runner.h"
#include "app/startup.h"
#include "games/games.h"
#include "games/play_field.h"
#include "host/common/input_queue.h"
#include "support/play_rig.h"

namespace zk {
namespace {

using namespace zk::testing;

// What a pass of play left: score, ball, passes, the drop's and the rise's ends, donuts hit.
using Outcome = std::tuple<int, int, int, int, int, int>;

// One step of the game (game 2 plays until its key), from the same start, with the script's input.
Outcome play(int game, const std::string& input) {
    const std::string end = game == 2 ? "run 0.3\nkey x\nrun 10\n" : "run 10\n";
    ScriptedPlayRig r(game, false, input + end);
    PlayState& p = r.play;
    if (game == 1) {
        p.funnel_x = 130, p.ball_x = 140, p.donut_x = 214, p.donut_dir = 1;  // the ball is over the funnel
        force_speeds(r.m, {0});
        game1_step(r.c);
    } else if (game == 2) {
        game2_run(r.c);
    } else {
        set_up_play_field(r.c);
        r.m.screen.clear_screen();
        p.lower_donut_x = 65, p.upper_donut_x = 234, p.funnel_x = 134;  // the ball goes through the lower one
        force_speeds(r.m, {7, 0});
        game3_step(r.c);
    }
    return {p.score, p.ball_x, p.pass_count, p.drop_end_y, p.rise_end_y, p.donuts_hit};
}

TEST(QuickClick, CountsInEveryGameAsAClickHeldForAPass) {
    for (int game : {1, 2, 3}) {
        SCOPED_TRACE("game " + std::to_string(game));
        const Outcome none = play(game, "");
        const Outcome tapped = play(game, "press left\nrelease left\n");
        // Held until the game has acted on it (game 2's throw, game 1's catch, game 3's launch).
        const Outcome held = play(game, game == 2 ? "press left\nrun 0.1\nrelease left\n" : "press left\n");
        EXPECT_NE(tapped, none);
        EXPECT_EQ(tapped, held);
        // Any button, as the games read any of them (game 2 throws with the left one only).
        if (game != 2) { EXPECT_EQ(play(game, "press right\nrelease right\n"), held); }
    }
}

// A window's input: the opening keys, then in play a tap (press and release in the same pump's
// events) every 0.4 s of game time, through the queue every host uses.
class TappingHost final : public Host {
public:
    explicit TappingHost(bool taps) : taps_(taps) {}
    double monotonic_seconds() override { return 7000 + t_; }
    TimeOfDay time_of_day() override { return {10, 0, 0, 0}; }
    void sleep_until(double) override {}
    bool real_time() const override { return true; }
    void game_time(double t) override { t_ = t; }
    void present(const Screen&) override {}
    void speaker(const ToneSchedule& tone) override { tones += tone_log_line(tone); }
    void playing(bool on) override { playing_ = on; }
    void pump(InputSink& sink, PumpReason why) override {
        if (t_ > 30) throw QuitRequested();
        if (next_ < opening_.size() && !sink.keys_waiting() && t_ - typed_at_ >= 0.5) {  // some screens animate
            queue_.key(opening_[next_++]);
            typed_at_ = t_;
        }
        if (playing_ && t_ - played_at_ >= 0.05) {
            played_at_ = t_;
            queue_.motion(++steps_ % 40 < 20 ? 6 : -6);
            if (taps_ && steps_ % 8 == 0) queue_.button(0, true), queue_.button(0, false);
        }
        queue_.deliver(sink, why);
    }
    std::string tones;

private:
    bool taps_;
    double t_ = 0, typed_at_ = 0, played_at_ = 0;
    bool playing_ = false;
    int steps_ = 0;
    std::vector<std::string> opening_{" ", " ", "A", "d", "a", "\r", "y", "\r", "1", "\r", " ", " "};
    std::size_t next_ = 0;
    InputQueue queue_;
};

TEST(QuickClick, ARecordingWithTapsReplaysToTheSameEnd) {
    std::string tapped_tones;
    for (bool taps : {false, true}) {
        TappingHost player(taps);
        std::string script;
        {
            SessionRecorder recorder(
                player, [&](const char* d, std::size_t n) { return script.append(d, n), std::string(); }, "memory",
                nullptr);
            std::ostringstream err;
            EXPECT_EQ(run_program(recorder, err), 0) << err.str();
        }
        std::ostringstream log, err;
        EXPECT_EQ(run_headless(script, "", log, err, nullptr, true), 0) << err.str();
        EXPECT_NE(log.str().find("check same\n"), std::string::npos) << log.str().substr(log.str().size() - 300);
        EXPECT_EQ(script.find("press left") != std::string::npos, taps);
        if (taps) { EXPECT_NE(player.tones, tapped_tones) << "the taps dropped balls, which sound"; }
        tapped_tones = player.tones;
    }
}

}  // namespace
}  // namespace zk
