// The host kit's rules, once, against a fake platform in game time: pointer policy, host keys,
// blink, the tone join rule, scaling geometry, the gamepad, pause (by key and on focus loss), the
// still screen's wait, the idle and lost sound.
#include "host/common/frontend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "screen/screen.h"
#include "support/fake_platform.h"

namespace zk {
namespace {

using testing::FakePlatform;

// What reaches the game.
class Game final : public InputSink {
public:
    bool key(const std::string& code) override {
        keys.push_back(code);
        return true;
    }
    bool keys_waiting() const override { return false; }
    void mouse_motion(int dx) override { motion += dx; }
    void mouse_button(int button, bool down) override {
        buttons.push_back(std::string(down ? "press " : "release ") + std::to_string(button));
    }
    bool mouse_button_seen(int) const override { return true; }  // read at once
    std::uint64_t mouse_motion_taken() const override { return 0; }
    std::vector<std::string> keys;
    long long motion = 0;
    std::vector<std::string> buttons;
};

class Kit : public ::testing::Test {
public:
    Kit() { make(); }
    Frontend& make(FrontendOptions o = {}) {
        platform.send(Resized{960, 720});
        o.notices = [this](const std::string& line) { said << line << '\n'; };
        frontend.reset();  // the last one lets the sound and the pointer go first
        frontend = std::make_unique<Frontend>(platform, o);
        return *frontend;
    }
    Frontend& kit() { return *frontend; }
    void pump() { kit().pump(game, PumpReason::running); }
    void key(KeyId k, unsigned mods = 0, bool repeat = false) { platform.send(KeyDown{k, mods, repeat}); }

