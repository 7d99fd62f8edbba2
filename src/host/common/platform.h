// What a device offers the host kit: a clock, one place to wait, raw events, a place to show
// pixels, a sound stream to feed, the pointer, full screen and files. Every rule between the game
// and the device (pointer policy, host keys, blink, letterboxing, sharp scaling, the tone join
// rule, the gamepad table) is the kit's (frontend.h); an adapter only moves bytes and events.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "boundary/host.h"
#include "host/common/picture.h"

namespace zk {

// --- raw events, as the device saw them -------------------------------------------------------

// Keys by their place on a PC keyboard, whatever the layout calls them. Printable characters
// arrive as Text, not as keys: only keys the game or the host needs by name are here.
enum class KeyId : std::uint8_t {
    unknown,
    escape,
    enter,
    backspace,
    tab,
    space,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    // The keypad: with Num Lock off its digits are the movement keys (the kit decides).
    kp_0,
    kp_1,
    kp_2,
    kp_3,
    kp_4,
    kp_5,
    kp_6,
    kp_7,
    kp_8,
    kp_9,
    kp_period,
    kp_enter,
    print_screen,
    pause,
    other,  // a key with no name here (a letter, a digit...): it still resumes a paused game
};

// Modifier keys held, as bits.
enum Mod : unsigned {
    kModShift = 1u << 0,
    kModCtrl = 1u << 1,
    kModAlt = 1u << 2,
    kModGui = 1u << 3,  // the Windows / Command key
    kModNumLock = 1u << 4,
};

// The pointer moved. While captured (relative mode) these are raw counts; otherwise the pointer's
// own motion in window pixels. Only dx reaches the game; dy is kept for the gamepad's sake.
struct PointerMotion {
    int dx = 0, dy = 0;
};
// A mouse button: 0 left, 1 right, 2 middle (others are not sent).
struct PointerButton {
    int button = 0;
    bool down = false;
};
struct KeyDown {
    KeyId key = KeyId::unknown;
    unsigned mods = 0;    // Mod bits
    bool repeat = false;  // the key is held and the system repeats it
};
// Typed text in UTF-8 (the kit maps it to code page 437 and drops what has no code).
struct Text {
    std::string utf8;
};
struct Focus {
    bool gained = false;  // false: the window lost the keyboard focus
};
// The output's size in pixels (the drawable size, HiDPI included): told at the first poll, and
// whenever it changes. The kit lays every frame out for the last size told.
struct Resized {
    int width = 0, height = 0;
};
// Hidden or minimised (false), shown again (true).
struct Visibility {
    bool visible = true;
};
// What was shown is lost (uncovered, a lost GPU context): the next frame must be drawn whole.
struct Exposed {};
// The window was closed, or SIGINT/SIGTERM arrived.
struct Quit {};
// Game controllers, numbered by the adapter (an id that stays the same while the pad is plugged).
enum class PadButton : std::uint8_t { a, b, x, y, start, back, dpad_up, dpad_down, dpad_left, dpad_right };
enum class PadAxis : std::uint8_t { left_x, left_y };
struct PadButtonChange {
    int pad = 0;
    PadButton button = PadButton::a;
    bool down = false;
};
struct PadAxisMotion {
    int pad = 0;
    PadAxis axis = PadAxis::left_x;
    double value = 0;  // -1..1, right and down positive
};
struct PadAdded {
    int pad = 0;
};
struct PadRemoved {
    int pad = 0;
};
// The sound device went away (unplugged, the server ended). The stream is closed: the kit plays
// on silently with the same timing and calls open_audio again from time to time.
struct AudioLost {};
// A finger on a touch screen: where (in the device's units, a browser's CSS pixels) and when (on
// the platform's clock). The kit makes a touchpad of it (input_rules.h).
struct TouchPoint {
    enum class Phase : std::uint8_t { down, move, up, cancel };
    Phase phase = Phase::down;
    int id = 0;
    double x = 0, y = 0, t = 0;
};

using PlatformEvent = std::variant<PointerMotion, PointerButton, KeyDown, Text, Focus, Resized, Visibility, Exposed,
                                   Quit, PadButtonChange, PadAxisMotion, PadAdded, PadRemoved, AudioLost, TouchPoint>;

// --- a picture to show ------------------------------------------------------------------------

// A rectangle of the output, in pixels.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// How the picture is scaled on a GPU, the same look as SharpScaler: blown up by whole numbers
// (kx, ky, nearest pixels) to at least the letterbox's size, then linearly down the last fraction.
// When the blow-up already is the letterbox's size (integer scaling, or an exact fit) the second
// step is a plain copy.
struct SharpSteps {
    int kx = 1, ky = 1;
    bool exact = false;  // picture.width * kx == letterbox.w and picture.height * ky == letterbox.h
};

class OutputPainter;   // the kit's processor scaler, for adapters without a GPU (frontend.h)
class OnScreenNotice;  // the host's line over the picture (notice.h)

// One picture for the output, everything already decided by the kit. An adapter shows it one of
// three ways: hands `picture` to a frontend that scales it itself (libretro); uploads `picture`'s
// changed boxes and scales by `steps` into `letterbox` on a GPU; or, drawing on the processor,
// asks `painter` to write the output's changed boxes into a buffer of the output's size.
struct Frame {
    const Picture* picture = nullptr;  // at its own size: 320 x 200 graphics, 640 x 400 text
    // The boxes of `picture` that differ from the last frame shown; all of it when `whole`.
    const std::vector<Box>* changed = nullptr;
    bool whole = true;         // the output must be drawn again entirely (first frame, resize, Exposed)
    int out_w = 0, out_h = 0;  // the output size the kit laid the picture out for (last Resized)
    Rect letterbox;            // where the picture goes; black around it
    SharpSteps steps;
    OutputPainter* painter = nullptr;
    // The host's line over the output (volume, screenshot, pause), or null when none shows; the
    // painter draws it, a GPU adapter blends its draw_layer() at its box(). `now` is its time.
    const OnScreenNotice* notice = nullptr;
    double now = 0;
};

// --- sound --------------------------------------------------------------------------------------

// The kit's sound, pulled by the device. render() may be called from any thread (SDL's audio
// callback), from the adapter's own loop (the page feeding its AudioWorklet), or once per frame
// with exactly the frame's share (a libretro core's batch callback). `now` is the platform's
// now() at which these samples are being produced (for a core, the frame's time): the kit keeps
// its sample clock locked to it.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void render(float* out, int n, double now) = 0;
};

