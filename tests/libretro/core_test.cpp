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
#include "host/common/frontend.h"
#include "host/common/png.h"
#include "host/common/recording_format.h"
#include "host/common/save_state.h"
#include "host/common/session_hash.h"
#include "host/common/tone_synth.h"
#include "libretro/test_frontend.h"

namespace zk::test {
namespace {

constexpr int kSamplesPerFrame = 800;  // 48000 Hz at 60 frames a second

// A state of no frames: the session starts afresh at that time of day.
std::string empty_state(TimeOfDay t) { return write_state({time_line(t) + "\n", 0, 0, 0, {}}, ZK_VERSION); }

void start_at(TestFrontend& f, TimeOfDay t) {
    ASSERT_TRUE(f.load_game());
    ASSERT_TRUE(f.unserialize(empty_state(t)));
}

// Whether the picture of the n-th frame of a session (its last present at a game time within a
// frame or so of n / 60) shows blinking characters and hides the line-entry cursor, whichever
// its time within the frame, as the runner's snapshots do.
bool snapshot_phase(long n) {
    for (double t = (static_cast<double>(n) - 2) / 60; t <= (static_cast<double>(n) + 1) / 60; t += 0.002) {
        const Phases p = blink_phases(t);
        if (!p.blink_on || p.cursor_on) return false;
    }
    return true;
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

// A player at the test frontend: keys at chosen frames, pictures taken before some of them, and
// the core's own state (its recording) as a script for the headless runner with a snapshot just
// before each such key, which the program takes at the first pump of the frame after the picture.
class Player {
public:
    explicit Player(TestFrontend& f) : f_(f) {}

    void frames(int n) { f_.run(n); }
    // Runs on to a frame whose picture has the snapshots' blink phases, and keeps that picture for
    // the next key.
    void snap(const std::string& name) {
        while (!snapshot_phase(f_.frames_run - base_)) f_.run();
        snaps_[keys_] = name;
        pictures_[name] = f_.pixels;
        sizes_[name] = {f_.width, f_.height};
        // The frontend was told the size, with the picture shown at 4:3.
        EXPECT_EQ(f_.geometry.base_width, f_.width) << name;
        EXPECT_EQ(f_.geometry.base_height, f_.height) << name;
        EXPECT_FLOAT_EQ(f_.geometry.aspect_ratio, 4.0f / 3.0f) << name;
    }
    void key(unsigned keycode, std::uint32_t ch = 0) {
        f_.key(keycode, ch);
        ++keys_;
        f_.run();
    }
    void type(const std::string& text) {
        for (char c : text) {
            f_.type(std::string(1, c));
            ++keys_;
            f_.run();
        }
    }
    void start() { base_ = f_.frames_run; }

    std::string headless_script() {
        std::istringstream in(f_.serialize().c_str());
        std::string out, line;
        long keys = 0;
        while (std::getline(in, line)) {
            if (line.rfind("key ", 0) == 0) {
                if (auto it = snaps_.find(keys); it != snaps_.end()) out += "snap " + it->second + ".png\n";
                keys += static_cast<long>(std::count(line.begin(), line.end(), ' '));
            }
            out += line + "\n";
        }
        EXPECT_EQ(keys, keys_) << "every key is a word of a key line";
        return out;
    }
    const std::map<std::string, std::vector<std::uint32_t>>& pictures() const { return pictures_; }
    std::pair<unsigned, unsigned> size(const std::string& name) { return sizes_[name]; }

private:
    TestFrontend& f_;
    long base_ = 0, keys_ = 0;
    std::map<long, std::string> snaps_;  // by the keys before it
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
    EXPECT_EQ(av.geometry.max_width, 960u);  // room for the square-pixel picture
    EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
    std::string early(f.serialize_size(), '\0');
    EXPECT_FALSE(f.serialize_into(early)) << "no game loaded: nothing to save, and no crash";
    ASSERT_TRUE(f.load_game());
    EXPECT_EQ(f.pixel_format, static_cast<unsigned>(RETRO_PIXEL_FORMAT_XRGB8888));
    EXPECT_EQ(f.quirks & RETRO_SERIALIZATION_QUIRK_INCOMPLETE, RETRO_SERIALIZATION_QUIRK_INCOMPLETE);
    EXPECT_EQ(f.quirks & RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE, 0u) << "every state has the same size";
    const std::vector<std::pair<std::string, unsigned>> devices = {
        {"RetroPad", RETRO_DEVICE_JOYPAD}, {"Mouse", RETRO_DEVICE_MOUSE}, {"Keyboard", RETRO_DEVICE_KEYBOARD}};
    EXPECT_EQ(f.controllers, devices);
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

// A tune of short tones queued one behind another (the game's start): the core's samples over it
// are the kit's synthesiser playing the runner's tone list with each tone starting on the very
// sample where the one before it ends. Laid at their own times instead, about one join in six
// would move by a sample, and the square waves' edges with it.
TEST(LibretroCore, AToneQueuedBehindAnotherStartsOnTheSampleItEnds) {
    TestFrontend f;
    ASSERT_TRUE(f.load_game());
    ASSERT_TRUE(f.unserialize(empty_state({14, 0, 0, 0})));
    f.audio.clear();
    for (long k = 0; k < 1200; ++k) {
        busy_player(f, k);
        f.run();
    }
    std::ostringstream log, err;
    ASSERT_EQ(run_headless(f.serialize().c_str(), "", log, err), 0) << err.str();
    // The runner's tones: a run of them, each starting where the one before it ends.
    struct Tone {
        double start, length, hz;
    };
    std::vector<Tone> tune;
    std::istringstream lines(log.str());
    std::string word;
    for (double t, ticks; lines >> word;) {
        int requested = 0;
        if (word != "tone" || !(lines >> t >> requested >> ticks)) continue;
        const long units = std::lrint(22.0 * ticks);
        const Tone tone{t, static_cast<double>(units + units / 2) * 2048.0 / 1193180.0,
                        1193180.0 / static_cast<double>(1193180L / requested)};
        if (!tune.empty() && std::abs(t - (tune.back().start + tune.back().length)) > 0.0002) {
            if (tune.size() >= 20) break;
            tune.clear();
        }
        tune.push_back(tone);
    }
    ASSERT_GE(tune.size(), 20u) << "the game's start plays a tune";
    // The tune by the join rule, from each start the first tone may have near its time.
    auto render = [&](std::int64_t first) {
        ToneSynth synth(48000);
        std::int64_t at = first;
        for (const Tone& t : tune) {
            const std::int64_t end = at + std::llround(t.length * 48000);
            synth.add(at, end, t.hz);
            at = end;
        }
        std::vector<float> out(static_cast<std::size_t>(at + 4800), 0.0f);
        synth.render(out.data(), static_cast<int>(out.size()));
        return out;
    };
    const auto near = static_cast<std::int64_t>(std::llround(tune.front().start * 48000));
    const std::vector<float> reference = render(0);
    long best = -1;
    int best_error = 1 << 30;
    for (std::int64_t first = near - 200; first <= near + 200; ++first) {
        int error = 0;
        for (std::size_t i = 0; i < reference.size() - 4800 && error < best_error; ++i) {
            const auto want = static_cast<int>(std::lround(std::clamp(reference[i], -1.0f, 1.0f) * 32767.0f));
            error = std::max(error, std::abs(f.audio[2 * (static_cast<std::size_t>(first) + i)] - want));
        }
        if (error < best_error) best_error = error, best = static_cast<long>(first);
    }
    EXPECT_LE(best_error, 2) << "the tune, " << tune.size() << " tones from sample " << best;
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

// Kodi asks the size once and saves every 10 s: every state of a session has that size, and each
// loads back to the same frames and samples however long the session has run.
TEST(LibretroCore, EveryStateOfASessionFitsItsSizeAndLoadsBack) {
    TestFrontend f;
    ASSERT_TRUE(f.load_game());
    const std::size_t size = f.serialize_size();
    ASSERT_TRUE(f.unserialize(empty_state({14, 0, 0, 0})));
    std::string every_10_s(size, '\0');
    long saves_failed = 0;
    auto play = [&](long from, long to) {
        Heard h;
        f.audio.clear();
        for (long k = from; k < to; ++k) {
            busy_player(f, k);
            f.run();
            h.pictures.push_back(hash_of(f.pixels));
            if (k % 600 == 599) saves_failed += !f.serialize_into(every_10_s);  // as Kodi does
        }
        h.audio = f.audio;
        return h;
    };
    long at = 0;
    for (long minutes : {1, 10, 30}) {
        SCOPED_TRACE(std::to_string(minutes) + " minutes");
        play(at, minutes * 3600);
        at = minutes * 3600;
        EXPECT_EQ(f.serialize_size(), size);
        std::string state(size, 'x');
        ASSERT_TRUE(f.serialize_into(state));
        std::string small(size - 1, '\0');
        EXPECT_FALSE(f.serialize_into(small)) << "a buffer too small is refused, not overrun";
        const Heard straight = play(at, at + 300);
        ASSERT_TRUE(f.unserialize(state));
        EXPECT_EQ(f.serialize_size(), size);
        const Heard again = play(at, at + 300);
        EXPECT_EQ(again.pictures, straight.pictures);
        EXPECT_EQ(again.audio, straight.audio);
        at += 300;
    }
    EXPECT_EQ(saves_failed, 0);
    EXPECT_TRUE(f.messages.empty()) << f.messages.front();
}

// A session longer than a state holds (a click every other frame records about 150 KB a minute,
// half an hour fills a state): the player is told once, saves fail cleanly from then on, the game
// plays on, and a state saved before loads and saves again.
TEST(LibretroCore, ASessionLongerThanAStateHoldsIsToldOnceAndSavesNoMore) {
    TestFrontend f;
    start_at(f, {15, 0, 0, 0});
    std::string earlier(f.serialize_size(), '\0'), into(f.serialize_size(), '\0');
    long k = 0;
    for (; k < 4 * 60 * 3600 && f.messages.empty(); ++k) {
        f.mouse_left = k % 2 == 0;
        f.mouse_dx = static_cast<int>(k % 7) - 3;
        f.run();
        if (k == 3600) { ASSERT_TRUE(f.serialize_into(earlier)); }
    }
    ASSERT_EQ(f.messages.size(), 1u) << "told once, after " << k / 3600 << " minutes";
    EXPECT_NE(f.messages[0].find("longer than a state holds"), std::string::npos) << f.messages[0];
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(f.serialize_into(into));
        f.run(600);
    }
    EXPECT_EQ(f.messages.size(), 1u) << "and only once";
    EXPECT_FALSE(f.shutdown) << "the game plays on";
    ASSERT_TRUE(f.unserialize(earlier));
    f.run(60);
    EXPECT_TRUE(f.serialize_into(into)) << "an earlier state saves again";
}

TEST(LibretroCore, RefusesHostileStatesAndPlaysOn) {
    TestFrontend f;
    start_at(f, {9, 30, 0, 0});
    run_frames(f, 0, 600);
    const std::string good = f.serialize(), text = good.c_str();
    std::mt19937 rng(7);
    std::string random_bytes(4096, '\0');
    for (char& c : random_bytes) c = static_cast<char>(rng());
    std::string other_version = text;
    other_version.replace(other_version.find(ZK_VERSION), std::string(ZK_VERSION).size(), "0.0.1");
    std::string damaged = text;
    damaged[damaged.find("key ") + 4] ^= 1;
    std::string huge = text;
    huge.insert(huge.size() - 40, std::string(kStateBytes, '#'));
    const std::string outrun = write_state({time_line({9, 0, 0, 0}) + "\n", 1000000, 0, 0, {}}, ZK_VERSION);
    const std::string bad_line =
        write_state({time_line({9, 0, 0, 0}) + "\nrun 1\nfly away\n", 100, 0, 0, {}}, ZK_VERSION);
    SaveState with_bad_sound = read_state(text, ZK_VERSION);
    with_bad_sound.sound = {1, 2, 3};  // numbers the sample clock did not write
    const std::string bad_sound = write_state(with_bad_sound, ZK_VERSION);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", text.substr(0, text.size() / 2)},
        {"cut at the last line", text.substr(0, text.size() - 3)},
        {"random bytes", random_bytes},
        {"another version", other_version},
        {"a changed byte", damaged},
        {"huge", huge},
        {"more frames than its recording has", outrun},
        {"a line the runner does not know", bad_line},
        {"sound the clock did not write", bad_sound},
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

// A pad player alone, from the title to the closing notice through games 1, 2 and 3: Start for
// the title, the introduction, the empty name; X for sound; the d-pad's left, up or right for the
// game's number; A in the game and Back to end it; X to play more, Start to say goodbye. Every
// frame is the one a keyboard-and-mouse player sees pressing Enter, Y, 1, 2, 3, Esc and the left
// button at the same frames, and the program ends (the frontend is asked to close).
TEST(LibretroCore, TheRetroPadAlonePlaysEveryScreen) {
    enum class Do { start, yes, digit, a, back };
    std::map<long, std::pair<Do, int>> plan;  // frame: what, and the game's number for a digit
    long k = 0;
    for (int game = 1; game <= 3; ++game) {
        const std::pair<int, Do> steps[] = {
            {240, Do::start}, {120, Do::start},
            {120, Do::start}, {30, Do::yes},
            {30, Do::start},  {30, Do::digit},
            {30, Do::start},  {150, Do::start},
            {150, Do::start}, {120, Do::a},
            {120, Do::back},  {420, Do::start},
            {150, Do::start}, {120, game < 3 ? Do::yes : Do::start},
        };
        for (const auto& [wait, what] : steps) plan[k += wait] = {what, game};
    }
    plan[k += 200] = {Do::start, 0};  // the closing notice
    const long frames = k + 200;

    auto play = [&](bool pad) {
        TestFrontend f;
        start_at(f, {11, 0, 0, 0});
        std::vector<std::uint64_t> seen;
        const auto held = [](Do d, int game) -> unsigned {
            switch (d) {
                case Do::start: return RETRO_DEVICE_ID_JOYPAD_START;
                case Do::yes: return RETRO_DEVICE_ID_JOYPAD_X;
                case Do::back: return RETRO_DEVICE_ID_JOYPAD_SELECT;
                case Do::a: return RETRO_DEVICE_ID_JOYPAD_A;
                case Do::digit:
                    return game == 1   ? RETRO_DEVICE_ID_JOYPAD_LEFT
                           : game == 2 ? RETRO_DEVICE_ID_JOYPAD_UP
                                       : RETRO_DEVICE_ID_JOYPAD_RIGHT;
            }
            return 0;
        };
        std::pair<Do, int> last{Do::start, 0};
        long last_at = -100;
        for (long i = 0; i < frames && !f.shutdown; ++i) {
            f.pad = 0;
            f.mouse_left = false;
            if (auto it = plan.find(i); it != plan.end()) {
                last = it->second, last_at = i;
                const auto [what, game] = it->second;
                if (!pad) {
                    if (what == Do::start) f.key(RETROK_RETURN);
                    if (what == Do::yes) f.key('y', 'Y', RETROKMOD_SHIFT);
                    if (what == Do::digit) f.key('0' + game, '0' + game);
                    if (what == Do::back) f.key(RETROK_ESCAPE);
                }
            }
            // A button held two frames is one key; A is held as a click is, half a second.
            const long hold = last.first == Do::a ? 30 : 2;
            if (i - last_at < hold) {
                if (pad) f.pad = static_cast<std::uint16_t>(1u << held(last.first, last.second));
                if (!pad && last.first == Do::a) f.mouse_left = true;
            }
            f.run();
            seen.push_back(hash_of(f.pixels));
        }
        EXPECT_TRUE(f.shutdown) << (pad ? "pad" : "keyboard") << ": the program did not end";
        return seen;
    };
    const auto by_pad = play(true);
    const auto by_keys = play(false);
    ASSERT_EQ(by_pad.size(), by_keys.size());
    EXPECT_EQ(std::mismatch(by_pad.begin(), by_pad.end(), by_keys.begin()).first - by_pad.begin(),
              static_cast<long>(by_pad.size()))
        << "the first frame where the pad player saw something else";
}

// GNOME Games' view moves only its pointer (a position on the picture), never the mouse: the
// pointer's travel steers as the mouse does. A frontend moving both is steered by the mouse alone.
TEST(LibretroCore, APointerThatOnlySaysWhereItIsSteers) {
    auto into_game = [](TestFrontend& f, long k) { input_at(f, std::min(k, 699L)); };
    auto sweep = [](long k) { return static_cast<std::int16_t>(std::clamp(k - 830, -70L, 70L) * 32767 / 100); };
    const auto mouse = session(1000, [&](TestFrontend& f, long k) {
        into_game(f, k);
        if (k > 760 && k <= 900) f.mouse_dx = 2;
    });
    const auto pointer = session(1000, [&](TestFrontend& f, long k) {
        into_game(f, k);
        f.pointer_x = sweep(k);
    });
    const auto both = session(1000, [&](TestFrontend& f, long k) {
        into_game(f, k);
        f.pointer_x = static_cast<std::int16_t>(-sweep(k));  // the wrong way: the mouse's motion counts
        if (k > 760 && k <= 900) f.mouse_dx = 2;
    });
    const auto still = session(1000, into_game);
    EXPECT_NE(pointer[899], still[899]) << "the pointer moved the funnel";
    EXPECT_EQ(pointer, mouse);
    EXPECT_EQ(both, mouse);
}

// Kodi shows the core's pixels square, whatever aspect it is told: the option gives it the 4:3
// picture in 960 x 720 square pixels (the default stays the program's own 320 x 200).
TEST(LibretroCore, SquarePixelsOptionForKodi) {
    auto run = [](const char* picture, TestFrontend& f) {
        if (picture) f.options["zun_korba_picture"] = picture;
        start_at(f, {11, 0, 0, 0});
        f.run(240);
    };
    TestFrontend native;
    run(nullptr, native);
    EXPECT_EQ(native.offered["zun_korba_picture"], "Picture; 320x200|960x720");
    EXPECT_EQ(native.width, 320u);
    EXPECT_EQ(native.height, 200u);
    const std::uint32_t centre = native.pixels[100 * 320 + 160];
    native.unload_game();

    TestFrontend square;
    run("960x720", square);
    retro_system_av_info av{};
    square.get_av_info(&av);
    EXPECT_EQ(av.geometry.base_width, 960u);
    EXPECT_EQ(av.geometry.base_height, 720u);
    EXPECT_EQ(square.width, 960u);
    EXPECT_EQ(square.height, 720u);
    EXPECT_EQ(square.geometry.base_width, 960u);
    EXPECT_FLOAT_EQ(square.geometry.aspect_ratio, 4.0f / 3.0f);
    EXPECT_EQ(square.pixels[360 * 960 + 480], centre);

    // Changed while the game runs: the next frame is the program's own size again.
    square.options["zun_korba_picture"] = "320x200";
    square.options_changed = true;
    square.run(2);
    EXPECT_EQ(square.width, 320u);
    EXPECT_EQ(square.geometry.base_width, 320u);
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