    FakePlatform platform;
    std::ostringstream said;
    std::unique_ptr<Frontend> frontend;
    Game game;
};

TEST_F(Kit, PointerIsCapturedInPlayReleasedByCtrlF10OrFocusAndTheClickThatTakesItBackIsSwallowed) {
    EXPECT_FALSE(kit().pointer_captured());
    kit().playing(true);
    EXPECT_TRUE(kit().pointer_captured());
    EXPECT_TRUE(platform.captured);

    platform.send(PointerButton{0, true});  // held while the pointer is let go
    key(KeyId::f10, kModCtrl);
    pump();
    EXPECT_FALSE(platform.captured);
    EXPECT_EQ(game.buttons, (std::vector<std::string>{"press 0", "release 0"}));
    EXPECT_TRUE(game.keys.empty());  // Ctrl+F10 is the host's

    platform.send(PointerMotion{7, 0});  // the free pointer does not move the game
    pump();
    EXPECT_EQ(game.motion, 0);

    platform.send(PointerButton{0, true});
    platform.send(PointerButton{0, false});
    platform.send(PointerMotion{-4, 0});
    pump();
    EXPECT_TRUE(platform.captured);
    EXPECT_EQ(game.buttons.size(), 2u);  // the click only took the pointer back
    EXPECT_EQ(game.motion, -4);

    platform.send(Focus{false});
    pump();
    EXPECT_FALSE(kit().pointer_captured());
    EXPECT_FALSE(kit().paused());  // losing focus does not pause unless asked

    kit().playing(false);
    platform.send(PointerButton{1, true});  // off the play screens a click is a click
    pump();
    EXPECT_FALSE(kit().pointer_captured());
    EXPECT_EQ(game.buttons.back(), "press 1");
}

TEST_F(Kit, HostKeysActAndNeverReachTheGame) {
    const struct {
        KeyDown key;
        std::function<bool(Kit&)> acted;
    } cases[] = {
        {{KeyId::enter, kModAlt, false}, [](Kit& k) { return k.platform.full; }},
        {{KeyId::f11, 0, false}, [](Kit& k) { return !k.platform.full; }},  // and back
        {{KeyId::f11, 0, true}, [](Kit& k) { return !k.platform.full; }},   // held: once
        {{KeyId::f8, kModCtrl, false}, [](Kit& k) { return k.kit().volume().muted(); }},
        {{KeyId::f8, kModCtrl, false}, [](Kit& k) { return !k.kit().volume().muted(); }},
        {{KeyId::f11, kModCtrl, false}, [](Kit& k) { return k.kit().volume().level() == 90; }},
        {{KeyId::f11, kModCtrl, true}, [](Kit& k) { return k.kit().volume().level() == 80; }},
        {{KeyId::f12, kModCtrl | kModNumLock, false}, [](Kit& k) { return k.kit().volume().level() == 90; }},
        {{KeyId::f10, kModCtrl, false}, [](Kit& k) { return !k.kit().pointer_captured(); }},
        {{KeyId::print_screen, kModShift, false}, [](Kit& k) { return k.platform.files.size() == 1; }},
        {{KeyId::f5, kModCtrl, false}, [](Kit& k) { return k.platform.files.size() == 2; }},
        {{KeyId::f5, kModCtrl, true}, [](Kit& k) { return k.platform.files.size() == 2; }},  // held: one shot
    };
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    kit().present(s);
    kit().playing(true);
    int n = 0;
    for (const auto& c : cases) {
        platform.send(c.key);
        pump();
        kit().finish_screenshots();
        EXPECT_TRUE(c.acted(*this)) << "case " << n;
        ++n;
    }
    EXPECT_TRUE(game.keys.empty());
    // F5, F11 and F12 alone and Ctrl with other keys are the game's.
    key(KeyId::f5);
    key(KeyId::f12);
    key(KeyId::f10);
    key(KeyId::up, kModCtrl);
    pump();
    EXPECT_EQ(game.keys, (std::vector<std::string>{keys::extended(63), keys::extended(134), keys::extended(68),
                                                   keys::extended(72)}));
}

TEST_F(Kit, AScreenshotsLineIsToldOnTheTerminalAndOverThePicture) {
    const struct {
        bool shown;               // a picture was shown before the key
        std::string refuse_save;  // the platform cannot keep the file
        std::string said;         // the terminal's line starts so
    } cases[] = {
        {true, "", "zun-korba: screenshot saved as /shots/zun-korba-"},
        {true, "disk full", "zun-korba: cannot save a screenshot in /shots: disk full"},
        {false, "", "zun-korba: cannot save a screenshot: nothing is shown yet"},
    };
    for (const auto& c : cases) {
        make();
        said.str("");
        platform.refuse_save = c.refuse_save;
        Screen s;
        s.set_screen_mode(Screen::kGraphicsMode);
        if (c.shown) kit().present(s);
        key(KeyId::f5, kModCtrl);
        pump();
        kit().finish_screenshots();
        EXPECT_EQ(said.str().rfind(c.said, 0), 0u) << said.str();
        EXPECT_EQ(platform.files.size(), c.shown && c.refuse_save.empty() ? 1u : 0u) << c.said;
        platform.files.clear();
        kit().present(s);
        ASSERT_FALSE(platform.frames.empty());
        EXPECT_TRUE(platform.frames.back().notice) << "over the picture too: " << c.said;
    }
}

TEST(KitRules, BlinkPhasesFollowTheVgaCounter) {
    // 70.086 frames a second: the cursor turns every 8 frames, blinking cells every 16.
    const struct {
        double frames;
        bool blink_on, cursor_on;
    } cases[] = {{0.5, true, true},   {7.5, true, true},    {8.5, true, false}, {15.5, true, false},
                 {16.5, false, true}, {24.5, false, false}, {32.5, true, true}};
    for (const auto& c : cases) {
        const Phases p = blink_phases(c.frames / 70.086);
        EXPECT_EQ(p.blink_on, c.blink_on) << c.frames;
        EXPECT_EQ(p.cursor_on, c.cursor_on) << c.frames;
        const double next = next_blink_change(c.frames / 70.086);
        EXPECT_NEAR(next * 70.086, (std::floor(c.frames / 8) + 1) * 8, 1e-6) << c.frames;
    }
    // At the change it tells, the phases have changed, wherever rounding puts the quotient: a wake
    // there shows the new phase.
    for (int change = 1; change < 4000; ++change) {
        const double at = change * 8 / 70.086;
        for (const double t : {at - 0.01, at, std::nextafter(at, 0.0)}) {
            const double next = next_blink_change(t);
            EXPECT_GT(next, t);
            EXPECT_NE(blink_phases(next).cursor_on, blink_phases(t).cursor_on) << t;
        }
    }
}

TEST(KitRules, LetterboxAndSharpStepsArePureFunctionsOfSizes) {
    const struct {
        int out_w, out_h, pic_w, pic_h;
        Scaling scaling;
        Rect want;
        SharpSteps steps;
    } cases[] = {
        {960, 720, 320, 200, Scaling::sharp, {0, 0, 960, 720}, {3, 4, false}},
        {1200, 720, 320, 200, Scaling::sharp, {120, 0, 960, 720}, {3, 4, false}},
        {640, 900, 640, 400, Scaling::sharp, {0, 210, 640, 480}, {1, 2, false}},
        {1280, 960, 640, 400, Scaling::sharp, {0, 0, 1280, 960}, {2, 3, false}},
        {32000, 2000, 320, 200, Scaling::sharp, {14666, 0, 2667, 2000}, {9, 10, false}},
        {9000, 9000, 320, 200, Scaling::sharp, {2452, 2964, 4096, 3072}, {13, 16, false}},  // at most 4096 x 3072
        // Whole multiples of the height, the largest that fits with the width at 4:3 of it.
        {960, 720, 320, 200, Scaling::integer, {80, 60, 800, 600}, {3, 3, false}},
        {1000, 700, 320, 200, Scaling::integer, {100, 50, 800, 600}, {3, 3, false}},
        {1600, 1200, 320, 200, Scaling::integer, {0, 0, 1600, 1200}, {5, 6, true}},  // whole both ways
        {1920, 1080, 320, 200, Scaling::integer, {293, 40, 1333, 1000}, {5, 5, false}},
        {1920, 1080, 640, 400, Scaling::integer, {426, 140, 1067, 800}, {2, 2, false}},
        {3840, 2160, 320, 200, Scaling::integer, {586, 80, 2667, 2000}, {9, 10, false}},
        {700, 1000, 320, 200, Scaling::integer, {83, 300, 533, 400}, {2, 2, false}},  // the width decides
        {534, 800, 320, 200, Scaling::integer, {0, 200, 533, 400}, {2, 2, false}},
        {532, 800, 320, 200, Scaling::integer, {132, 300, 267, 200}, {1, 1, false}},
        {300, 150, 320, 200, Scaling::integer, {50, 0, 200, 150}, {1, 1, false}},  // too small: sharp
    };
    for (const auto& c : cases) {
        const Rect r = letterbox(c.out_w, c.out_h, c.pic_w, c.pic_h, c.scaling);
        EXPECT_EQ(r, c.want) << c.out_w << "x" << c.out_h << " got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        const SharpSteps s = sharp_steps(c.pic_w, c.pic_h, r);
        EXPECT_EQ(s.kx, c.steps.kx) << c.out_w << "x" << c.out_h;
        EXPECT_EQ(s.ky, c.steps.ky) << c.out_w << "x" << c.out_h;
        EXPECT_EQ(s.exact, c.steps.exact) << c.out_w << "x" << c.out_h;
    }
}

// The window at start, on screens of every size (the usable part: without panels and the frame),
// and again when the screen shrinks under it: inside the usable part, its shape kept.
TEST(KitRules, TheWindowOpensWithinTheUsableScreen) {
    const struct {
        const char* screen;
        int want_w, want_h;
        Rect usable, want;
    } cases[] = {
        {"1920 x 1080 with a panel", 960, 720, {0, 32, 1920, 1048}, {480, 196, 960, 720}},
        {"1024 x 768, frame taken off", 960, 720, {1, 22, 1022, 745}, {32, 34, 960, 720}},
        {"1366 x 768 laptop with a panel", 960, 720, {0, 0, 1366, 740}, {203, 10, 960, 720}},
        {"800 x 600", 960, 720, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"800 x 600 with a frame", 960, 720, {2, 24, 796, 574}, {17, 24, 765, 574}},
        {"640 x 480, a wide window asked", 1200, 600, {0, 0, 640, 480}, {0, 80, 640, 320}},
        {"320 x 200", 960, 720, {0, 0, 320, 200}, {27, 0, 266, 200}},
        {"a second screen to the right", 960, 720, {1920, 0, 800, 600}, {1920, 0, 800, 600}},
        {"a usable part of nothing", 960, 720, {0, 0, 0, 0}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const Rect r = window_on_screen(c.want_w, c.want_h, c.usable);
        EXPECT_EQ(r, c.want) << c.screen << ": got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

// The sound pulled from the kit, a device's buffer at a time, the platform's clock moving with it.
std::vector<float> pull_for(FakePlatform& p, double seconds) {
    std::vector<float> all;
    const int n = p.audio_buffer;
    for (double done = 0; done < seconds; done += static_cast<double>(n) / p.audio_rate) {
        const std::vector<float> part = p.pull(n);
        all.insert(all.end(), part.begin(), part.end());
        p.t += static_cast<double>(n) / p.audio_rate;
    }
    return all;
}

// The quietest 0.5 ms of samples [from, to), as RMS.
double quietest(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double least = 1e9;
    for (std::size_t i = from; i + 24 <= to; i += 4) {
        double sum = 0;
        for (std::size_t k = i; k < i + 24; ++k) sum += static_cast<double>(s[k]) * s[k];
        least = std::min(least, std::sqrt(sum / 24));
    }
    return least;
}

TEST_F(Kit, AToneQueuedBehindAnotherStartsOnTheSampleItEnds) {
    ASSERT_TRUE(kit().sound_active());
    const double t0 = kit().monotonic_seconds();
    // The second tone's host time is 2 ms off the first's end (the pacer's mapping moved between
    // the two calls), yet in game time it follows exactly: no gap.
    // A third, 5 ms after the second ends in game time, starts after a gap.
    ToneSchedule a{t0, t0, 0.1, 600, 600, 1.82, t0 + 0.01};
    ToneSchedule b{t0, t0 + 0.1, 0.1, 600, 600, 1.82, t0 + 0.01 + 0.1 + 0.002};
    ToneSchedule c{t0, t0 + 0.205, 0.1, 600, 600, 1.82, t0 + 0.01 + 0.205};
    kit().speaker(a);
    kit().speaker(b);
    kit().speaker(c);
    const std::vector<float> s = pull_for(platform, 0.4);
    const double start = 0.01 + kit().audio_latency();
    auto at = [&](double sec) { return static_cast<std::size_t>((start + sec) * 48000); };
    const double steady = quietest(s, at(0.02), at(0.09));
    EXPECT_GT(steady, 0.02);
    EXPECT_GT(quietest(s, at(0.095), at(0.105)), steady * 0.5) << "a gap where the tones join";
    EXPECT_LT(quietest(s, at(0.2), at(0.205)), steady * 0.1) << "no gap where there is one";
    // Nothing before the first tone's time, a latency on: it is never clipped at its start.
    EXPECT_LT(quietest(s, 0, at(-0.001)), 1e-6);
    EXPECT_GT(quietest(s, at(0.002), at(0.01)), steady * 0.5);
}

TEST_F(Kit, SoundStopsWhenIdleStartsAheadOfTheNextToneAndOutlivesALostDevice) {
    ASSERT_TRUE(platform.audio_running);
    kit().sleep_until(kit().monotonic_seconds() + 1.0);
    EXPECT_FALSE(platform.audio_running) << "nothing sounds: the stream stops";
    const double t0 = kit().monotonic_seconds();
    kit().speaker({t0, t0, 0.05, 800, 800, 0.91, t0});
    EXPECT_TRUE(platform.audio_running);
    const std::vector<float> s = pull_for(platform, 0.1);
    EXPECT_GT(quietest(s, static_cast<std::size_t>((kit().audio_latency() + 0.002) * 48000),
                       static_cast<std::size_t>((kit().audio_latency() + 0.04) * 48000)),
              0.02);

    platform.send(AudioLost{});
    pump();
    EXPECT_FALSE(kit().sound_active());
    kit().speaker({t0, t0, 0.05, 800, 800, 0.91, kit().monotonic_seconds()});  // silently, same timing
    const int opens = platform.opens;
    kit().sleep_until(kit().monotonic_seconds() + 1.0);
    EXPECT_EQ(platform.opens, opens) << "looked for again only every few seconds";
    kit().sleep_until(kit().monotonic_seconds() + 3.0);
    EXPECT_EQ(platform.opens, opens + 1);
    EXPECT_TRUE(kit().sound_active());
    EXPECT_NE(said.str().find("zun-korba: the sound device is gone; playing silently\n"), std::string::npos);
    EXPECT_NE(said.str().find("zun-korba: sound is back\n"), std::string::npos);
}

// A lost device is told once: the looks for it that find none say nothing, until it is back.
TEST_F(Kit, ALostSoundDeviceIsToldOnceHoweverLongItStaysAway) {
    said.str("");
    platform.send(AudioLost{});
    pump();
    platform.audio_rate = 0;  // not there when looked for
    const int opens = platform.opens;
    for (int second = 0; second < 10; ++second) kit().sleep_until(kit().monotonic_seconds() + 1.0);
    EXPECT_GE(platform.opens, opens + 3);
    EXPECT_EQ(said.str(), "zun-korba: the sound device is gone; playing silently\n");
    platform.audio_rate = 48000;
    for (int second = 0; second < 4; ++second) kit().sleep_until(kit().monotonic_seconds() + 1.0);
    EXPECT_TRUE(kit().sound_active());
    EXPECT_EQ(said.str(), "zun-korba: the sound device is gone; playing silently\nzun-korba: sound is back\n");
}

// In play and outside it: outside, the d-pad also types the game's number (once a press).
TEST_F(Kit, EachGamepadButtonReachesTheGameAsItsMouseButtonOrKey) {
    const struct {
        PadButton b;
        std::vector<std::string> buttons, keys, keys_outside_play;
        int motion_sign;  // the pointer's way after a moment held
    } cases[] = {
        {PadButton::a, {"press 0", "release 0"}, {}, {}, 0},
        {PadButton::b, {"press 1", "release 1"}, {}, {}, 0},
        {PadButton::start, {}, {"\r"}, {"\r"}, 0},
        {PadButton::back, {}, {"\x1b"}, {"\x1b"}, 0},
        {PadButton::x, {}, {"Y"}, {"Y"}, 0},
        {PadButton::y, {}, {"N"}, {"N"}, 0},
        {PadButton::dpad_left, {}, {}, {"1"}, -1},
        {PadButton::dpad_right, {}, {}, {"3"}, 1},
        {PadButton::dpad_up, {}, {}, {"2"}, 0},  // the game's pointer moves only across
        {PadButton::dpad_down, {}, {}, {"\b"}, 0},
    };
    platform.send(PadAdded{1});
    pump();
    for (const bool in_play : {true, false})
        for (const auto& c : cases) {
            kit().playing(in_play);
            game = Game{};
            platform.send(PadButtonChange{1, c.b, true});
            pump();
            kit().sleep_until(kit().monotonic_seconds() + 0.2);
            platform.send(PadButtonChange{1, c.b, false});
            pump();
            pump();
            const int b = static_cast<int>(c.b);
            EXPECT_EQ(game.buttons, c.buttons) << "pad button " << b << (in_play ? " in play" : "");
            EXPECT_EQ(game.keys, in_play ? c.keys : c.keys_outside_play)
                << "pad button " << b << (in_play ? " in play" : "");
            EXPECT_EQ((game.motion > 0) - (game.motion < 0), c.motion_sign)
                << "pad button " << b << (in_play ? " in play" : "");
        }
}

TEST(KitRules, GamepadStickPushAndPointerSpeed) {
    EXPECT_EQ(pad_push(0.15), 0.0);  // within the dead zone
    EXPECT_EQ(pad_push(-1.0), 1.0);
    EXPECT_NEAR(pad_push(0.6), 0.5, 1e-9);
    EXPECT_EQ(pad_pointer_speed(0, 5), 0.0);
    EXPECT_LT(pad_pointer_speed(1, 0), pad_pointer_speed(1, 0.3));   // it speeds up held
    EXPECT_EQ(pad_pointer_speed(1, 0.6), pad_pointer_speed(1, 10));  // up to a top speed
    EXPECT_NEAR(pad_pointer_speed(0.5, 10), pad_pointer_speed(1, 10) / 2, 1e-9);
}

TEST_F(Kit, TheGamepadIsTheMouseInHostTime) {
    kit().playing(true);
    platform.send(PadAdded{3});
    platform.send(PadButtonChange{3, PadButton::dpad_right, true});
    pump();
    // One second of host time, however the waits fall: the motion is the speed's integral.
    for (int i = 0; i < 7; ++i) kit().sleep_until(kit().monotonic_seconds() + 1.0 / 7);
    pump();
    double want = 0;
    for (int i = 0; i < 1000; ++i) want += pad_pointer_speed(1, (i + 0.5) / 1000) / 1000;
    EXPECT_NEAR(static_cast<double>(game.motion), want, 0.02 * want);
    EXPECT_GT(platform.waits.size(), 50u) << "the pointer moves in steps while held";

    platform.send(PadButtonChange{3, PadButton::dpad_right, false});
    platform.send(PadAxisMotion{3, PadAxis::left_x, -0.1});  // at rest within the dead zone
    pump();
    const long long at_rest = game.motion;
    kit().sleep_until(kit().monotonic_seconds() + 0.5);
    pump();
    EXPECT_EQ(game.motion, at_rest);

    platform.send(PadButtonChange{3, PadButton::a, true});
    platform.send(PadButtonChange{3, PadButton::start, true});
    platform.send(PadButtonChange{3, PadButton::x, true});
    platform.send(PadRemoved{3});  // unplugged with A held: let go
    pump();
    pump();  // a release that came with its press reaches the game once a read has seen the press
    EXPECT_EQ(game.buttons, (std::vector<std::string>{"press 0", "release 0"}));
    EXPECT_EQ(game.keys, (std::vector<std::string>{"\r", "Y"}));
}

TEST_F(Kit, PauseStopsTheClockShowsItAndAnyKeyButTheHostsResumes) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    s.fill_box(0, 0, 319, 199, 4);
    kit().present(s);
    kit().playing(true);
    const std::uint64_t version = s.version();
    const Picture game_picture = platform.frames.back().picture;
    const double before = kit().monotonic_seconds();
    const double paused_at = platform.t;
    key(KeyId::pause);
    // Paused for 30 s of the platform's time: Ctrl+F8 (the host's) keeps it paused, "a" resumes
    // and is typed neither as a key nor as text.
    bool muted = false, resumed = false;
    platform.on_wait = [&](FakePlatform& p) {
        EXPECT_TRUE(kit().paused());
        EXPECT_FALSE(p.captured);  // the pointer is free while paused
        EXPECT_NEAR(kit().monotonic_seconds(), before, 1e-9);
        if (p.t - paused_at >= 10 && !muted) {
            p.send(KeyDown{KeyId::f8, kModCtrl, false});
            muted = true;
        } else if (p.t - paused_at >= 30 && !resumed) {
            p.send(KeyDown{KeyId::other, 0, false});
            p.send(Text{"a"});
            resumed = true;
        }
    };
    pump();  // returns only once resumed
    platform.on_wait = nullptr;
    EXPECT_TRUE(resumed);
    EXPECT_FALSE(kit().paused());
    EXPECT_TRUE(kit().volume().muted());
    EXPECT_TRUE(game.keys.empty());
    EXPECT_TRUE(platform.captured);  // taken back for play
    EXPECT_NEAR(kit().monotonic_seconds(), before, 1e-9) << "paused time does not count";
    EXPECT_NEAR(platform.t - paused_at, 30, 0.5);
    // Shown paused (over the picture, not in the game's screen), then as it was.
    ASSERT_GE(platform.frames.size(), 3u);
    EXPECT_NE(platform.frames[platform.frames.size() - 2].picture.argb, game_picture.argb);
    EXPECT_EQ(platform.frames.back().picture.argb, game_picture.argb);
    EXPECT_EQ(s.version(), version);
    key(KeyId::other);
    platform.send(Text{"b"});
    pump();
    EXPECT_EQ(game.keys, std::vector<std::string>{"b"});
}

// The window's own keys as a keyboard sends them (the modifier's own press first, then the key,
// then its repeats while held) leave a paused game paused; only a key of the game's resumes, and
// it is typed neither as a key nor as text.
TEST_F(Kit, WhilePausedTheWindowsKeysKeepThePauseAndOnlyAGameKeyResumes) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    kit().present(s);
    kit().playing(true);
    struct Press {
        const char* name;
        std::vector<KeyDown> events;
    };
    const KeyDown ctrl{KeyId::unknown, kModCtrl, false}, alt{KeyId::unknown, kModAlt, false};
    const std::vector<Press> presses = {
        {"Ctrl+F12", {ctrl, {KeyId::f12, kModCtrl, false}, {KeyId::f12, kModCtrl, true}}},
        {"Ctrl+F11", {ctrl, {KeyId::f11, kModCtrl, false}, {KeyId::f11, kModCtrl, true}}},
        {"Ctrl+F8", {ctrl, {KeyId::f8, kModCtrl, false}}},
        {"Ctrl+F5", {ctrl, {KeyId::f5, kModCtrl, false}}},
        {"Ctrl+F10", {ctrl, {KeyId::f10, kModCtrl, false}}},
        {"Alt+Enter", {alt, {KeyId::enter, kModAlt, false}}},
        {"F11", {{KeyId::f11, 0, false}}},
        {"PrintScreen", {{KeyId::print_screen, 0, false}}},
        {"Shift held alone", {{KeyId::unknown, kModShift, false}, {KeyId::unknown, kModShift, true}}},
    };
    key(KeyId::pause);
    std::size_t next = 0;
    bool resumed = false;
    platform.on_wait = [&](FakePlatform& p) {
        if (resumed) return;
        ASSERT_TRUE(kit().paused()) << "resumed by " << presses[next - 1].name;
        if (next < presses.size()) {
            for (const KeyDown& k : presses[next].events) p.send(k);
            ++next;
        } else {
            p.send(KeyDown{KeyId::unknown, kModShift, false});
            p.send(KeyDown{KeyId::other, kModShift, false});
            p.send(Text{"X"});
            resumed = true;
        }
    };
    pump();  // returns only once resumed
    platform.on_wait = nullptr;
    EXPECT_TRUE(resumed);
    EXPECT_EQ(next, presses.size());
    EXPECT_FALSE(kit().paused());
    EXPECT_TRUE(game.keys.empty());
    EXPECT_FALSE(platform.full);  // Alt+Enter and F11 each did their work
    EXPECT_TRUE(kit().volume().muted());
}

// Held at a limit, a volume key says where it stands once; each step it takes is said once.
TEST_F(Kit, AVolumeKeyHeldSaysEachChangeOnce) {
    key(KeyId::unknown, kModCtrl);
    key(KeyId::f12, kModCtrl);
    for (int i = 0; i < 200; ++i) key(KeyId::f12, kModCtrl, true);
    pump();
    EXPECT_EQ(said.str(), "zun-korba: volume 100\n");
    said.str("");
    key(KeyId::f11, kModCtrl);
    for (int i = 0; i < 200; ++i) key(KeyId::f11, kModCtrl, true);
    pump();
    std::string want;
    for (int v = 90; v >= 0; v -= 10) want += "zun-korba: volume " + std::to_string(v) + "\n";
    EXPECT_EQ(said.str(), want);
    EXPECT_EQ(kit().volume().level(), 0);
}

TEST_F(Kit, HiddenNothingIsShownAndBackItIsDrawnWhole) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    kit().present(s);
    const std::size_t shown = platform.frames.size();
    platform.send(Visibility{false});
    pump();
    s.set_palette_entry(0, 20);
    kit().present(s);
    EXPECT_EQ(platform.frames.size(), shown);
    platform.send(Visibility{true});
    pump();
    kit().present(s);
    ASSERT_EQ(platform.frames.size(), shown + 1);
    EXPECT_TRUE(platform.frames.back().whole);
    EXPECT_EQ(platform.frames.back().letterbox, (Rect{0, 0, 960, 720}));
    // The same screen again: nothing to show.
    kit().present(s);
    EXPECT_EQ(platform.frames.size(), shown + 1);
}

TEST_F(Kit, TheHostsLinesShowOverThePictureForAMoment) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    kit().present(s);
    key(KeyId::f8, kModCtrl);
    pump();
    kit().present(s);  // the screen is as it was, the notice is new
    ASSERT_FALSE(platform.frames.empty());
    EXPECT_TRUE(platform.frames.back().notice);
    EXPECT_EQ(said.str(), "zun-korba: volume 100, muted\n");
    const std::size_t n = platform.frames.size();
    kit().sleep_until(kit().monotonic_seconds() + 1.0);
    kit().present(s);
    EXPECT_EQ(platform.frames.size(), n);  // nothing changed
    kit().sleep_until(kit().monotonic_seconds() + 0.6);
    kit().present(s);
    ASSERT_EQ(platform.frames.size(), n + 1);  // gone: drawn again whole, without it
    EXPECT_FALSE(platform.frames.back().notice);
    EXPECT_TRUE(platform.frames.back().whole);
}

// The host's line over a picture that goes on changing elsewhere: frame after frame its band
// shows the picture darkened once, as on the first frame, not darker each time it is drawn.
TEST(KitRules, TheHostsLineDarkensThePictureOnceHoweverOftenItIsDrawn) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    s.fill_box(0, 0, 319, 199, 15);
    PictureRenderer r;
    r.update(s, {});
    OnScreenNotice notice;
    notice.show("volume 80 %", 0);
    OutputPainter painter;
    const int w = 1000, h = 720;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0);
    Frame f;
    f.picture = &r.picture();
    f.changed = &r.changed();
    f.whole = true;
    f.out_w = w, f.out_h = h;
    f.letterbox = letterbox(w, h, 320, 200, Scaling::sharp);
    f.notice = &notice;
    f.now = 0.1;
    std::vector<Rect> written;
    painter.paint(f, out.data(), w, written);
    const Box view{f.letterbox.x, f.letterbox.y, f.letterbox.x + f.letterbox.w, f.letterbox.y + f.letterbox.h};
    const Box band = notice.box(w, h, view, f.now);
    ASSERT_LT(band.y0, band.y1);
    const std::vector<std::uint32_t> first = out;
    for (int i = 0; i < 4; ++i) {
        s.fill_box(300, 150, 310, 160, i);  // far from the band
        r.update(s, {});
        f.whole = false;
        f.now = 0.2 + 0.02 * i;
        painter.paint(f, out.data(), w, written);
    }
    for (int y = band.y0; y < band.y1; ++y)
        for (int x = band.x0; x < band.x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            ASSERT_EQ(out[i], first[i]) << "band pixel " << x << ", " << y << " after four frames";
        }
}

