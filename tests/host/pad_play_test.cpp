// A gamepad alone plays the whole program through the kit, over the fake platform: the title, the
// control panel (an empty name, the sound question, the game's number from the d-pad), the three
// games, their ends and points screens, PLAY MORE, and the closing notice.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "boundary/forwarding_host.h"
#include "host/common/frontend.h"
#include "support/fake_platform.h"
#include "support/screen_probe.h"

namespace zk {
namespace {

using testing::FakePlatform;

// What a pad player does next: at the program's next wait for a key, some seconds after the step
// before, or some seconds into a game.
struct Step {
    enum class When { waiting, after, in_play } when;
    double seconds;
    std::vector<PlatformEvent> events;
};

std::vector<PlatformEvent> press(PadButton b) { return {PadButtonChange{0, b, true}, PadButtonChange{0, b, false}}; }

// One play-through: Start through the title, the introduction and the name (left empty), X for
// sound, the d-pad's digit and Start for the game; in the game the d-pad steers and A throws;
// Back ends it, or the minute runs out; then the end, the points, and X to play more or Start to
// say goodbye (and Start again on the closing notice).
std::vector<Step> play_through(PadButton digit, bool wait_for_the_clock, bool last) {
    using W = Step::When;
    std::vector<Step> s = {
        {W::waiting, 0, press(PadButton::start)},  // the title
        {W::waiting, 0, press(PadButton::start)},  // the introduction
        {W::waiting, 0, press(PadButton::start)},  // the name, empty
        {W::waiting, 0, press(PadButton::x)},      // sound: Y
        {W::waiting, 0, press(PadButton::start)},
        {W::waiting, 0, press(digit)},  // the game's number
        {W::waiting, 0, press(PadButton::start)},
        {W::after, 2, press(PadButton::start)},    // the instructions and the bouncing ball
        {W::waiting, 0, press(PadButton::start)},  // the points before the game
        {W::in_play, 0.5, {PadButtonChange{0, PadButton::dpad_right, true}}},
        {W::in_play, 1.5, {PadButtonChange{0, PadButton::dpad_right, false}}},
        {W::in_play, 1.7, press(PadButton::a)},
    };
    if (!wait_for_the_clock) s.push_back({W::in_play, 4, press(PadButton::back)});
    s.push_back({W::waiting, 0, press(PadButton::start)});  // the end screen
    s.push_back({W::waiting, 0, press(PadButton::start)});  // the points after the game
    s.push_back({W::waiting, 0, press(last ? PadButton::start : PadButton::x)});
    if (last) s.push_back({W::waiting, 0, press(PadButton::start)});  // the closing notice
    return s;
}

// The kit as the program's host, with the player's steps fed in at the platform's waits, and what
// the screens said along the way.
class PadPlayer final : public ForwardingHost {
public:
    PadPlayer(Frontend& kit, FakePlatform& platform, std::vector<Step> steps)
        : ForwardingHost(kit),
          platform_(platform),
          steps_(std::move(steps)) {
        platform.on_wait = [this](FakePlatform& p) { on_wait(p); };
    }

    void pump(InputSink& sink, PumpReason why) override {
        waiting_ = why == PumpReason::waiting_for_key;
        ++pumps_;
        ForwardingHost::pump(sink, why);
    }
    void present(const Screen& screen) override {
        screen_ = &screen;
        ForwardingHost::present(screen);
    }
    void playing(bool on) override {
        if (on) ++games_, play_began_ = platform_.t;
        in_play_ = on;
        ForwardingHost::playing(on);
    }

    std::size_t steps_left() const { return steps_.size() - next_; }
    int games() const { return games_; }
    // Row 11 of each points screen the program waited on: "GAME  n".
    const std::vector<std::string>& points_screens() const { return points_screens_; }

private:
    void on_wait(FakePlatform& p) {
        // A program still asking when the player is done (or far too late) is closed, as a
        // window is: the test then fails on what was seen, instead of waiting for ever.
        if ((next_ >= steps_.size() && p.t > stepped_at_ + 10) || p.t > kGiveUpAt) {
            if (!closed_) p.send(Quit{});
            closed_ = true;
            return;
        }
        if (next_ >= steps_.size()) return;
        const Step& s = steps_[next_];
        bool due = false;
        switch (s.when) {
            case Step::When::waiting: due = waiting_ && pumps_ > pumps_at_step_; break;
            case Step::When::after: due = p.t >= stepped_at_ + s.seconds; break;
            case Step::When::in_play: due = in_play_ && p.t >= play_began_ + s.seconds; break;
        }
        if (!due) return;
        if (s.when == Step::When::waiting && screen_ && screen_->graphics()) {
            const std::string row = testing::row_text(testing::pixels_of(*screen_), 11, 17, 23);
            if (row.rfind("GAME", 0) == 0) points_screens_.push_back(row);
        }
        for (const PlatformEvent& e : s.events) p.send(e);
        stepped_at_ = p.t;
        pumps_at_step_ = pumps_;
        ++next_;
    }

    FakePlatform& platform_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    const Screen* screen_ = nullptr;
    static constexpr double kGiveUpAt = 100 + 600;  // the platform's clock starts at 100
    bool waiting_ = false, in_play_ = false, closed_ = false;
    long pumps_ = 0, pumps_at_step_ = -1;
    double stepped_at_ = 0, play_began_ = 0;
    int games_ = 0;
    std::vector<std::string> points_screens_;
};

TEST(PadPlay, AGamepadAlonePlaysGames123AndPlaysAgain) {
    std::vector<Step> steps;
    const struct {
        PadButton digit;
        bool wait_for_the_clock;
    } rounds[] = {{PadButton::dpad_left, false}, {PadButton::dpad_up, false}, {PadButton::dpad_right, true}};
    for (const auto& r : rounds) {
        auto s = play_through(r.digit, r.wait_for_the_clock, &r == &rounds[2]);
        steps.insert(steps.end(), s.begin(), s.end());
    }
    FakePlatform platform;
    platform.audio_rate = 0;
    platform.send(Resized{960, 720});
    platform.send(PadAdded{0});
    FrontendOptions o;
    o.notices = [](const std::string&) {};
    Frontend kit(platform, o);
    PadPlayer player(kit, platform, steps);
    std::ostringstream err;
    EXPECT_EQ(run_program(player, err), 0) << err.str();
    EXPECT_EQ(player.steps_left(), 0u) << "the program ended before the player was done";
    EXPECT_EQ(player.games(), 3);
    const std::vector<std::string> want = {"GAME  1", "GAME  1", "GAME  2", "GAME  2", "GAME  3", "GAME  3"};
    EXPECT_EQ(player.points_screens(), want);
}

}  // namespace
}  // namespace zk
