// The kit's rules for the platforms that differ from a window: a frontend that keeps the host
// keys, the pointer and the notices; no real time; an exact sound stream; a replay that hands the
// game over to the devices at its end (a save state loaded). Against the fake platform.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/frontend.h"
#include "screen/screen.h"
#include "support/fake_platform.h"

namespace zk {
namespace {

using testing::FakePlatform;

// A sink that records what the kit hands over. Its answers are constant: no keys ever wait and
// each button counts as already seen, whatever has arrived, so no result here depends on how fast
// a game takes its input.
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
    bool mouse_button_seen(int) const override { return true; }
    std::uint64_t mouse_motion_taken() const override { return 0; }
    std::vector<std::string> keys, buttons;
    // A sum of the deltas, so opposite motions would cancel out; each check that reads it follows
    // a single motion.
    long long motion = 0;
};

// The player has to be given a Files, but the one script played here has no snap or dump line, so
// both do nothing.
struct NoFiles final : ScriptPlayer::Files {
    void snap(const ScriptCommand&, const Screen*) override {}
    void dump(const ScriptCommand&, const Screen*) override {}
};

// Both rows get the same events, and only frontend_keeps differs, so a difference in the results
// comes from that flag. Platform, kit and game are new for each row, which keeps the first row's
// fullscreen, capture and frames out of the second.
TEST(KitFrontends, WhatTheDevicesFrontendKeepsTheKitLeavesAlone) {
    const struct {
        bool keeps;
        bool fullscreen_after_f11, captured_in_play, motion_reaches_game_uncaptured, notice_over_picture;
        // One press takes the volume from 100 to 90; the kept row stays at 100.
        int volume_after_ctrl_f11;
    } cases[] = {
        {false, true, true, false, true, 90},    // a window
        {true, false, false, true, false, 100},  // a libretro frontend
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keeps ? "kept by the frontend" : "a window");
        FakePlatform platform;
        platform.frontend_keeps = c.keeps;
        platform.send(Resized{640, 400});
        std::ostringstream said;
        FrontendOptions o;
        o.notices = [&](const std::string& line) { said << line << '\n'; };
        Frontend kit(platform, o);
        Game game;
        Screen screen;
        kit.present(screen);
        // Both keys are queued before a single pump, so plain F11 and Ctrl+F11 have to be told
        // apart by the modifier alone.
        platform.send(KeyDown{KeyId::f11, 0, false});
        platform.send(KeyDown{KeyId::f11, kModCtrl, false});
        kit.pump(game, PumpReason::running);
        EXPECT_EQ(platform.full, c.fullscreen_after_f11);
        EXPECT_EQ(kit.volume().level(), c.volume_after_ctrl_f11);
        EXPECT_TRUE(game.keys.empty()) << "host keys never reach the game";
        // The notice is looked for in the newest frame, and the frame presented earlier came
        // before the keys, so the picture is presented again after the pump.
        kit.present(screen);
        ASSERT_FALSE(platform.frames.empty());
        EXPECT_EQ(platform.frames.back().notice, c.notice_over_picture);
        EXPECT_EQ(said.str().empty(), c.keeps) << "a kept key says nothing";

        // Capture is checked as soon as play begins, because the loss of focus sent next undoes it
        // in a window.
        kit.playing(true);
        EXPECT_EQ(platform.captured, c.captured_in_play);
        platform.send(Focus{false});  // a window lets the pointer go
        platform.send(PointerMotion{5, 0});
        platform.send(PointerButton{0, true});
        kit.pump(game, PumpReason::running);
        // In a window the 5 is dropped and the sum stays 0; a frontend that keeps the pointer was
        // never captured, yet its 5 arrives.
        EXPECT_EQ(game.motion != 0, c.motion_reaches_game_uncaptured);
        EXPECT_EQ(game.buttons.empty(), !c.keeps) << "a window's first click only takes the pointer back";
    }
}