TEST(KitRules, ThePainterWritesOnlyWhatChanged) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    PictureRenderer r;
    r.update(s, {});
    OutputPainter painter;
    const int w = 1000, h = 720;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h, 0x12345678u);
    Frame f;
    f.picture = &r.picture();
    f.changed = &r.changed();
    f.whole = true;
    f.out_w = w, f.out_h = h;
    f.letterbox = letterbox(w, h, 320, 200, Scaling::sharp);
    std::vector<Rect> written;
    painter.paint(f, out.data(), w, written);
    EXPECT_EQ(written, std::vector<Rect>{(Rect{0, 0, w, h})});
    EXPECT_EQ(out[0], 0xFF000000u);  // the border is black
    s.fill_box(100, 50, 109, 59, 15);
    r.update(s, {});
    f.whole = false;
    painter.paint(f, out.data(), w, written);
    ASSERT_FALSE(written.empty());
    long long area = 0;
    for (const Rect& rc : written) {
        area += static_cast<long long>(rc.w) * rc.h;
        EXPECT_GE(rc.x, f.letterbox.x);
        EXPECT_LE(rc.x + rc.w, f.letterbox.x + f.letterbox.w);
    }
    EXPECT_LT(area, static_cast<long long>(w) * h / 10) << "a small box changed: a small part is written";
    // What was written matches a whole paint of the same picture.
    std::vector<std::uint32_t> fresh(out.size(), 0);
    OutputPainter other;
    f.whole = true;
    other.paint(f, fresh.data(), w, written);
    EXPECT_TRUE(fresh == out);
}

