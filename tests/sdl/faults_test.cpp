// Faults of the real window: no sound device, or one lost during play; no display; a closed
// window, SIGINT or SIGTERM during every kind of wait; focus, resizing, full screen and
// minimising during play. Times are printed as "[ figure ]" lines. A timed check is either one a
// busy machine cannot break (play never runs ahead of real time) or allows a whole second.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "fault_support.h"
#include "games/games.h"
#include "games/play_field.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window.h"
#include "machine/machine.h"
#include "sdl_events.h"
#include "shell/program.h"
#include "shell/screens.h"
#include "support/play_rig.h"

namespace zk {
namespace {

using namespace zk::testing;

SdlHostOptions quiet(std::ostringstream& notices) {
    SdlHostOptions o;
    o.notices = &notices;
    return o;
}

bool has_sound_card() {
    std::error_code ec;
    return std::filesystem::exists("/dev/snd", ec);
}

void figure(const std::string& what, double value, const char* unit) {
    std::printf("[ figure   ] %s: %.2f %s\n", what.c_str(), value, unit);
}

void expect_same_tones(const std::vector<ToneSchedule>& got, const std::vector<ToneSchedule>& want,
                       const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].queued_at, want[i].queued_at) << what << " tone " << i;
        EXPECT_EQ(got[i].start, want[i].start) << what << " tone " << i;
        EXPECT_EQ(got[i].length, want[i].length) << what << " tone " << i;
        EXPECT_EQ(got[i].frequency, want[i].frequency) << what << " tone " << i;
    }
}

// The pacer ties game time to real time at its first frame: what comes before it takes no real
// time. A frame is let pass first so that what is timed runs at the real pace from its start.
void settle(Machine& m) { m.pacer.idle_until(m.pacer.now() + Pacer::kFrame); }

// The pacer may stop a frame's work anywhere in the frame before it sleeps to the frame's end, so
// two frames' real times can differ from their game times by up to a frame, plus the overshoot
// of the operation that crossed the boundary; a loaded machine (CI runs these beside sanitizer
// builds and fuzzers) oversleeps by a frame or two more. Racing or freezing would be far beyond it.
constexpr double kFrameSlack = 3 * Pacer::kFrame + 0.01;

// ---------------------------------------------------------------------------------------------
// Sound: the reward tune, as the game plays it, with the game time and real time it took.

struct TuneRun {
    std::vector<ToneSchedule> tones;
    double game_seconds = 0, real_seconds = 0;
};

TuneRun play_reward_tune(Host& host, const std::function<void(TapHost&, Machine&)>& plan = {}) {
    TapHost tap(host);
    Machine m(tap);
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    settle(m);
    if (plan) plan(tap, m);
    const double g0 = m.pacer.now();
    const auto t0 = Clock::now();
    play_reward_sound(m);
    m.pacer.idle_until(m.speaker.busy_until());  // until its last tone has sounded
    return {tap.tones, m.pacer.now() - g0, seconds_between(t0, Clock::now())};
}

const TuneRun& headless_reward_tune() {
    static const TuneRun run = [] {
        GameTimeHost h;
        return play_reward_tune(h);
    }();
    return run;
}

// Game time and real time agree: the pacer sleeps until real time catches up with each frame, so
// real time comes short only by the part of the last frame not slept; a stall could only add.
void expect_real_pace(const TuneRun& r, const std::string& what) {
    figure(what + ": reward tune, game time", r.game_seconds * 1000, "ms");
    figure(what + ": reward tune, real time", r.real_seconds * 1000, "ms");
    EXPECT_GE(r.real_seconds, r.game_seconds - kFrameSlack) << what;
    EXPECT_LT(r.real_seconds, r.game_seconds + 1.0) << what;
}

struct AudioCase {
    const char* name;
    const char* driver;
    const char* disk_file;
    bool live;
};

void PrintTo(const AudioCase& k, std::ostream* os) { *os << k.name; }

class SoundDevice : public ::testing::TestWithParam<AudioCase> {};

