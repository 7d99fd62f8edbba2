/*
 * Checks which key presses the SDL host keeps for itself and what they do, then that volume, mute
 * and the start options reach the sound stream and the window. The first test calls the mapping
 * alone. The fixture's tests queue SDL events, which take effect only when pump() hands them to
 * the host or to the machine's keyboard buffer, and finish_screenshots() must follow before files
 * and notices are compared. Notices go to a string stream that has to outlive the host writing to
 * it. The audio test changes process-wide state, the SDL driver variable and the audio subsystem,
 * so it restores the variable when done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/common/picture.h"
#include "host/common/png.h"
#include "host/sdl/keymap.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window.h"
#include "input/keyboard.h"
#include "machine/machine.h"
#include "sdl_events.h"

namespace zk {
namespace {

using namespace zk::testing;
namespace fs = std::filesystem;

// Either Ctrl key counts and Num Lock makes no difference, but Alt held with Ctrl cancels the
// match. F11 needs both its rows: alone it switches fullscreen, with Ctrl it lowers the volume.
TEST(HostKeys, CtrlWithF5F8F11F12AndPrintScreenAreTheHostsOnly) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode sc;
        Uint16 mod;
        HostKey want;
    };
    const Case cases[] = {
        {SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL, HostKey::screenshot},
        {SDLK_F5, SDL_SCANCODE_F5, KMOD_RCTRL | KMOD_NUM, HostKey::screenshot},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, HostKey::screenshot},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_LSHIFT, HostKey::screenshot},
        {SDLK_F8, SDL_SCANCODE_F8, KMOD_LCTRL, HostKey::mute},
        {SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL, HostKey::volume_down},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_RCTRL, HostKey::volume_up},
        {SDLK_F5, SDL_SCANCODE_F5, KMOD_NONE, HostKey::none},  // the game's own keys
        {SDLK_F8, SDL_SCANCODE_F8, KMOD_LSHIFT, HostKey::none},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, HostKey::none},
        {SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL | KMOD_LALT, HostKey::none},  // the desktop's
        {SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL, HostKey::release_pointer},
        {SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, HostKey::none},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, HostKey::none},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, HostKey::fullscreen},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, HostKey::fullscreen},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, HostKey::none},
        {SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, HostKey::fullscreen},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_NONE, HostKey::pause},
    };
    for (const Case& c : cases) {
        SDL_Keysym k{};
        k.sym = c.sym, k.scancode = c.sc, k.mod = c.mod;
        // The key name and modifier bits are printed on failure because the rows share this one
        // expectation.
        EXPECT_EQ(host_key(key_id(k), key_mods(k.mod)), c.want) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

// Members are built in the order they are declared, whatever the initialiser list says: options()
// reads said and folder, so both must stay above host, and m is built from host and must stay
// below it.
class HostKeysWindow : public ::testing::Test {
protected:
    HostKeysWindow() : folder(make_folder()), host(options()), m(host) {}
    ~HostKeysWindow() override { fs::remove_all(folder); }
    // Static, since it runs while the fixture is still being built. The process id keeps test
    // programs running at the same time apart, and the first remove_all clears what an earlier run
    // with the same id left, which would upset the count of shots.
    static fs::path make_folder() {
        const fs::path f = fs::temp_directory_path() / ("zk_host_keys_" + std::to_string(::getpid()));
        fs::remove_all(f);
        fs::create_directories(f);
        return f;
    }
    SdlHostOptions options() {
        SdlHostOptions o;
        o.notices = &said;
        o.screenshot_folder = folder.string();
        // A middle level leaves room to step both ways without meeting an end of the range.
        o.volume = 50;
        return o;
    }
    void pump() { host.pump(m, PumpReason::running); }
    std::vector<std::string> keys() { return testing::take_keys(m.keyboard); }
    std::vector<fs::path> shots() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
        // In the order they were written: the first name has no number.
        std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
            // Directory order is unspecified. Comparing length before text also puts a one-digit
            // suffix ahead of a two-digit one, where plain text order would put 10 before 2.
            return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
        });
        return out;
    }

    std::ostringstream said;
    fs::path folder;
    SdlHost host;
    Machine m;
};

TEST_F(HostKeysWindow, KeysActAndNeverReachTheGame) {
    host.playing(true);
    m.screen.fill_box(10, 20, 19, 29, 40);  // something to see in the shot
    host.present(m.screen);
    // Drops what the host said while starting, so that the list below holds only what the keys
    // caused.
    said.str("");
    key_down(SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL);
    key_down(SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL, true);  // held: still one shot
    key_down(SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN);
    key_down(SDLK_F8, SDL_SCANCODE_F8, KMOD_LCTRL);
    key_down(SDLK_F8, SDL_SCANCODE_F8, KMOD_LCTRL);
    key_down(SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL);
    key_down(SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL, true);  // held: the volume steps on
    key_down(SDLK_F12, SDL_SCANCODE_F12, KMOD_LCTRL);
    key_down(SDLK_F5, SDL_SCANCODE_F5);  // F5 alone is the game's
    pump();
    // Shots may still be unwritten after pump(); without this wait the files and their two notices
    // could be missing below.
    host.finish_screenshots();
    EXPECT_EQ(keys(), std::vector<std::string>{keys::extended(63)});
    // The two mute presses cancel out, then the level goes 50, 40, 30 with the held F11 and back
    // to 40 with F12.
    EXPECT_EQ(host.volume().level(), 40);
    EXPECT_FALSE(host.volume().muted());
    EXPECT_TRUE(host.pointer_captured());

    const auto files = shots();
    // Fatal on a mismatch, because files[0] and files[1] are indexed just below.
    ASSERT_EQ(files.size(), 2u);
    std::istringstream lines(said.str());
    // The volume is told at once, each shot when it is written.
    std::vector<std::string> want = {"zun-korba: volume 50, muted",
                                     "zun-korba: volume 50",
                                     "zun-korba: volume 40",
                                     "zun-korba: volume 30",
                                     "zun-korba: volume 40",
                                     "zun-korba: screenshot saved as " + files[0].string(),
                                     "zun-korba: screenshot saved as " + files[1].string()};
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    EXPECT_EQ(got, want);
    for (const auto& f : files) {
        EXPECT_TRUE(f.filename().string().rfind("zun-korba-", 0) == 0) << f;
        Picture shot;
        ASSERT_TRUE(read_png(f.string(), shot));
        EXPECT_EQ(shot.width, 960);  // the window's 4:3 picture
        EXPECT_EQ(shot.height, 720);
        // Every logical pixel at its centre is the picture's.
        Picture picture;
        render_picture(m.screen, Phases{}, picture);
        // Mismatches are counted so that a bad shot gives one failure, not up to 64000.
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                // A logical pixel is 3 window pixels wide and 3.6 high, so x = 0 samples column 1,
                // and rows 0, 1 and 199 sample 1, 5 and 718 after truncation.
                const int cx = x * 3 + 1, cy = static_cast<int>((y + 0.5) * 720 / 200);
                wrong += shot.argb[static_cast<std::size_t>(cy * 960 + cx)] !=
                         picture.argb[static_cast<std::size_t>(y * 320 + x)];
            }
        EXPECT_EQ(wrong, 0);
        // Guards against two blank pictures agreeing: (14, 24) lies inside the box drawn from (10,
        // 20) to (19, 29), and (30, 24) outside it.
        EXPECT_NE(picture.argb[24 * 320 + 14], picture.argb[24 * 320 + 30]);  // the box shows
    }
}

TEST_F(HostKeysWindow, AShotThatCannotBeWrittenIsOneLineAndPlayGoesOn) {
    fs::remove_all(folder);  // the folder is gone
    host.present(m.screen);
    said.str("");
    key_down(SDLK_F5, SDL_SCANCODE_F5, KMOD_LCTRL);
    // Queued behind the failing shot, so its arrival in the buffer shows that the same pump()
    // carried on.
    text("a");
    pump();
    host.finish_screenshots();
    EXPECT_EQ(keys(), std::vector<std::string>{"a"});
    const std::string line = said.str();
    // Only the start of the line is compared, as the reason after the colon depends on the system.
    EXPECT_EQ(line.rfind("zun-korba: cannot save a screenshot in " + folder.string() + ": ", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    fs::create_directories(folder);  // for the fixture's clean-up
}

// The samples SDL's disk driver writes for a long tone under a volume (mono 32-bit floats).
std::vector<float> record_tone(int volume, bool muted, const fs::path& file) {
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "5", 1);
    // Declared outside the block below so that it outlives the host. The block ends before the
    // file is read, so the host is gone and its output finished by then.
    std::ostringstream said;
    {
        SdlHostOptions o;
        o.notices = &said;
        o.volume = volume;
        o.muted = muted;
        SdlHost host(o);
        EXPECT_TRUE(host.sound_active()) << said.str();
        ToneSchedule t;
        // The tone starts 0.05 s ahead and lasts 0.3 s, so it is over at about 0.35 s, inside the
        // 0.45 s sleep.
        t.host_start = host.monotonic_seconds() + 0.05;
        t.length = 0.3, t.frequency = 440, t.requested_hz = 440, t.ticks = 5.46;
        host.speaker(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
    }
    std::ifstream f(file, std::ios::binary);
    std::vector<float> samples;
    // A trailing piece shorter than one float fails the read and is dropped.
    float s;
    while (f.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
}

// Audio is counted per initialisation: all of them are undone so
// that the next one takes the driver named now.
void close_audio() {
    while (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(AudioGain, MuteSilencesTheStreamAndTheVolumeScalesIt) {
    const char* was = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because setenv may invalidate the pointer getenv gave. Unset and empty both
    // become an empty string, and both end as unset.
    const std::string saved = was ? was : "";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    close_audio();  // another test may have opened the dummy driver
    const fs::path file = fs::temp_directory_path() / ("zk_audio_gain_" + std::to_string(::getpid()) + ".raw");
    // The largest swing either way from zero; an empty recording also gives 0.
    auto peak = [](const std::vector<float>& v) {
        float p = 0;
        for (float x : v) p = std::max(p, std::abs(x));
        return p;
    };
    // The three recordings share one file, so each is read into memory before the next begins.
    const float full = peak(record_tone(100, false, file));
    close_audio();
    const float half = peak(record_tone(50, false, file));
    close_audio();
    const std::vector<float> muted = record_tone(100, true, file);
    close_audio();
    fs::remove(file);
    if (saved.empty())
        ::unsetenv("SDL_AUDIODRIVER");
    else
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    // Makes sure there was a tone at all, which the division on the next line relies on.
    EXPECT_GT(full, 0.05f);
    EXPECT_NEAR(half / full, 0.5f, 0.03f);
    // Needed beside the zero peak, since a recording with no samples would have that peak too.
    EXPECT_GT(muted.size(), 4800u);  // the stream ran
    EXPECT_EQ(peak(muted), 0.0f);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The first host is destroyed at the end of its block, before the second opens with the same
// options and only fullscreen changed.
TEST(HostOptions, SizeFullscreenVolumeAndMuteAtStart) {
    std::ostringstream said;
    SdlHostOptions o;
    o.notices = &said;
    o.width = 640, o.height = 480;
    o.volume = 30;
    o.muted = true;
    {
        SdlHost host(o);
        int w = 0, h = 0;
        SDL_GetWindowSize(host.window().sdl(), &w, &h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_FALSE(host.fullscreen());
        EXPECT_EQ(host.volume().level(), 30);
        EXPECT_TRUE(host.volume().muted());
        EXPECT_NE(SDL_GetWindowFlags(host.window().sdl()) & SDL_WINDOW_RESIZABLE, 0u);
    }
    o.fullscreen = true;
    SdlHost host(o);
    EXPECT_TRUE(host.fullscreen());
}

}  // namespace
}  // namespace zk