TEST_F(Kit, LosingFocusPausesWhenAskedUntilAKeyOrAPadButtonNotTheFocusComingBack) {
    FrontendOptions o;
    o.pause_on_focus_loss = true;
    make(o);
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    kit().present(s);
    const struct {
        bool in_play;
        PlatformEvent resume;
    } cases[] = {
        {true, KeyDown{KeyId::other, 0, false}},
        {false, PadButtonChange{2, PadButton::start, true}},
    };
    for (const auto& c : cases) {
        kit().playing(c.in_play);
        const double before = kit().monotonic_seconds();
        const double lost_at = platform.t;
        platform.send(Focus{false});
        bool back = false, resumed = false;
        platform.on_wait = [&](FakePlatform& p) {
            EXPECT_TRUE(kit().paused()) << "in play " << c.in_play;
            EXPECT_FALSE(p.captured);
            EXPECT_NEAR(kit().monotonic_seconds(), before, 1e-9);
            if (p.t - lost_at >= 5 && !back) {
                p.send(Focus{true});  // the focus back does not resume by itself
                back = true;
            } else if (p.t - lost_at >= 10 && !resumed) {
                p.send(c.resume);
                resumed = true;
            }
        };
        pump();  // returns only once resumed
        platform.on_wait = nullptr;
        EXPECT_TRUE(resumed);
        EXPECT_FALSE(kit().paused());
        EXPECT_NEAR(platform.t - lost_at, 10, 0.5);
        EXPECT_NEAR(kit().monotonic_seconds(), before, 1e-9) << "paused time does not count";
        EXPECT_TRUE(game.keys.empty()) << "the key that resumes is not the game's";
        // The focus took the pointer away: in play, the click that takes it back is swallowed.
        EXPECT_FALSE(platform.captured);
        platform.send(PointerButton{0, true});
        platform.send(PointerButton{0, false});
        pump();
        pump();  // a release that came with its press reaches the game once a read has seen the press
        EXPECT_EQ(platform.captured, c.in_play);
        EXPECT_EQ(game.buttons.size(), c.in_play ? 0u : 2u);
        game = Game{};
    }
}