TEST_P(SoundDevice, TheTuneKeepsItsGameTimesWithOrWithoutADevice) {
    const AudioCase& k = GetParam();
    if (std::strcmp(k.driver, "alsa") == 0 && has_sound_card()) GTEST_SKIP() << "this machine has a sound card";
    AudioDriverScope audio(k.driver, k.disk_file);
    std::ostringstream notices;
    TuneRun run;
    {
        SdlHost host(quiet(notices));
        EXPECT_EQ(host.sound_active(), k.live);
        run = play_reward_tune(host);
    }
    const std::string said = notices.str();
    if (k.live) {
        EXPECT_EQ(said, "");
    } else {
        EXPECT_EQ(said.rfind("zun-korba: no sound (", 0), 0u) << said;
        EXPECT_NE(said.find("); playing silently\n"), std::string::npos) << said;
        EXPECT_EQ(line_count(said), 1) << said;
    }
    std::printf("[ notice   ] %s", said.empty() ? "(none)\n" : said.c_str());
    const TuneRun& ref = headless_reward_tune();
    expect_same_tones(run.tones, ref.tones, k.name);
    EXPECT_EQ(run.game_seconds, ref.game_seconds);
    expect_real_pace(run, k.name);
}

INSTANTIATE_TEST_SUITE_P(Faults, SoundDevice,
                         ::testing::Values(AudioCase{"DummyDriver", "dummy", nullptr, false},
                                           AudioCase{"UnknownDriver", "no-such-driver", nullptr, false},
                                           AudioCase{"AlsaWithoutACard", "alsa", nullptr, false},
                                           AudioCase{"LiveDevice", "disk", "/dev/null", true}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The far end of a FIFO the disk driver writes its sound into. It counts what arrives and can
// hang up, after which every write of the device fails, as when a device is pulled out.
class SoundSink {
public:
    SoundSink() : path_(::testing::TempDir() + "zk_sound_" + std::to_string(getpid())) {
        unlink(path_.c_str());
        if (mkfifo(path_.c_str(), 0600) == 0) fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd_ >= 0) thread_ = std::thread([this] { drain(); });
    }
    ~SoundSink() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
        unlink(path_.c_str());
    }
    bool open_ok() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    void hang_up() { hang_up_ = true; }
    long loud_samples() const { return loud_; }

private:
    void drain() {
        std::vector<char> carry;
        while (!stop_) {
            if (hang_up_ && fd_ >= 0) {
                close(fd_);
                fd_ = -1;
            }
            if (fd_ < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 2) <= 0) continue;
            char buf[8192];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) continue;
            carry.insert(carry.end(), buf, buf + n);
            const std::size_t whole = carry.size() / sizeof(float) * sizeof(float);
            for (std::size_t i = 0; i < whole; i += sizeof(float)) {
                float v;
                std::memcpy(&v, carry.data() + i, sizeof v);
                if (std::fabs(v) > 0.01f) ++loud_;
            }
            carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(whole));
        }
    }

    std::string path_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false}, hang_up_{false};
    std::atomic<long> loud_{0};
};

int SDLCALL count_removals(void* counter, SDL_Event* e) {
    if (e->type == SDL_AUDIODEVICEREMOVED && !e->adevice.iscapture) ++*static_cast<std::atomic<int>*>(counter);
    return 1;
}

enum class Loss { writes_fail, removal_event };

void PrintTo(Loss l, std::ostream* os) { *os << (l == Loss::writes_fail ? "writes fail" : "removal event"); }

class SoundDeviceLost : public ::testing::TestWithParam<Loss> {};

