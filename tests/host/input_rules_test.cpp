// The touch screen as a touchpad and the keys a surrounding frontend keeps: each rule once, in a
// table, through the kit's frontend over the fake platform.
#include "host/common/input_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/frontend.h"
#include "screen/screen.h"
#include "support/fake_platform.h"

namespace zk {
namespace {

using testing::FakePlatform;

// What reaches the game, in order, as words: "key  ", "press 0", "release 1", "move 5".
class Game final : public InputSink {
public:
    bool key(const std::string& code) override {
        got.push_back("key " + code);
        return true;
    }
    bool keys_waiting() const override { return false; }
    // Adjacent motion is merged into one entry, so an expected list states the total travel
    // however many pumps delivered it. In the drag case, 4.6, 5.6 and 9.8 with the fractions
    // carried come out as 4, 6 and 10, which end up here as "move 20"; cutting each part on its
    // own would give 18.
    void mouse_motion(int dx) override {
        // The empty check must come first because back() needs an element. rfind with position 0
        // is a starts-with test, and substr(5) below skips "move " to reach the number, sign
        // included.
        if (!got.empty() && got.back().rfind("move ", 0) == 0)
            got.back() = "move " + std::to_string(std::stoi(got.back().substr(5)) + dx);
        else
            got.push_back("move " + std::to_string(dx));
    }
    void mouse_button(int button, bool down) override {
        got.push_back(std::string(down ? "press " : "release ") + std::to_string(button));
    }
    // Answers as if the game had already read every press, so a release held back behind its press
    // can go at the next pump and these tests need no read step.
    bool mouse_button_seen(int) const override { return true; }
    std::uint64_t mouse_motion_taken() const override { return 0; }
    std::vector<std::string> got;
};

using Phase = TouchPoint::Phase;
// One step of a case: a finger's change at a time after the start (seconds), or a pump there.
struct Step {
    Phase phase;
    int id;
    // x is the only coordinate a step varies; the loop sends the same y for every touch.
    double x, at;
};
constexpr Phase kDown = Phase::down, kMove = Phase::move, kUp = Phase::up, kCancel = Phase::cancel;

TEST(KitRules, TouchesAreATouchpadWhoseTapAnswersWhatTheScreenWaitsFor) {
    // Only play sets playing. Line entry and the other screens differ just in whether the
    // presented screen shows its cursor.
    enum class Where { play, screens, line_entry };
    const struct Case {
        const char* what;
        Where where;
        std::vector<Step> steps;
        // The exact calls in order; an empty list demands that nothing reached the game.
        std::vector<std::string> want;
    } cases[] = {
        {"a tap in play is a click", Where::play, {{kDown, 1, 10, 0}, {kUp, 1, 10, 0.05}}, {"press 0", "release 0"}},
        {"a tap outside play is Space", Where::screens, {{kDown, 1, 10, 0}, {kUp, 1, 12, 0.1}}, {"key  "}},
        {"a tap in line entry types nothing (the soft keyboard comes up)",
         Where::line_entry,
         {{kDown, 1, 10, 0}, {kUp, 1, 10, 0.05}},
         {}},
        {"two quick taps on the screens are two Spaces",
         Where::screens,
         {{kDown, 1, 10, 0}, {kUp, 1, 10, 0.05}, {kDown, 2, 10, 0.12}, {kUp, 2, 10, 0.17}},
         {"key  ", "key  "}},
        {"a drag steers, in whole units, the fractions carried, and is no tap",
         Where::play,
         {{kDown, 1, 10, 0},
          {kMove, 1, 14.6, 0.02},
          {kMove, 1, 20.2, 0.04},
          {kMove, 1, 30.0, 0.06},
          {kUp, 1, 30, 0.08}},
         {"move 20"}},
        {"travel over 8 units is no tap",
         Where::screens,
         {{kDown, 1, 10, 0}, {kMove, 1, 19, 0.05}, {kUp, 1, 19, 0.1}},
         {"move 9"}},
        {"a finger held 0.2 s is the left button until it lifts",
         Where::play,
         {{kDown, 1, 10, 0}, {kUp, 1, 10, 0.5}},
         {"press 0", "release 0"}},
        {"lifted just under 0.2 s it is still a tap",
         Where::play,
         {{kDown, 1, 10, 0}, {kUp, 1, 10, 0.19}},
         {"press 0", "release 0"}},
        {"a second finger is the right button while it stays, and does not steer",
         Where::play,
         {{kDown, 1, 10, 0}, {kDown, 2, 50, 0.05}, {kMove, 2, 80, 0.07}, {kUp, 2, 80, 0.1}, {kUp, 1, 10, 0.15}},
         {"press 1", "release 1", "press 0", "release 0"}},
        {"a cancelled touch is no tap", Where::screens, {{kDown, 1, 10, 0}, {kCancel, 1, 10, 0.05}}, {}},
        {"a finger the kit never saw come down does nothing", Where::play, {{kMove, 7, 40, 0}, {kUp, 7, 40, 0.05}}, {}},
    };
    // Each case gets its own platform and kit, so no held finger, carried fraction or waiting
    // release leaks into the next.
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.send(Resized{960, 720});
        FrontendOptions o;
        o.notices = [](const std::string&) {};
        Frontend kit(platform, o);
        Screen screen;
        screen.show_cursor = c.where == Where::line_entry;
        kit.present(screen);
        kit.playing(c.where == Where::play);
        Game game;
        // Step times are offsets from this reading, so the cases do not depend on where the fake
        // clock starts.
        const double start = platform.t;
        for (const Step& s : c.steps) {
            platform.t = start + s.at;
            // The clock moves and the kit pumps before the step's own touch is sent. In the 0.5 s
            // hold this pump finds the finger still down past 0.2 s and presses the button;
            // sending the lift first would hide the hold from it.
            kit.pump(game, PumpReason::running);  // the time passes, held fingers are looked at
            platform.send(TouchPoint{s.phase, s.id, s.x, 300, start + s.at});
        }
        // A click at one pump reaches the game as its press, and its release at the next.
        kit.pump(game, PumpReason::running);
        // Without this second pump, a tap that ends a case in play would show its press and no
        // release.
        kit.pump(game, PumpReason::running);
        EXPECT_EQ(game.got, c.want) << c.what;
    }
}

TEST(KitRules, AHeldFingerIsLetGoWhenTheFocusGoesAndIsNoTapAfter) {
    FakePlatform platform;
    Frontend kit(platform, {});
    kit.playing(true);
    Game game;
    platform.send(TouchPoint{kDown, 1, 10, 10, platform.t});
    // 0.3 s is past the 0.2 s limit, so the next pump turns the finger into a held left button.
    // The touch above was stamped before the clock moved.
    platform.t += 0.3;
    kit.pump(game, PumpReason::running);
    platform.send(Focus{false});
    // The lift follows the focus loss before any pump. The list below allows one release only: a
    // second one, or a tap's extra press and release, would fail.
    platform.send(TouchPoint{kUp, 1, 10, 10, platform.t});
    kit.pump(game, PumpReason::running);
    EXPECT_EQ(game.got, (std::vector<std::string>{"press 0", "release 0"}));
}

TEST(KitRules, AClickTakesThePointerInPlayWhileItIsFreeAndThePlatformIsToldSo) {
    FakePlatform platform;
    Frontend kit(platform, {});
    Game game;
    EXPECT_FALSE(platform.click_captures);
    platform.refuse_capture = true;  // a browser without a gesture
    kit.playing(true);
    EXPECT_FALSE(platform.click_captures);  // the kit holds the pointer as far as it knows
    platform.send(Focus{false});            // the browser took it back
    kit.pump(game, PumpReason::running);
    // The refusal alone did not change the answer; it turns true once the kit has handled the lost
    // focus while still playing.
    EXPECT_TRUE(platform.click_captures);
    platform.refuse_capture = false;
    platform.send(PointerButton{0, true});
    platform.send(PointerButton{0, false});
    kit.pump(game, PumpReason::running);
    EXPECT_FALSE(platform.click_captures);
    EXPECT_TRUE(game.got.empty());  // that click only took the pointer back
    platform.send(Focus{false});
    kit.pump(game, PumpReason::running);
    // The pointer is free again here, so the false below comes from play having ended: a click
    // captures only when both hold.
    kit.playing(false);
    EXPECT_FALSE(platform.click_captures);
}

TEST(KitRules, KeysAFrontendKeepsAreItsAndTheKitsOwnStayTheKits) {
    // The second flag decides Ctrl+F5 in the table: the frontend keeps it with {true, true}, while
    // {true, false} leaves it to the kit.
    const FrontendOwns browser{true, true}, none{};
    const unsigned ctrl = kModCtrl, alt = kModAlt, cmd = kModGui, shift = kModShift;
    const struct {
        KeyId key;
        unsigned mods;
        bool character;
        FrontendOwns owns;
        // Two separate answers, not a choice: plain F5 expects both to be true.
        bool kit, frontend;
    } cases[] = {
        {KeyId::other, 0, true, browser, true, false},                 // a letter types
        {KeyId::other, shift, true, browser, true, false},             // a capital
        {KeyId::other, ctrl, true, browser, false, true},              // Ctrl+C copies
        {KeyId::other, cmd, true, browser, false, true},               // Cmd+Q
        {KeyId::other, alt, true, browser, false, true},               // Alt+D
        {KeyId::other, ctrl | alt, true, browser, true, false},        // AltGr types
        {KeyId::other, ctrl | alt | cmd, true, browser, false, true},  //
        {KeyId::other, ctrl, true, none, true, false},                 // a window keeps no shortcuts
        {KeyId::escape, 0, false, browser, true, false},               //
        {KeyId::f5, 0, false, browser, true, true},                    // the game's and a reload
        {KeyId::f11, 0, false, browser, true, false},                  // the kit's full screen alone
        {KeyId::f8, ctrl, false, browser, true, false},                // mute
        {KeyId::f12, ctrl, false, browser, true, false},               // volume
        {KeyId::f10, ctrl, false, browser, true, false},               // the pointer
        {KeyId::f5, ctrl, false, browser, false, true},                // no screenshots in a browser
        {KeyId::f5, ctrl, false, FrontendOwns{true, false}, true, false},
        {KeyId::print_screen, 0, false, browser, false, true},  //
        {KeyId::print_screen, 0, false, none, true, false},     //
        {KeyId::enter, alt, false, browser, true, false},       // full screen
        {KeyId::kp_enter, alt, false, browser, true, false},    //
        {KeyId::left, alt, false, browser, false, true},        // back
        {KeyId::up, ctrl, false, browser, false, true},         //
        {KeyId::up, ctrl, false, none, true, false},            //
        {KeyId::f8, cmd | ctrl, false, browser, false, true},   // Cmd is the browser's
        {KeyId::unknown, 0, false, browser, false, true},       //
        {KeyId::pause, 0, false, browser, true, false},         //
    };
    // Rows carry no name, so a failure prints this index, counted from 0; plain F5 is case 9.
    // Inserting a row shifts the numbers after it.
    int n = 0;
    for (const auto& c : cases) {
        const KeyClaim got = claim_key(c.key, c.mods, c.character, c.owns);
        EXPECT_EQ(got.kit, c.kit) << "case " << n;
        EXPECT_EQ(got.frontend, c.frontend) << "case " << n;
        ++n;
    }
}

}  // namespace
}  // namespace zk
