// The libretro core driven by our own test frontend (dlopen), held against the headless runner.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "app/runner.h"
#include "host/common/png.h"
#include "host/common/session_hash.h"
#include "host/libretro/core_state.h"
#include "libretro/test_frontend.h"

namespace zk::test {
namespace {

constexpr int kSamplesPerFrame = 800;  // 48000 Hz at 60 frames a second

// A state of no frames: the session starts afresh at that time of day.
std::string empty_state(TimeOfDay t) { return write_state(CoreState{t, 0, {}}, ZK_VERSION); }

void start_at(TestFrontend& f, TimeOfDay t) {
    ASSERT_TRUE(f.load_game());
    ASSERT_TRUE(f.unserialize(empty_state(t)));
}

// Whether the picture after frame count n shows blinking characters and hides the line-entry
// cursor, as the runner's snapshots do (the VGA's blink counter at 70.086 Hz).
bool snapshot_phase(long n) {
    const auto v = static_cast<long long>(static_cast<double>(n) / 60.0 * 70.086);
    return ((v >> 4) & 1) == 0 && ((v >> 3) & 1) == 1;
}

std::uint64_t hash_of(const std::vector<std::uint32_t>& px) {
    Fnv1a64 h;
    h.add(px.data(), px.size() * sizeof px[0]);
    return h.value();
}

std::string temp_dir(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("zk_libretro_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A player at the test frontend: keys at chosen frames, pictures taken before them, a script of
// the same session for the headless runner with a snapshot at each.
class Player {
public:
    explicit Player(TestFrontend& f) : f_(f) {}

    void frames(int n) { f_.run(n); }
    // Runs on to a frame whose picture has the snapshots' blink phases, and keeps that picture.
    void snap(const std::string& name) {
        while (!snapshot_phase(f_.frames_run - base_)) f_.run();
        snaps_[f_.frames_run - base_] = name;
        pictures_[name] = f_.pixels;
        sizes_[name] = {f_.width, f_.height};
        // The frontend was told the size, with the picture shown at 4:3.
        EXPECT_EQ(f_.geometry.base_width, f_.width) << name;
        EXPECT_EQ(f_.geometry.base_height, f_.height) << name;
        EXPECT_FLOAT_EQ(f_.geometry.aspect_ratio, 4.0f / 3.0f) << name;
    }
    void key(unsigned keycode, std::uint32_t ch = 0) {
        f_.key(keycode, ch);
        f_.run();
    }
    void type(const std::string& text) {
        for (char c : text) {
            f_.type(std::string(1, c));
            f_.run();
        }
    }
    void start() { base_ = f_.frames_run; }

    // The core's state with a `snap` line at each snapshot's frame (where input also comes, so
    // the `run` lines add up as before).
    std::string headless_script() {
        std::istringstream in(f_.serialize().c_str());
        std::string out, line;
        long at = 0;
        while (std::getline(in, line)) {
            out += line + "\n";
            if (line.rfind("run ", 0) == 0) {
                at += std::lround(std::strtod(line.c_str() + 4, nullptr) * 60);
                if (auto it = snaps_.find(at); it != snaps_.end()) out += "snap " + it->second + ".png\n";
            }
        }
        return out;
    }
    const std::map<std::string, std::vector<std::uint32_t>>& pictures() const { return pictures_; }
    std::pair<unsigned, unsigned> size(const std::string& name) { return sizes_[name]; }

private:
    TestFrontend& f_;
    long base_ = 0;
    std::map<long, std::string> snaps_;
    std::map<std::string, std::vector<std::uint32_t>> pictures_;
    std::map<std::string, std::pair<unsigned, unsigned>> sizes_;
};

// Game 1 from the title to the end of the program, as a player at RetroArch plays it: the
// keyboard for the screens and the name, the mouse in the game.
void play_game1(Player& p, TestFrontend& f) {
    p.frames(240);
    p.snap("title");
    p.key(RETROK_SPACE, ' ');
    p.frames(120);
    p.snap("intro");
    p.key(RETROK_SPACE, ' ');
    p.frames(120);
    p.snap("panel");
    p.type("Bo");
    p.key(RETROK_RETURN);
    p.type("y");
    p.key(RETROK_RETURN);
    p.type("1");
    p.key(RETROK_RETURN);
    p.frames(120);  // the instructions and the bouncing demo
    p.key(RETROK_SPACE, ' ');
    p.frames(120);
    p.snap("points_before");
    p.key(RETROK_SPACE, ' ');
    f.mouse_dx = 3;
    p.frames(60);
    f.mouse_left = true;
    p.frames(300);
    f.mouse_left = false;
    p.frames(60);
    p.snap("play");  // motion comes every frame: a snapshot anywhere in play
    f.mouse_dx = 0;
    p.key(RETROK_ESCAPE);
    p.frames(360);
    p.snap("end");
    p.key(RETROK_SPACE, ' ');
    p.frames(120);
    p.snap("points_after");
    p.key(RETROK_SPACE, ' ');
    p.frames(120);
    p.key('n', 'n');
    p.frames(120);
    p.snap("notice");
    p.key(RETROK_SPACE, ' ');
    p.frames(120);
}

TEST(LibretroCore, TellsTheFrontendWhatItIs) {
    TestFrontend f;
    EXPECT_EQ(f.api_version(), static_cast<unsigned>(RETRO_API_VERSION));
    EXPECT_TRUE(f.no_game);
    retro_system_av_info av{};
    f.get_av_info(&av);
    EXPECT_EQ(av.timing.fps, 60.0);
    EXPECT_EQ(av.timing.sample_rate, 48000.0);
    EXPECT_EQ(av.geometry.base_width, 320u);
    EXPECT_EQ(av.geometry.max_width, 640u);
    EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
    ASSERT_TRUE(f.load_game());
    EXPECT_EQ(f.pixel_format, static_cast<unsigned>(RETRO_PIXEL_FORMAT_XRGB8888));
    EXPECT_EQ(f.quirks & RETRO_SERIALIZATION_QUIRK_INCOMPLETE, RETRO_SERIALIZATION_QUIRK_INCOMPLETE);
    EXPECT_EQ(f.quirks & RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE, RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE);
    ASSERT_NE(f.descriptors, nullptr);
    int described = 0;
    for (const retro_input_descriptor* d = f.descriptors; d->description; ++d) ++described;
    EXPECT_GE(described, 8);
    ASSERT_NE(f.keyboard, nullptr);
}

// The whole of game 1 through the core, its pictures against the runner's snapshots of the same
// session (the core's own state, replayed), its sound against the runner's tones.
TEST(LibretroCore, PlayThroughShowsWhatTheRunnerShows) {
    TestFrontend f;
    start_at(f, {10, 0, 0, 0});
    Player p(f);
    p.start();
    f.audio.clear();
    f.frames_per_batch.clear();
    play_game1(p, f);
    EXPECT_TRUE(f.shutdown) << "the program has ended: the core asks the frontend to stop";
    const long frames = f.frames_run;

    const std::string dir = temp_dir("playthrough");
    std::ostringstream log, err;
    const int status = run_headless(p.headless_script(), dir, log, err);
    ASSERT_EQ(status, 0) << err.str() << log.str();
    for (const auto& [name, pixels] : p.pictures()) {
        SCOPED_TRACE(name);
        Picture ref;
        ASSERT_TRUE(read_png(dir + "/" + name + ".png", ref));
        const auto [w, h] = p.size(name);
        ASSERT_EQ(static_cast<int>(w), ref.width);
        ASSERT_EQ(static_cast<int>(h), ref.height);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) differ += (ref.argb[i] & 0xFFFFFF) != pixels[i];
        EXPECT_EQ(differ, 0u);
    }

    // Every frame's share of samples, and nothing else.
    ASSERT_EQ(f.frames_per_batch.size(), static_cast<std::size_t>(frames)) << "one batch a frame";
    for (std::size_t n : f.frames_per_batch) ASSERT_EQ(n, static_cast<std::size_t>(kSamplesPerFrame));

    // The demo's bounce: 400 Hz for one tick, where the runner's tone list has it.
    std::istringstream tones(log.str());
    std::string word;
    double t = -1, freq = 0, ticks = 0;
    while (tones >> word)
        if (word == "tone" && tones >> t >> freq >> ticks && freq == 400) break;
    ASSERT_EQ(freq, 400) << "the runner heard the bounce";
    // The same session's frames are counted from the load, which came one frame in.
    const auto at = static_cast<std::size_t>(std::lround(t * 48000));
    ASSERT_LT(at + 4800, f.audio.size() / 2);
    auto sample = [&](std::size_t i) { return f.audio[i * 2]; };
    std::size_t on = at - 240, off = 0;
    while (on < at + 240 && std::abs(sample(on)) < 300) ++on;
    EXPECT_NEAR(static_cast<double>(on), static_cast<double>(at), 96) << "within 2 ms of its time";
    // From the first rising crossing to the last, in whole periods: its length and pitch.
    std::size_t first = 0, last = 0;
    int rising = 0;
    for (std::size_t i = on; i < on + 9600; ++i) {
        if (sample(i) < 0 && sample(i + 1) >= 0 && std::abs(sample(i + 1) - sample(i)) > 600) {
            if (rising++ == 0) first = i;
            last = i;
        }
    }
    (void)off;
    const double periods = rising - 1, seconds = static_cast<double>(last - first) / 48000;
    EXPECT_NEAR(seconds + seconds / periods, ticks / (1193180.0 / 65536.0), 0.004) << "one tick, about 55 ms";
    EXPECT_NEAR(periods / seconds, 400, 4);
    std::filesystem::remove_all(dir);
}

// A fixed input for every frame of a session: keys through the screens into game 1, then motion
// and clicks.
void input_at(TestFrontend& f, long k) {
    static const std::map<long, std::pair<unsigned, std::uint32_t>> keys = {
        {200, {RETROK_SPACE, ' '}}, {320, {RETROK_SPACE, ' '}}, {440, {'a', 'a'}}, {441, {RETROK_RETURN, 0}},
        {442, {'y', 'y'}},          {443, {RETROK_RETURN, 0}},  {444, {'1', '1'}}, {445, {RETROK_RETURN, 0}},
        {560, {RETROK_SPACE, ' '}}, {680, {RETROK_SPACE, ' '}},
    };
    if (auto it = keys.find(k); it != keys.end()) f.key(it->second.first, it->second.second);
    f.mouse_dx = k > 700 ? static_cast<int>((k * 7) % 11) - 5 : 0;
    f.mouse_left = k > 700 && (k / 40) % 3 == 0;
}

struct Heard {
    std::vector<std::uint64_t> pictures;
    std::vector<std::int16_t> audio;
};

Heard run_frames(TestFrontend& f, long from, long to) {
    Heard h;
    f.audio.clear();
    for (long k = from; k < to; ++k) {
        input_at(f, k);
        f.run();
        h.pictures.push_back(hash_of(f.pixels));
    }
    h.audio = f.audio;
    return h;
}

TEST(LibretroCore, StatesReplayToTheSameFramesAndSamples) {
    constexpr long kSave = 1000, kEnd = 1400;
    TestFrontend f;
    start_at(f, {9, 30, 0, 0});
    run_frames(f, 0, kSave);
    const std::string saved = f.serialize();
    EXPECT_EQ(f.serialize_size(), saved.size());
    const Heard straight = run_frames(f, kSave, kEnd);
    ASSERT_TRUE(f.unserialize(saved));
    const Heard again = run_frames(f, kSave, kEnd);
    EXPECT_EQ(again.pictures, straight.pictures);
    EXPECT_EQ(again.audio, straight.audio);
    EXPECT_NE(std::count(straight.audio.begin(), straight.audio.end(), 0), static_cast<long>(straight.audio.size()))
        << "the stretch has sound in it";

    // In another frontend, loaded afresh, and with the padding a frontend may add.
    TestFrontend g;
    ASSERT_TRUE(g.load_game());
    ASSERT_TRUE(g.unserialize(saved + std::string(100, '\0')));
    EXPECT_EQ(run_frames(g, kSave, kEnd).pictures, straight.pictures);
}

TEST(LibretroCore, StateSizeIsWhatItWrites) {
    TestFrontend f;
    start_at(f, {9, 30, 0, 0});
    run_frames(f, 0, 500);
    std::string small(f.serialize_size() - 1, '\0');
    EXPECT_FALSE(f.serialize_into(small)) << "a buffer too small is refused, not overrun";
    std::string big(f.serialize_size() + 64, 'x');
    ASSERT_TRUE(f.serialize_into(big));
    EXPECT_TRUE(f.unserialize(big));
}

TEST(LibretroCore, RefusesHostileStatesAndPlaysOn) {
    TestFrontend f;
    start_at(f, {9, 30, 0, 0});
    run_frames(f, 0, 600);
    const std::string good = f.serialize();
    std::mt19937 rng(7);
    std::string random_bytes(4096, '\0');
    for (char& c : random_bytes) c = static_cast<char>(rng());
    std::string other_version = good;
    other_version.replace(other_version.find(ZK_VERSION), std::string(ZK_VERSION).size(), "0.0.1");
    std::string damaged = good;
    damaged[damaged.find("key ") + 4] ^= 1;
    std::string huge = good;
    huge.insert(huge.size() - 40, std::string(kStateMaxBytes, '#'));
    const std::string too_long = write_state(CoreState{{9, 0, 0, 0}, kStateMaxFrames + 1, {}}, ZK_VERSION);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut at the last line", good.substr(0, good.size() - 3)},
        {"random bytes", random_bytes},
        {"another version", other_version},
        {"a changed byte", damaged},
        {"huge", huge},
        {"a longer session than a replay takes", too_long},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t messages = f.messages.size();
        EXPECT_FALSE(f.unserialize(c.bytes));
        EXPECT_GT(f.messages.size(), messages) << "the player is told why";
        EXPECT_EQ(f.serialize(), good) << "the session goes on as it was";
    }
    EXPECT_NE(f.messages.back().find("cannot load the state"), std::string::npos);
    const Heard after = run_frames(f, 600, 700);
    ASSERT_TRUE(f.unserialize(good));
    EXPECT_EQ(run_frames(f, 600, 700).pictures, after.pictures);
}

// No state outside the core's instance: unloaded and loaded again, in one process, any number of
// times, it starts afresh.
TEST(LibretroCore, LoadsAndUnloadsAnyNumberOfTimes) {
    std::vector<std::uint64_t> seen;
    for (int i = 0; i < 3; ++i) {
        TestFrontend f;
        start_at(f, {8, 0, 0, 0});
        run_frames(f, 0, 400);
        seen.push_back(hash_of(f.pixels));
        f.unload_game();
        f.deinit_and_init();
        start_at(f, {8, 0, 0, 0});
        run_frames(f, 0, 400);
        seen.push_back(hash_of(f.pixels));
        f.reset();  // a fresh program: the title again
        f.run(240);
        seen.push_back(hash_of(f.pixels));
    }
    EXPECT_EQ(dlopen(ZK_LIBRETRO_CORE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the core leaves when it is closed";
    TestFrontend title;
    start_at(title, {8, 0, 0, 0});
    title.run(240);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i % 3 == 2 ? 2 : 0]) << i;
    EXPECT_EQ(seen[2], hash_of(title.pixels)) << "reset shows the title";
}

// A session of `frames` frames from the same start, the input of each frame set by `input`;
// the hash of every picture.
std::vector<std::uint64_t> session(long frames, const std::function<void(TestFrontend&, long)>& input) {
    TestFrontend f;
    start_at(f, {11, 0, 0, 0});
    std::vector<std::uint64_t> seen;
    for (long k = 0; k < frames; ++k) {
        f.pad = 0;
        f.mouse_left = false;
        f.mouse_dx = 0;
        input(f, k);
        f.run();
        seen.push_back(hash_of(f.pixels));
    }
    return seen;
}

// The RetroPad through the kit's gamepad table: Start is Enter, A the left button, the d-pad moves
// the funnel.
TEST(LibretroCore, RetroPadIsTheKitsGamepad) {
    auto into_game = [](TestFrontend& f, long k) { input_at(f, std::min(k, 699L)); };
    const auto keyboard_enter = session(330, [&](TestFrontend& f, long k) {
        if (k == 200) f.key(RETROK_RETURN);
    });
    const auto start_button = session(330, [&](TestFrontend& f, long k) {
        if (k == 200 || k == 201) f.pad = 1 << RETRO_DEVICE_ID_JOYPAD_START;  // held two frames: one key
    });
    EXPECT_EQ(start_button, keyboard_enter);
    EXPECT_NE(keyboard_enter[199], keyboard_enter[329]) << "the title screen went on";

    const auto mouse_button = session(1000, [&](TestFrontend& f, long k) {
        into_game(f, k);
        f.mouse_left = k > 760 && k < 900;
    });
    const auto a_button = session(1000, [&](TestFrontend& f, long k) {
        into_game(f, k);
        if (k > 760 && k < 900) f.pad = 1 << RETRO_DEVICE_ID_JOYPAD_A;
    });
    EXPECT_EQ(a_button, mouse_button);
    const auto dpad = session(1000, [&](TestFrontend& f, long k) {
        into_game(f, k);
        if (k > 760 && k < 900) f.pad = 1 << RETRO_DEVICE_ID_JOYPAD_RIGHT;
    });
    const auto still = session(1000, into_game);
    EXPECT_EQ(dpad[760], still[760]);
    EXPECT_NE(dpad[899], still[899]) << "the d-pad moved the funnel";
    EXPECT_NE(mouse_button[999], still[999]) << "the button did something";
}

// Game time is frame time: wall time between frames (a paused frontend, a slow machine) changes
// nothing the game shows.
TEST(LibretroCore, GameTimeIsFrameTimeNotWallTime) {
    const auto straight = session(400, input_at);
    const auto with_pauses = session(400, [](TestFrontend& f, long k) {
        if (k % 100 == 50) std::this_thread::sleep_for(std::chrono::milliseconds(150));
        input_at(f, k);
    });
    EXPECT_EQ(with_pauses, straight);
}

}  // namespace
}  // namespace zk::test
