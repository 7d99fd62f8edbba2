#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <thread>

#include "host/sdl/sdl_host.h"
#include "host/sdl/window.h"
#include "input/keyboard.h"
#include "machine/machine.h"
#include "sdl_events.h"

namespace zk {
namespace {

using namespace zk::testing;

class SdlHostTest : public ::testing::Test {
protected:
    SdlHostTest() : host(options(said)), m(host) {}
    static SdlHostOptions options(std::ostringstream& notices) {
        SdlHostOptions o;
        o.notices = &notices;
        return o;
    }
    void pump() { host.pump(m, PumpReason::running); }
    std::vector<std::string> keys() { return testing::take_keys(m.keyboard); }
    int motion_count() {
        MouseRegisters r;
        r.m1 = 11;
        m.mouse_driver_call(r);
        return r.m3;
    }
    // Function 5 for a button: (buttons down, presses since the last request).
    std::pair<int, int> press_info(int b) {
        MouseRegisters r;
        r.m1 = 5;
        r.m2 = static_cast<std::int16_t>(b);
        m.mouse_driver_call(r);
        return {r.m1, r.m2};
    }

    std::ostringstream said;
    SdlHost host;
    Machine m;
};

TEST_F(SdlHostTest, KeysArriveOnceInTheBufferInOrder) {
    key_down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    key_down(SDLK_h, SDL_SCANCODE_H, KMOD_LSHIFT);  // its character comes as text input only
    text("H");
    text("\xC3\xA9\xE2\x82\xAC");  // é (CP437 130) and a euro sign, which has no code
    key_down(SDLK_UP, SDL_SCANCODE_UP);
    key_down(SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, true);  // held down: the PC's repeat
    key_down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
    key_down(SDLK_F12, SDL_SCANCODE_F12);
    pump();
    const std::vector<std::string> want = {
        "\x1b", "H", "\x82", keys::extended(72), keys::extended(72), "\r", keys::extended(134)};
    EXPECT_EQ(keys(), want);
}

TEST_F(SdlHostTest, HostKeysNeverReachTheGame) {
    host.playing(true);
    key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    key_down(SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL);
    key_down(SDLK_F10, SDL_SCANCODE_F10);  // F10 alone is the game's
    pump();
    EXPECT_EQ(keys(), std::vector<std::string>{keys::extended(68)});
    EXPECT_FALSE(host.pointer_captured());
}

TEST_F(SdlHostTest, MotionAndButtonsReachTheMouseDriver) {
    motion(5);
    motion(-2);
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_RIGHT, true);
    button(SDL_BUTTON_RIGHT, false);
    button(SDL_BUTTON_RIGHT, true);
    pump();
    EXPECT_EQ(motion_count(), 3);
    EXPECT_EQ(motion_count(), 0);
    EXPECT_EQ(press_info(0), std::make_pair(3, 1));  // left and right down, one left press
    EXPECT_EQ(press_info(1), std::make_pair(3, 2));
    button(SDL_BUTTON_LEFT, false);
    button(SDL_BUTTON_RIGHT, false);
    pump();
    EXPECT_EQ(press_info(0), std::make_pair(0, 0));
}

TEST_F(SdlHostTest, PointerIsCapturedDuringPlayAndReleasedByCtrlF10OrFocusLoss) {
    EXPECT_FALSE(host.pointer_captured());
    host.playing(true);
    EXPECT_TRUE(host.pointer_captured());

    // Held down when the pointer is let go: the game sees the button come up.
    button(SDL_BUTTON_LEFT, true);
    key_down(SDLK_F10, SDL_SCANCODE_F10, KMOD_RCTRL);
    pump();
    EXPECT_FALSE(host.pointer_captured());
    EXPECT_EQ(press_info(0), std::make_pair(0, 1));
    motion(7);  // the pointer is free: the funnel stays put
    pump();
    EXPECT_EQ(motion_count(), 0);

    // The click that takes the pointer back is not the game's, nor is its release.
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_LEFT, false);
    pump();
    EXPECT_TRUE(host.pointer_captured());
    EXPECT_EQ(press_info(0), std::make_pair(0, 0));
    motion(-4);
    pump();
    EXPECT_EQ(motion_count(), -4);

    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    pump();
    EXPECT_FALSE(host.pointer_captured());