TEST(KitFrontends, WithNoRealTimeTheKitWaitsUntilEachGameTimeAndNeverOnAStillScreen) {
    FakePlatform platform;
    platform.no_real_time = true;
    platform.t = 0;
    Frontend kit(platform, {});
    Game game;
    Screen screen;
    kit.present(screen);
    for (double t : {0.5, 0.75, 2.0}) {
        // Emptied each round so that the comparison sees this pump's waits only: a second wait, or
        // one with an earlier deadline, fails it.
        platform.waits.clear();
        kit.game_time(t);
        kit.pump(game, PumpReason::waiting_for_key);
        EXPECT_EQ(platform.waits, std::vector<double>{t}) << "one wait, until the game's time, at " << t;
    }
    EXPECT_EQ(kit.play_clock(2.0), 2.0) << "the play clock is the game's time";
}

TEST(KitFrontends, AnExactStreamLaysEachToneOnTheSampleOfItsTime) {
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "a device");
        FakePlatform platform;
        platform.exact_audio = exact;
        // At 48000 samples a second, 800 samples last 1/60 s, the same step the clock takes after
        // each pull, so stream and clock advance together.
        platform.audio_buffer = 800;
        Frontend kit(platform, {});
        EXPECT_EQ(kit.audio_latency() == 0, exact) << "no latency to hide";
        const double t0 = kit.monotonic_seconds();
        std::vector<float> all;
        for (int frame = 0; frame < 12; ++frame) {
            // Three blocks, 2400 samples, have been pulled by now. The tone's time lies 0.0021 s
            // further on, inside the block pulled next, so it is handed over just before that
            // block is made.
            if (frame == 3) kit.speaker({t0, t0, 0.05, 1000, 1000, 0.91, t0 + 3.0 / 60 + 0.0021});
            std::vector<float> part = platform.pull(800);
            all.insert(all.end(), part.begin(), part.end());
            platform.t += 1.0 / 60;
        }
        std::size_t first = 0;
        while (first < all.size() && std::abs(all[first]) < 1e-6) ++first;
        // 2400 + 100.8 samples round to 2501. The exact stream is first heard at index 2502, the
        // device's later than 2549, which is more than a millisecond behind.
        const std::size_t due = static_cast<std::size_t>(std::llround((3.0 / 60 + 0.0021) * 48000));
        if (exact)  // a rising edge's first sample is its midpoint, zero
            EXPECT_EQ(first, due + 1) << "on its very sample";
        else
            EXPECT_GT(first, due + 48) << "a latency after it";
    }
}

TEST(KitFrontends, AReplayThatHandsOverLeavesTheDevicesLiveAndTheGameTheirsAtItsEnd) {
    FakePlatform platform;
    platform.no_real_time = true;
    platform.t = 0;
    Frontend kit(platform, {});
    NoFiles files;
    // Begun at game time 0.25, the first run lasts until 0.75, where the press and the clock line
    // take effect; the second run ends at 1.25, and the script with it.
    ScriptPlayer player(parse_script("time 10:00:00.00\nrun 0.5\npress left\nclock 7\nrun 0.5\n"), files,
                        ScriptPlayer::AtEnd::live);
    kit.play_script(player);
    Game game;
    // The game's time is set before the pump, since it decides how far the script gets in that
    // pump.
    auto pump_at = [&](double t) {
        kit.game_time(t);
        kit.pump(game, PumpReason::running);
    };
    pump_at(0.25);                       // its first line begins at the first pump
    platform.send(PointerMotion{3, 0});  // live already: a state's replay gets none, but takes them
    pump_at(0.75);
    EXPECT_EQ(game.motion, 3);
    EXPECT_EQ(game.buttons, std::vector<std::string>{"press 0"});
    EXPECT_EQ(kit.play_clock(0.8), 7.0) << "the recording's clock while it lasts";
    EXPECT_EQ(kit.time_of_day().hours, 10);
    EXPECT_FALSE(player.handed_over());
    pump_at(1.25);  // its last line
    EXPECT_TRUE(player.handed_over());
    EXPECT_EQ(kit.play_clock(1.26), 1.26) << "the game's own clock once it has ended";
    platform.send(PointerButton{0, false});  // the device lets go what the recording held
    pump_at(1.3);
    EXPECT_EQ(game.buttons, (std::vector<std::string>{"press 0", "release 0"}));
}

}  // namespace
}  // namespace zk