// A kit whose stream has fallen idle and whose still screen waits for a key.
struct StillScreen {
    StillScreen() {
        platform.send(Resized{960, 720});
        FrontendOptions o;
        o.notices = [](const std::string&) {};
        frontend = std::make_unique<Frontend>(platform, o);
        screen.set_screen_mode(Screen::kGraphicsMode);
        kit().sleep_until(kit().monotonic_seconds() + 1.0);  // the stream stops
        kit().present(screen);
    }
    Frontend& kit() { return *frontend; }
    // Moves the platform's clock to `lead` seconds before the next change of the blink that
    // `changes` tells (given the phases before and after), and shows the screen there.
    void before_blink(double lead, const std::function<bool(Phases, Phases)>& changes) {
        double at = next_blink_change(platform.t + lead);
        while (!changes(blink_phases(at - 1e-6), blink_phases(at + 1e-6))) at = next_blink_change(at + 1e-6);
        kit().sleep_until(kit().monotonic_seconds() + (at - lead - platform.t));
        kit().present(screen);  // as it looks then
    }
    void text_screen() {
        screen.set_screen_mode(Screen::kTextMode);
        kit().present(screen);
    }

    FakePlatform platform;
    Screen screen;
    std::unique_ptr<Frontend> frontend;
    Game game;
};