TEST_P(SoundDeviceLost, DuringTheTunePlayGoesOnSilentlyOnTime) {
    const Loss loss = GetParam();
    const std::string what = loss == Loss::writes_fail ? "device whose writes fail" : "removal event";
    SoundSink sink;
    ASSERT_TRUE(sink.open_ok()) << "no FIFO at " << sink.path();
    AudioDriverScope audio("disk", sink.path().c_str());
    // A write to the hung-up FIFO must fail, not end the tests (SDL's audio thread blocks the
    // signal anyway).
    struct IgnorePipe {
        sighandler_t old = std::signal(SIGPIPE, SIG_IGN);
        ~IgnorePipe() { std::signal(SIGPIPE, old); }
    } ignore_pipe;
    std::ostringstream notices;
    std::atomic<int> removals{0};
    long loud_before = -1;
    SDL_AudioDeviceID device = 0;
    TuneRun run;
    {
        SdlHost host(quiet(notices));
        ASSERT_TRUE(host.sound_active()) << notices.str();
        device = playing_audio_device();
        ASSERT_NE(device, 0u);
        SDL_AddEventWatch(count_removals, &removals);
        run = play_reward_tune(host, [&](TapHost& tap, Machine& m) {
            tap.at(m.pacer.now() + 0.3, [&] {  // about a third of the way through
                loud_before = sink.loud_samples();
                if (loss == Loss::writes_fail) {
                    sink.hang_up();
                } else {
                    SDL_Event e{};
                    e.type = SDL_AUDIODEVICEREMOVED;
                    e.adevice.which = device;
                    push(e);
                }
            });
        });
        // SDL told of the loss once (or the pushed word went through); a real loss stops the device.
        EXPECT_EQ(removals.load(), 1) << what;
        if (loss == Loss::writes_fail) { EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_STOPPED); }
        SDL_DelEventWatch(count_removals, &removals);
        figure(what + ": loud samples heard before the loss", static_cast<double>(loud_before), "");
        figure(what + ": loud samples heard in all", static_cast<double>(sink.loud_samples()), "");
        std::printf("[ state    ] %s: sound_active %d after the loss\n", what.c_str(), host.sound_active() ? 1 : 0);
    }
    EXPECT_GT(loud_before, 0) << "the tune was not heard before the loss";
    std::printf("[ notice   ] %s", notices.str().empty() ? "(none)\n" : notices.str().c_str());
    const TuneRun& ref = headless_reward_tune();
    expect_same_tones(run.tones, ref.tones, what);
    EXPECT_EQ(run.game_seconds, ref.game_seconds);
    expect_real_pace(run, what);
}

INSTANTIATE_TEST_SUITE_P(Faults, SoundDeviceLost, ::testing::Values(Loss::writes_fail, Loss::removal_event),
                         [](const auto& instance) {
                             return std::string(instance.param == Loss::writes_fail ? "WritesFail" : "RemovalEvent");
                         });

// ---------------------------------------------------------------------------------------------
// No display: the built program says why in one line and exits 1.

enum class NoDisplayWay { display_unset, x11_asked_for, no_server_at_display, runtime_dir_without_wayland };

const char* no_display_name(NoDisplayWay w) {
    switch (w) {
        case NoDisplayWay::display_unset: return "DisplayUnset";
        case NoDisplayWay::x11_asked_for: return "X11AskedForWithoutDisplay";
        case NoDisplayWay::no_server_at_display: return "NoServerAtDisplay";
        case NoDisplayWay::runtime_dir_without_wayland: return "RuntimeDirWithoutWayland";
    }
    return "?";
}

void PrintTo(NoDisplayWay w, std::ostream* os) { *os << no_display_name(w); }

// A display number no X server answers at.
std::string silent_display() {
    for (int n = 55;; ++n) {
        std::error_code ec;
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n), ec) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock", ec))
            return ":" + std::to_string(n);
    }
}

class NoDisplay : public ::testing::TestWithParam<NoDisplayWay> {};