    host.playing(false);
    EXPECT_FALSE(host.pointer_captured());
    button(SDL_BUTTON_LEFT, true);  // off the play screens a click is just a click
    pump();
    EXPECT_FALSE(host.pointer_captured());
    EXPECT_EQ(press_info(0), std::make_pair(1, 1));
}

TEST_F(SdlHostTest, QuitThrowsFromPumpAndCutsSleepShort) {
    pump();
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    host.sleep_until(host.monotonic_seconds() + 3600);  // returns at once: a quit is waiting
    EXPECT_THROW(pump(), QuitRequested);
}

TEST_F(SdlHostTest, PresentDrawsOnlyWhatChanged) {
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    host.present(m.screen);
    const auto first = host.pictures_drawn();
    EXPECT_EQ(first, 1u);
    EXPECT_GE(host.first_picture_at(), 0.0);
    host.present(m.screen);
    EXPECT_EQ(host.pictures_drawn(), first);
    m.screen.set_palette_entry(0, 20);
    host.present(m.screen);
    EXPECT_EQ(host.pictures_drawn(), first + 1);
    window_event(SDL_WINDOWEVENT_EXPOSED);
    pump();
    host.present(m.screen);
    EXPECT_EQ(host.pictures_drawn(), first + 2);
}

TEST_F(SdlHostTest, DummyAudioIsTold) {
    EXPECT_FALSE(host.sound_active());
    const std::string notice = said.str();
    EXPECT_NE(notice.find("no sound"), std::string::npos);
    EXPECT_EQ(notice.find('\n'), notice.size() - 1) << notice;  // one line
    host.speaker({0, 0, 0.05, 400, 400, 1});                    // goes nowhere, and says nothing more
    EXPECT_EQ(said.str(), notice);
}

// The picture in the window: 4:3, letterboxed, palette colours expanded to 8 bits.
TEST(SdlWindow, LetterboxesThePictureAt4To3) {
    std::ostringstream notices;
    SdlHostOptions o;
    o.width = 1000, o.height = 600;  // wider than 4:3: bars left and right (and within the screen)
    o.notices = &notices;
    SdlHost host(o);
    Machine m(host);
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.set_palette_entry(0, 65536 * 21 + 63);  // red 63, blue 21
    m.screen.set_pixel_unmetered(0, 0, 15);
    host.present(m.screen);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = host.window_pixels(w, h);
    ASSERT_EQ(w, 1000);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(w) * h) << SDL_GetError();
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(50, 300), 0x000000u);  // the bar: 1000 - 800 = 200, 100 each side
    EXPECT_EQ(at(99, 300), 0x000000u);
    EXPECT_EQ(at(500, 300), 0xFF0055u);  // the background: (63, 0, 21) * 255 / 63
    EXPECT_EQ(at(950, 300), 0x000000u);
    EXPECT_EQ(at(101, 1), 0xFFFFFFu);  // pixel (0, 0) is 2.5 x 3 window pixels: sharp
    EXPECT_EQ(at(104, 1), 0xFF0055u);
}

// What the window shows, read back from its renderer.
std::vector<std::uint32_t> window_pixels(SdlHost& host) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px = host.window_pixels(w, h);
    EXPECT_EQ(px.size(), static_cast<std::size_t>(w) * h) << SDL_GetError();
    return px;
}