TEST(KitStillScreen, WaitingForAKeyItSleepsUntilSomethingWouldChange) {
    const struct {
        const char* what;
        std::function<void(StillScreen&)> set_up;
        double wait;     // the one wait's length; -1: no wait at all
        bool new_frame;  // the picture is shown again after it
        PumpReason why = PumpReason::waiting_for_key;
    } cases[] = {
        {"nothing moves: a frame's worth of game time", [](StillScreen&) {}, 0.1, false},
        {"the cursor turns",
         [](StillScreen& k) {
             k.text_screen();
             k.screen.show_cursor = true;
             k.kit().present(k.screen);
             k.before_blink(0.03, [](Phases a, Phases b) { return a.cursor_on != b.cursor_on; });
         },
         0.03, true},
        {"a blinking character turns",
         [](StillScreen& k) {
             k.text_screen();
             k.screen.set_text_colour(31, 1);
             k.screen.print_text("X", Line::keep);
             k.kit().present(k.screen);
             k.before_blink(0.04, [](Phases a, Phases b) { return a.blink_on != b.blink_on; });
         },
         0.04, true},
        {"only the cursor's phase turns, and no cursor shows: the picture stays",
         [](StillScreen& k) {
             k.text_screen();
             k.before_blink(0.03, [](Phases a, Phases b) { return a.cursor_on != b.cursor_on; });
         },
         0.1, false},
        {"the host's line goes",
         [](StillScreen& k) {
             k.platform.send(KeyDown{KeyId::f8, kModCtrl, false});
             k.kit().pump(k.game, PumpReason::running);
             k.kit().present(k.screen);
             k.kit().sleep_until(k.kit().monotonic_seconds() + OnScreenNotice::kSeconds - 0.05);
         },
         0.05, true},
        {"the sound falls idle",
         [](StillScreen& k) {
             const double t = k.kit().monotonic_seconds() - 0.55;
             k.kit().speaker({t, t, 0.05, 800, 800, 0.91, t});
         },
         -2, false},  // until the stream's idle time, a latency and a millisecond on
        {"a stick held: the pointer's next step",
         [](StillScreen& k) {
             k.platform.send(PadButtonChange{0, PadButton::dpad_right, true});
             k.kit().pump(k.game, PumpReason::running);
         },
         1.0 / 60, false},
        {"a key typed: no wait", [](StillScreen& k) { k.platform.send(Text{"a"}); }, -1, false},
        {"the game is running, not waiting", [](StillScreen&) {}, -1, false, PumpReason::running},
    };
    for (const auto& c : cases) {
        StillScreen k;
        c.set_up(k);
        const std::size_t waits = k.platform.waits.size(), frames = k.platform.frames.size();
        const double t0 = k.platform.t;
        k.kit().pump(k.game, c.why);
        if (c.wait == -1) {
            EXPECT_EQ(k.platform.waits.size(), waits) << c.what;
            continue;
        }
        ASSERT_EQ(k.platform.waits.size(), waits + 1) << c.what;
        const double want = c.wait == -2 ? k.kit().audio_latency() + 0.001 : c.wait;
        EXPECT_NEAR(k.platform.waits.back() - t0, want, 1e-6) << c.what;
        EXPECT_EQ(k.platform.frames.size() > frames, c.new_frame) << c.what;
    }
}

TEST(KitStillScreen, ItsWaitEndsWithTheEventThatCameAndTheSoundStopsOnTime) {
    StillScreen k;
    // A key typed during the wait reaches the game in the same pump.
    k.platform.on_wait = [](FakePlatform& p) { p.send(Text{"q"}); };
    k.kit().pump(k.game, PumpReason::waiting_for_key);
    EXPECT_EQ(k.game.keys, std::vector<std::string>{"q"});
    k.platform.on_wait = nullptr;

    // A tone that has ended: the stream stops at the wait's end, not before.
    const double t = k.kit().monotonic_seconds() - 0.55;
    k.kit().speaker({t, t, 0.05, 800, 800, 0.91, t});
    EXPECT_TRUE(k.platform.audio_running);
    k.kit().pump(k.game, PumpReason::waiting_for_key);
    EXPECT_FALSE(k.platform.audio_running);
}

}  // namespace
}  // namespace zk