TEST_P(NoDisplay, TheProgramSaysWhyInOneLineAndExits1) {
    if (!std::filesystem::exists(program_path())) GTEST_SKIP() << "build zun-korba first";
    std::vector<std::pair<std::string, const char*>> env = {
        {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"XDG_RUNTIME_DIR", nullptr}, {"SDL_VIDEODRIVER", nullptr}};
    std::string said = "zun-korba: no display: DISPLAY is not set\n";  // the whole of standard error
    const std::string display = silent_display();
    const std::string runtime_dir = ::testing::TempDir() + "zk_runtime_" + std::to_string(getpid());
    switch (GetParam()) {
        case NoDisplayWay::display_unset: break;
        case NoDisplayWay::x11_asked_for:
            env.push_back({"SDL_VIDEODRIVER", "x11"});
            said.clear();  // SDL's own words for it
            break;
        case NoDisplayWay::no_server_at_display:
            env.push_back({"DISPLAY", display.c_str()});
            said = "zun-korba: no display: cannot open X display \"" + display + "\"\n";
            break;
        case NoDisplayWay::runtime_dir_without_wayland:
            std::filesystem::create_directories(runtime_dir);
            std::filesystem::permissions(runtime_dir, std::filesystem::perms::owner_all);
            env.push_back({"XDG_RUNTIME_DIR", runtime_dir.c_str()});
            break;
    }
    const ProgramRun run = run_program(env);
    std::error_code ec;
    std::filesystem::remove_all(runtime_dir, ec);
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(run.exited) << "killed by signal " << run.killed_by;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(line_count(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("zun-korba: no display: ", 0), 0u) << run.err;
    if (!said.empty()) { EXPECT_EQ(run.err, said); }
    std::printf("[ said     ] %s", run.err.c_str());
    figure("start to exit", run.end_seconds * 1000, "ms");
}

INSTANTIATE_TEST_SUITE_P(Faults, NoDisplay,
                         ::testing::Values(NoDisplayWay::display_unset, NoDisplayWay::x11_asked_for,
                                           NoDisplayWay::no_server_at_display,
                                           NoDisplayWay::runtime_dir_without_wayland),
                         [](const auto& instance) { return std::string(no_display_name(instance.param)); });

// ---------------------------------------------------------------------------------------------
// A closed window, SIGINT or SIGTERM during every kind of wait ends it with QuitRequested.

enum class WaitKind { key, tune, tune_live, busy_wait, demo, game1, game2, game3 };

const char* wait_name(WaitKind w) {
    switch (w) {
        case WaitKind::key: return "KeyWait";
        case WaitKind::tune: return "Tune";
        case WaitKind::tune_live: return "TuneOnALiveDevice";
        case WaitKind::busy_wait: return "LongBusyWait";
        case WaitKind::demo: return "BounceDemo";
        case WaitKind::game1: return "Game1";
        case WaitKind::game2: return "Game2";
        case WaitKind::game3: return "Game3";
    }
    return "?";
}

void PrintTo(WaitKind w, std::ostream* os) { *os << wait_name(w); }

class QuitDuringWait : public ::testing::TestWithParam<std::tuple<WaitKind, Ending>> {};

TEST_P(QuitDuringWait, EndsTheWaitAtOnce) {
    const auto [wait, ending] = GetParam();
    std::optional<AudioDriverScope> audio;
    if (wait == WaitKind::tune_live) audio.emplace("disk", "/dev/null");
    std::ostringstream notices;
    SdlHost host(quiet(notices));
    if (wait == WaitKind::tune_live) { ASSERT_TRUE(host.sound_active()); }
    ASSERT_TRUE(signal_is_handled(SIGINT) && signal_is_handled(SIGTERM)) << "SDL did not take the signals";
    Machine m(host);
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.set_palette_entry(0, 20);
    Program p(m);
    p.setup.sound_on = 1;
    p.setup.player_name = "Tester";
    settle(m);

    Quitter quitter;
    auto begin = [&] { quitter.start(ending, 0.15); };  // once the wait itself is under way
    std::optional<Clock::time_point> caught;
    try {
        switch (wait) {
            case WaitKind::key:
                begin();
                m.wait_any_key();
                break;
            case WaitKind::tune:
            case WaitKind::tune_live:
                begin();
                play_reward_sound(m);
                break;
            case WaitKind::busy_wait:
                begin();
                m.busy_wait(20'000'000);
                break;  // ten seconds
            case WaitKind::demo:
                show_instructions_screen(m, p.sprites, p.setup);
                begin();
                run_bounce_demo(m, p.sprites, p.setup);
                break;
            case WaitKind::game1:
            case WaitKind::game2:
            case WaitKind::game3:
                p.sprites = captured_sprites();
                p.setup.game_number =
                    static_cast<std::int16_t>(static_cast<int>(wait) - static_cast<int>(WaitKind::game1) + 1);
                set_up_play_screen(p);
                p.play.start_time = m.play_clock();
                begin();
                run_main_loop(p);
                break;
        }
    } catch (const QuitRequested&) { caught = Clock::now(); }
    quitter.finish();
    SDL_FlushEvent(SDL_QUIT);  // nothing left over for the next host
    ASSERT_TRUE(quitter.sent()) << "the wait ended before the quit";
    ASSERT_TRUE(caught) << "the wait ended by itself";
    const double ms = seconds_between(quitter.sent_at(), *caught) * 1000;
    figure(std::string(ending_name(ending)) + " during " + wait_name(wait) + ", to QuitRequested", ms, "ms");
    EXPECT_LT(ms, 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Faults, QuitDuringWait,
                         ::testing::Combine(::testing::Values(WaitKind::key, WaitKind::tune, WaitKind::tune_live,
                                                              WaitKind::busy_wait, WaitKind::demo, WaitKind::game1,
                                                              WaitKind::game2, WaitKind::game3),
                                            ::testing::Values(Ending::window_closed, Ending::sigint, Ending::sigterm)),
                         [](const auto& instance) {
                             return std::string(wait_name(std::get<0>(instance.param))) + "_" +
                                    ending_name(std::get<1>(instance.param));
                         });

// The built program, on its title screen, ends with status 0 on a signal, at once.
struct SignalCase {
    const char* name;
    int sig;
    const char* audio_driver;
};

void PrintTo(const SignalCase& k, std::ostream* os) { *os << k.name; }

class ProgramSignalled : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ProgramSignalled, ExitsWithStatus0AtOnce) {
    if (!std::filesystem::exists(program_path())) GTEST_SKIP() << "build zun-korba first";
    const SignalCase& k = GetParam();
    if (std::strcmp(k.audio_driver, "alsa") == 0 && has_sound_card()) GTEST_SKIP() << "this machine has a sound card";
    const ProgramRun run = run_program({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", k.audio_driver}}, k.sig, 0.3);
    EXPECT_FALSE(run.timed_out);
    EXPECT_TRUE(run.exited) << "killed by signal " << run.killed_by;
    EXPECT_EQ(run.status, 0);
    // Standard error holds the one line about the sound, and nothing from the libraries below.
    EXPECT_EQ(line_count(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("zun-korba: no sound (", 0), 0u) << run.err;
    std::printf("[ said     ] %s", run.err.c_str());
    figure(std::string(k.name) + ": signal to exit", run.end_seconds * 1000, "ms");
    EXPECT_LT(run.end_seconds, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ProgramSignalled,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM, "dummy"},
                                           SignalCase{"Sigint", SIGINT, "dummy"},
                                           SignalCase{"SigtermAlsaWithoutACard", SIGTERM, "alsa"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// --record: a file that cannot be written is refused before the window opens; a signal still
// ends the recording with its quit and expect lines.
TEST(ProgramRecording, AFileThatCannotBeWrittenIsOneLineAndStatus2) {
    if (!std::filesystem::exists(program_path())) GTEST_SKIP() << "build zun-korba first";
    const ProgramRun run = run_program({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, 0, 0, 5,
                                       {"--record", "/nonexistent-folder/session.txt"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "zun-korba: cannot write the recording '/nonexistent-folder/session.txt': No such file or directory\n");
}

TEST(ProgramRecording, SigtermEndsTheFileWithQuitAndExpect) {
    if (!std::filesystem::exists(program_path())) GTEST_SKIP() << "build zun-korba first";
    const std::string file = ::testing::TempDir() + "zk_record_" + std::to_string(getpid()) + ".txt";
    const ProgramRun run =
        run_program({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, SIGTERM, 0.5, 5, {"--record", file});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    std::ifstream f(file);
    std::stringstream text;
    text << f.rdbuf();
    std::filesystem::remove(file);
    EXPECT_NE(text.str().find("\ntime "), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\nquit\nexpect end "), std::string::npos) << text.str();
}

// ---------------------------------------------------------------------------------------------
// The window during play.

struct EndOfStretch {};

// Game 1 on a set-up play field in the real window, played as the main loop plays it.
struct WindowPlay {
    std::ostringstream notices;
    SdlHost host{quiet(notices)};
    TapHost tap{host};
    Machine m{tap};
    Program p{m};
    PlayContext c{m, p.sprites, p.play, p.setup};
    double t0 = 0;  // game time at which play starts

    WindowPlay() {
        m.screen.set_screen_mode(Screen::kGraphicsMode);
        m.screen.set_palette_entry(0, 20);
        p.sprites = captured_sprites();
        p.setup.game_number = 1;
        p.setup.sound_on = 0;
        set_up_play_screen(p);
        p.play.start_time = m.play_clock();
        t0 = m.pacer.now();
    }
    // Actions at game times from the start of play.
    void at(double after_start, std::function<void()> action) { tap.at(t0 + after_start, std::move(action)); }
    void play_until(double after_start) {
        at(after_start, [] { throw EndOfStretch{}; });
        m.playing(true);
        try {
            for (;;) game1_step(c);
        } catch (const EndOfStretch&) {}
    }
    double lag(double from, double to) const { return lag_over(tap.frames, t0 + from, t0 + to); }
};

// The window's picture is the largest 4:3 rectangle that fits, centred, with black bars.
void expect_letterboxed(const SdlHost& host, const std::string& what) {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = host.window_pixels(w, h);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(w) * h) << SDL_GetError();
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    const std::string at = what + ": window " + std::to_string(w) + "x" + std::to_string(h) + ", picture " +
                           std::to_string(bw) + "x" + std::to_string(bh) + " at " + std::to_string(x0) + "," +
                           std::to_string(y0);
    EXPECT_TRUE(bw == w || bh == h) << at;            // as large as fits
    EXPECT_LE(std::abs(x0 - (w - 1 - x1)), 1) << at;  // centred
    EXPECT_LE(std::abs(y0 - (h - 1 - y1)), 1) << at;
    EXPECT_LE(std::abs(bw * 3 - bh * 4), 4) << at;  // 4:3 to the pixel
    std::printf("[ picture  ] %s\n", at.c_str());
}

TEST(WindowDuringPlay, FocusLostReleasesThePointerAndPlayGoesOn) {
    WindowPlay g;
    SDL_Window* w = g.host.window().sdl();
    int funnel = -1, passes = -1;
    g.at(0.2, [&] { window_event(w, SDL_WINDOWEVENT_FOCUS_LOST); });
    g.at(0.3, [&] {
        EXPECT_FALSE(g.host.pointer_captured());
        funnel = g.p.play.funnel_x;
        passes = g.p.play.pass_count;
        motion(40);  // the pointer is free: the funnel stays
    });
    g.at(0.5, [&] {
        EXPECT_EQ(g.p.play.funnel_x, funnel);
        EXPECT_GT(g.p.play.pass_count, passes);  // the game went on meanwhile
        window_event(w, SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    g.at(0.6, [&] {
        EXPECT_FALSE(g.host.pointer_captured());  // a click takes it back, not the focus
        click();
    });
    g.at(0.7, [&] {
        EXPECT_TRUE(g.host.pointer_captured());
        motion(-40);
    });
    g.at(0.9, [&] { EXPECT_LT(g.p.play.funnel_x, funnel); });
    g.play_until(1.0);
    EXPECT_EQ(g.p.play.drop_end_y, 0) << "the click that took the pointer back dropped the ball";
    const double lag = g.lag(0.1, 1.0);
    figure("focus lost and regained: real minus game time over 0.9 s of play", lag * 1000, "ms");
    EXPECT_GT(lag, -kFrameSlack);
    EXPECT_LT(lag, 1.0);
}

TEST(WindowDuringPlay, ResizingAndFullScreenKeepThePictureAt4To3) {
    const struct {
        int w, h;
    } sizes[] = {{1200, 720}, {640, 900}, {1024, 768}, {333, 251}, {100, 50} /* below the smallest */, {961, 719}};
    WindowPlay g;
    SDL_Window* w = g.host.window().sdl();
    std::string check;  // what the next picture drawn is checked for
    int checked = 0;
    g.host.set_picture_observer([&](const Screen&, double) {
        if (check.empty()) return;
        expect_letterboxed(g.host, check);
        check.clear();
        ++checked;
    });
    double t = 0.1;
    for (const auto& s : sizes) {
        g.at(t, [&, s] {
            SDL_SetWindowSize(w, s.w, s.h);
            check = "resized to " + std::to_string(s.w) + "x" + std::to_string(s.h);
        });
        t += 0.1;
    }
    g.at(t, [&] {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        EXPECT_GE(ww, 320);
        EXPECT_GE(wh, 240);
        alt_enter();
        check = "full screen";
    });
    g.at(t + 0.1, [&] {
        EXPECT_TRUE(g.host.fullscreen());
        alt_enter();
        check = "back in the window";
    });
    g.at(t + 0.2, [&] { EXPECT_FALSE(g.host.fullscreen()); });
    g.play_until(t + 0.3);
    EXPECT_EQ(checked, static_cast<int>(std::size(sizes)) + 2);
    EXPECT_GT(g.p.play.pass_count, 0);
    const double lag = g.lag(0.1, t + 0.3);
    figure("resizing and full screen: real minus game time", lag * 1000, "ms");
    EXPECT_GT(lag, -kFrameSlack);
    EXPECT_LT(lag, 1.0);
}

// The centre pixel of the window's picture, 0xRRGGBB.
std::uint32_t centre_pixel(const SdlHost& host) {
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = host.window_pixels(w, h);
    if (px.empty()) return 0xDEAD;
    return px[static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + static_cast<std::size_t>(w / 2)] &
           0xFFFFFF;
}

// Whatever the window system or the renderer kept of a minimised window, the picture is drawn
// again when it comes back, with what changed meanwhile, though nothing changes after.
TEST(WindowDuringPlay, RestoredTheWindowIsDrawnAgainWithWhatChangedWhileMinimised) {
    std::ostringstream notices;
    SdlHost host(quiet(notices));
    TapHost tap(host);
    Machine m(tap);
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.set_palette_entry(0, 20);  // the background, dark red
    settle(m);
    SDL_Window* w = host.window().sdl();
    const double t0 = m.pacer.now();
    bool pushed = false;
    std::uint32_t before = 0, while_minimised = 0, restored = 0;
    std::uint64_t pictures_minimised = 0;
    tap.at(t0 + 0.1, [&] {
        before = centre_pixel(host);
        SDL_MinimizeWindow(w);
    });
    tap.at(t0 + 0.2, [&] {
        pushed = !(SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED);
        if (pushed) window_event(w, SDL_WINDOWEVENT_MINIMIZED);
    });
    tap.at(t0 + 0.3, [&] { m.screen.set_palette_entry(0, 63 * 256); });  // green, drawn while hidden
    tap.at(t0 + 0.4, [&] {
        while_minimised = centre_pixel(host);
        pictures_minimised = host.pictures_drawn();
        SDL_RestoreWindow(w);
        if (pushed) window_event(w, SDL_WINDOWEVENT_RESTORED);
    });
    tap.at(t0 + 0.6, [&] {
        restored = centre_pixel(host);
        throw EndOfStretch{};
    });
    try {
        m.wait_any_key();
    } catch (const EndOfStretch&) {}
    std::printf("[ state    ] centre pixel %06X before, %06X while minimised (%s), %06X restored\n", before,
                while_minimised, pushed ? "pushed event" : "window system", restored);
    EXPECT_EQ(before, 0x510000u);
    EXPECT_EQ(restored, 0x00FF00u);
    EXPECT_GT(host.pictures_drawn(), pictures_minimised);
}

// Under SDL's dummy video driver a window cannot really be minimised: the event SDL would send is
// pushed instead, which hides the window from its renderer as a real minimise does.
TEST(WindowDuringPlay, MinimisedTheClockRunsOnAndPlayNeitherFreezesNorRaces) {
    WindowPlay g;
    SDL_Window* w = g.host.window().sdl();
    bool pushed = false;
    std::uint64_t pictures_at_restore = 0;
    std::size_t frames_at_minimise = 0;
    Clock::time_point minimised_at{};
    g.at(0.2, [&] { SDL_MinimizeWindow(w); });
    g.at(0.3, [&] {  // the window system has answered by now, if it can
        pushed = !(SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED);
        if (pushed) window_event(w, SDL_WINDOWEVENT_MINIMIZED);
        minimised_at = Clock::now();
        frames_at_minimise = g.tap.frames.size();
    });
    g.at(0.5, [&] {
        const double real = seconds_between(minimised_at, Clock::now());
        figure("frames per real second while minimised",
               static_cast<double>(g.tap.frames.size() - frames_at_minimise) / real, "");
        // A stall while minimised (the system held us): its lag is dropped, not raced through.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    });
    g.at(0.8, [&] {
        SDL_RestoreWindow(w);
        if (pushed) window_event(w, SDL_WINDOWEVENT_RESTORED);
    });
    g.at(0.9, [&] {
        EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED);
        pictures_at_restore = g.host.pictures_drawn();
    });
    g.play_until(1.2);
    std::printf("[ state    ] minimised %s\n",
                pushed ? "by a pushed event (the video driver cannot)" : "by the window system");
    EXPECT_GT(g.host.pictures_drawn(), pictures_at_restore) << "nothing drawn after the restore";
    const double before_stall = g.lag(0.3, 0.49), after_stall = g.lag(0.55, 1.2);
    figure("minimised: real minus game time over 0.19 s before the stall", before_stall * 1000, "ms");
    figure("after a 250 ms stall: real minus game time over the next 0.65 s", after_stall * 1000, "ms");
    EXPECT_GT(before_stall, -kFrameSlack);  // never ahead of real time
    EXPECT_LT(before_stall, 1.0);           // nor frozen
    // The pacer catches up at most Pacer::kMaxLag of a stall, and drops the rest.
    EXPECT_GT(after_stall, -Pacer::kMaxLag - kFrameSlack);
    EXPECT_LT(after_stall, 1.0);
}

}  // namespace
}  // namespace zk