struct AudioOpened {
    int rate = 0;         // samples per second, mono float; 0: no sound (why_not says why)
    int buffer = 0;       // how many samples one pull asks for, at most (for the kit's latency)
    std::string why_not;  // "the dummy audio driver", SDL's error...
    // Pulled exactly once a frame, each pull the frame's share at the frame's own time (a libretro
    // core): no latency to hide, and the sample clock never slides.
    bool exact = false;
};

// What became of a file saved: where it went (a path), or where it could not go and why.
struct Saved {
    bool ok = false;
    std::string where;  // the path written; when it failed, the folder (may be empty)
    std::string why;    // when it failed, in a few words
};

// What the device's own frontend may keep for itself (a libretro frontend keeps them all).
enum class FrontendFeature : std::uint8_t {
    host_keys,  // fullscreen, pause, volume, screenshots: the kit drops those keys unused
    pointer,    // the pointer reaches the game always; the kit never captures or releases it
    notices,    // the host's lines go to FrontendOptions::notices only, never over the picture
};

// --- the device ----------------------------------------------------------------------------

class Platform {
public:
    virtual ~Platform() = default;

    // Monotonic seconds since an arbitrary origin (the kit takes its own origin from it).
    virtual double now() = 0;
    virtual TimeOfDay time_of_day() = 0;
    // The program's one yield point: return at time t (now() >= t) or earlier when an event is
    // waiting. The desktop sleeps here; a loop-owning platform (the page, a libretro core) yields
    // its fiber here and resumes the program at its next frame. t may be in the past (return at
    // once, but still let a loop-owning platform breathe if it has not for a frame).
    virtual void wait_until(double t) = 0;
    // Appends the events that arrived since the last call, in order; never waits.
    virtual void poll(std::vector<PlatformEvent>& events) = 0;
    // Shows the frame now. Called only when something changed.
    virtual void show(const Frame& frame) = 0;
    // Whether a frame shown reaches the player at once (a window: the kit then shows each change
    // as soon as it is drawn), or only when the wait hands the thread back to the loop that owns
    // it (a page's animation frame, a libretro frame: the kit shows once a frame of game time).
    // A platform whose clock stands still inside its frame must say false: the kit would otherwise
    // hold a change for a moment that never comes.
    virtual bool shows_at_once() const { return true; }

    // Opens the sound stream, which pulls from `source` from then on (running at once). Called
    // again after AudioLost; close_audio() before the source goes away.
    virtual AudioOpened open_audio(AudioSource& source) = 0;
    // Runs or stops the open stream (stopped when nothing sounds, so that an idle program costs
    // nothing); the kit restarts it ahead of the next tone.
    virtual void run_audio(bool on) = 0;
    virtual void close_audio() = 0;

    // Relative pointer, hidden, confined (true) or the free system pointer (false). Returns
    // whether that is now so (a platform may refuse: no pointer, a browser without a gesture).
    virtual bool capture_pointer(bool on) = 0;
    virtual void set_fullscreen(bool on) = 0;
    virtual bool fullscreen() const = 0;
    // Saves a file the player asked for (a screenshot) under a free name like `name` (adding -2,
    // -3 ... rather than replacing one), wherever this platform keeps them (the pictures folder,
    // a download). May be called from the kit's writer thread.
    virtual Saved save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) = 0;
    // Told whenever it changes: a click now takes the pointer (in play, while it is free). A
    // platform that may capture only while it handles the player's gesture asks for it then.
    virtual void click_takes_pointer(bool on) { (void)on; }
    // Whether the device's frontend keeps this for itself; a window keeps none.
    virtual bool frontend_owns(FrontendFeature f) const {
        (void)f;
        return false;
    }

    // --- what a platform with no real time needs (the headless runner, a libretro core); the
    // defaults are a window's. With no real time, now() is the game time told, the play clock is
    // the game time, and the kit waits only until each game time as it is told (the runner returns
    // at once, a core's frame ends there).
    virtual bool real_time() const { return true; }
    // The game time, before every pump.
    virtual void game_time(double t) { (void)t; }
    // Each tone as the game queued it, in game time (whether or not a sound stream plays it).
    virtual void tone(const ToneSchedule& t) { (void)t; }
    // The screen's mode changed, or the game ended on its error.
    virtual void event(const HostEvent& e) { (void)e; }
    // The program has ended, or is quitting: its last screen.
    virtual void finished(const Screen& screen) { (void)screen; }
};

}  // namespace zk