// A window brought up to date picture by picture, with only what changed scaled and uploaded,
// shows what a new window shows of the last screen: at a size that blends the seams.
TEST(SdlWindow, APictureBroughtUpToDateShowsTheWholeScreen) {
    std::ostringstream notices;
    SdlHostOptions o;
    o.width = 1000, o.height = 750;
    o.notices = &notices;
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    SpriteImage block = SpriteImage::for_size(9, 7);
    std::vector<std::uint32_t> kept;
    {
        SdlHost host(o);
        host.present(s);
        s.fill_box(40, 30, 47, 33, 12);
        host.present(s);
        s.draw_line(0, 199, 319, 0, 14);
        s.capture_sprite(38, 28, 46, 34, block);
        host.present(s);
        s.put_sprite(200, 100, block, put_xor);
        s.fill_box(40, 30, 47, 33, 0);
        host.present(s);
        s.set_palette_entry(14, 63);
        s.put_sprite(311, 193, block, put_copy);
        host.present(s);
        ASSERT_EQ(host.pictures_drawn(), 5u);
        kept = window_pixels(host);
    }
    SdlHost fresh(o);
    fresh.present(s);
    const std::vector<std::uint32_t> whole = window_pixels(fresh);
    ASSERT_EQ(kept.size(), whole.size());
    EXPECT_TRUE(kept == whole);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// --integer-scaling: whole multiples of the height at 4:3, wider borders; and no window past 8K,
// whatever is asked.
TEST(SdlWindow, IntegerScalingAndTheLargestWindow) {
    std::ostringstream notices;
    SdlHostOptions o;
    o.notices = &notices;
    o.integer_scaling = true;
    SdlHost host(o);
    Machine m(host);
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.set_palette_entry(0, 63 * 65536);  // blue: the picture against black borders
    host.present(m.screen);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = host.window_pixels(w, h);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(w) * h);
    auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(480, 59), 0x000000u);  // 800 x 600: three times 200 rows, 60 rows of border
    EXPECT_EQ(at(480, 60), 0x0000FFu);
    EXPECT_EQ(at(480, 659), 0x0000FFu);
    EXPECT_EQ(at(480, 660), 0x000000u);
    EXPECT_EQ(at(79, 360), 0x000000u);  // and 4:3 of it wide, 80 columns of border each side
    EXPECT_EQ(at(80, 360), 0x0000FFu);
    EXPECT_EQ(at(879, 360), 0x0000FFu);
    EXPECT_EQ(at(880, 360), 0x000000u);

    SdlHostOptions big;
    big.notices = &notices;
    big.width = 16000, big.height = 9000;
    SdlHost huge(big);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(huge.window().sdl(), &ww, &wh);
    EXPECT_LE(ww, 7680);
    EXPECT_LE(wh, 4320);
    SDL_SetWindowSize(huge.window().sdl(), 30000, 30000);
    SDL_GetWindowSize(huge.window().sdl(), &ww, &wh);
    EXPECT_LE(ww, 7680);
    EXPECT_LE(wh, 4320);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The host's line over the window's picture (here the window surface): the band across the top
// darkened with white text, the game's screen untouched, and gone again after its moment.
TEST(SdlWindow, TheHostsLineShowsOverThePictureAndGoes) {
    std::ostringstream notices;
    SdlHostOptions o;
    o.notices = &notices;
    SdlHost host(o);
    Machine m(host);
    m.screen.set_screen_mode(Screen::kGraphicsMode);
    m.screen.set_palette_entry(0, 63 * 65536);  // blue
    host.present(m.screen);
    const std::uint64_t version = m.screen.version();
    int w = 0, h = 0;
    const std::vector<std::uint32_t> before = host.window_pixels(w, h);
    key_down(SDLK_F8, SDL_SCANCODE_F8, KMOD_LCTRL);
    host.pump(m, PumpReason::running);
    host.present(m.screen);
    const std::vector<std::uint32_t> with = host.window_pixels(w, h);
    ASSERT_EQ(with.size(), before.size());
    auto at = [&](const std::vector<std::uint32_t>& px, int x, int y) {
        return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
    };
    int white = 0;
    for (int x = 0; x < w; ++x) white += at(with, x, 10) == 0xFFFFFFu || at(with, x, 12) == 0xFFFFFFu;
    EXPECT_GT(white, 0) << "the text";
    EXPECT_LT(at(with, 2, 2) & 0xFF, 0xFFu) << "the band, darkened";
    EXPECT_EQ(at(with, w / 2, h / 2), 0x0000FFu) << "the picture under the band is the game's";
    EXPECT_EQ(m.screen.version(), version);
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    host.pump(m, PumpReason::running);
    host.present(m.screen);
    EXPECT_TRUE(host.window_pixels(w, h) == before);
}

}  // namespace
}  // namespace zk
