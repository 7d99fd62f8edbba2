// The browser page as the host kit's platform: the page's events to raw events, pictures to the
// canvas, the kit's samples to the AudioWorklet, touches to the kit's touchpad.
#include "host/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/common/input_rules.h"
#include "host/common/notice.h"

// The page side (page.js).
extern "C" {
void zk_web_init();
void zk_web_draw(const std::uint8_t* rgba, int w, int h, int x0, int y0, int x1, int y1);
double zk_web_sleep(double ms, int frame);
void zk_web_wake();
void zk_web_time_of_day(int* out);
void zk_web_request_lock();
void zk_web_exit_lock();
void zk_web_set_fullscreen(int on);
int zk_web_is_fullscreen();
void zk_web_soft_keyboard(int on);
int zk_web_soft_keyboard_up();
int zk_web_audio_state();
double zk_web_audio_rate();
double zk_web_audio_frame();
void zk_web_audio_send(double at, const float* samples, int n);
int zk_web_download(const char* name, const std::uint8_t* bytes, int n);
}

namespace zk {
namespace {

constexpr double kYieldEvery = 1.0 / 60;  // hand the thread to the browser at least this often
// Waits further off than this many frames sleep on a timer (still screens wake less often); nearer
// ones end at an animation frame.
constexpr double kFramesOnTimer = 2.5;
constexpr double kIntervalGain = 0.1;  // how much of a new frame interval the measured one takes
constexpr double kSliceFrames = 1.5;   // the longest slice, in frames
constexpr double kAudioAhead = 0.04;   // samples rendered ahead of the audio clock
constexpr int kAudioChunk = 512;       // samples sent at least at once (about 11 ms)
constexpr int kClockReads = 16;        // calls of now() that one reading of the clock serves

WebPlatform* g_platform = nullptr;

// One code point, whatever its length in UTF-8: a key that types a character.
bool one_character(const char* s) {
    const auto c = static_cast<unsigned char>(s[0]);
    if (c == 0) return false;
    const std::size_t want = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    return want != 0 && std::strlen(s) == want;
}

// The browser's names of the keys that have no character (KeyboardEvent.key), as the kit's.
KeyId key_id(const char* key) {
    static const struct {
        const char* browser;
        KeyId id;
    } names[] = {{"Escape", KeyId::escape},
                 {"Esc", KeyId::escape},
                 {"Enter", KeyId::enter},
                 {"Backspace", KeyId::backspace},
                 {"Tab", KeyId::tab},
                 {"ArrowUp", KeyId::up},
                 {"ArrowDown", KeyId::down},
                 {"ArrowLeft", KeyId::left},
                 {"ArrowRight", KeyId::right},
                 {"Home", KeyId::home},
                 {"End", KeyId::end},
                 {"PageUp", KeyId::page_up},
                 {"PageDown", KeyId::page_down},
                 {"Insert", KeyId::insert},
                 {"Delete", KeyId::del},
                 {"Pause", KeyId::pause},
                 {"PrintScreen", KeyId::print_screen}};
    for (const auto& n : names)
        if (std::strcmp(key, n.browser) == 0) return n.id;
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        const int n = std::atoi(key + 1);
        if (n >= 1 && n <= 12) return static_cast<KeyId>(static_cast<int>(KeyId::f1) + n - 1);
    }
    return KeyId::unknown;
}

// An event queued while the program sleeps on a timer ends the sleep, as the kit's wait allows: a
// key on a still screen reaches the game now, not when the screen would have woken anyway.
void arrived() {
    if (g_platform && g_platform->events_waiting()) zk_web_wake();
}

}  // namespace
}  // namespace zk

// The page's events (page.js), each queued for the kit's next poll.
extern "C" {
EMSCRIPTEN_KEEPALIVE int zk_web_key(const char* key, const char* code, int mods) {
    const int kept = zk::g_platform && zk::g_platform->on_key(key, code, mods) ? 1 : 0;
    zk::arrived();
    return kept;
}
EMSCRIPTEN_KEEPALIVE void zk_web_screen_key(const char* name) {
    if (zk::g_platform) zk::g_platform->on_screen_key(name);
    zk::arrived();
}
EMSCRIPTEN_KEEPALIVE void zk_web_text(const char* utf8) {
    if (zk::g_platform) zk::g_platform->on_text(utf8);
    zk::arrived();
}
EMSCRIPTEN_KEEPALIVE void zk_web_button(int which, int down) {
    if (zk::g_platform) zk::g_platform->on_button(which, down != 0);
    zk::arrived();
}
EMSCRIPTEN_KEEPALIVE void zk_web_motion(int dx, int) {
    if (zk::g_platform) zk::g_platform->on_motion(dx);
    zk::arrived();
}
EMSCRIPTEN_KEEPALIVE void zk_web_lock_change(int locked) {
    if (zk::g_platform) zk::g_platform->on_lock_change(locked != 0);
    zk::arrived();
}
EMSCRIPTEN_KEEPALIVE void zk_web_focus_lost() {
    if (zk::g_platform) zk::g_platform->on_focus_lost();
    zk::arrived();
}
// type: 0 start, 1 move, 2 end, 3 cancel; x, y in CSS pixels, t in seconds on the page's clock.
EMSCRIPTEN_KEEPALIVE void zk_web_touch(int type, int id, double x, double y, double t) {
    if (zk::g_platform) zk::g_platform->on_touch(type, id, x, y, t);
    zk::arrived();
}
EMSCRIPTEN_KEEPALIVE void zk_web_gesture() {
    if (zk::g_platform) zk::g_platform->on_gesture();
    zk::arrived();
}
// A gamepad's change (the standard mapping): kind 0 added, 1 removed, 2 button `which` (the
// kit's PadButton) down or up, 3 axis `which` (0 across, 1 down) at `value`.
EMSCRIPTEN_KEEPALIVE void zk_web_pad(int kind, int pad, int which, double value) {
    if (zk::g_platform) zk::g_platform->on_pad(kind, pad, which, value);
    zk::arrived();
}
}

namespace zk {

WebPlatform::WebPlatform() {
    g_platform = this;
    zk_web_init();
    read_clock();
    last_yield_ = real_;
}

WebPlatform::~WebPlatform() { g_platform = nullptr; }

// The kit reads the clock several times for each of the game's requests, thousands of times a
// second, and each read is a call out to the page: real time is read afresh every kClockReads
// calls (a few microseconds of the game's work apart), at a wait past the slice and after every
// hand-over. Inside a slice the clock is also moved on by the waits, so it never goes back.
double WebPlatform::now() {
    if (++reads_ >= kClockReads) read_clock();
    return clock_;
}

void WebPlatform::read_clock() {
    real_ = emscripten_get_now() / 1000.0;
    clock_ = std::max(clock_, real_);
    reads_ = 0;
}

TimeOfDay WebPlatform::time_of_day() {
    int t[4] = {12, 0, 0, 0};
    zk_web_time_of_day(t);
    return {t[0], t[1], std::min(t[2], 59), std::clamp(t[3], 0, 99)};
}

// The browser runs its events, paints and plays only while the game's thread is handed back.
void WebPlatform::yield_to_browser(double seconds, bool frame) {
    if (before_yield_) before_yield_(before_yield_arg_);
    const double at = zk_web_sleep(std::max(0.0, seconds * 1000.0), frame ? 1 : 0);
    read_clock();
    last_yield_ = real_;
    if (at >= 0) {
        // Resumed at an animation frame: this slice runs to the frame's end. The interval is
        // measured from frames that follow each other (a display may run at 60, 120, 144 Hz).
        const double ts = at / 1000.0, d = ts - frame_at_;
        if (frame_at_ >= 0 && d > 0 && d < 1.5 * frame_interval_)
            frame_interval_ = std::clamp(frame_interval_ + (d - frame_interval_) * kIntervalGain, 1.0 / 480, 1.0 / 24);
        frame_at_ = ts;
        // The slice ends after the picture of the first frame boundary half a frame or more into
        // it (show() cuts it there), so that the input taken at its start is in that picture
        // whatever the phase of the game's frames against the display's; a slice that shows
        // nothing ends a frame and a half in.
        frame_end_ = ts + kSliceFrames * frame_interval_;
    } else {
        frame_end_ = -1;  // woken by a timer or a message: waits ahead go on to the next frame
    }
    feed_audio();
}

void WebPlatform::breathe() {
    now();  // real time, read every few calls
    if (real_ - last_yield_ >= kYieldEvery) yield_to_browser(0, false);
}

void WebPlatform::wait_until(double t) {
    // Inside the slice the time comes at once: the program runs ahead of real time to the end of
    // the frame it will be seen in. No event can arrive meanwhile (the page's scripts run only
    // at a hand-over).
    if (t <= frame_end_) {
        clock_ = std::max(clock_, t);
        return;
    }
    read_clock();
    // Time has passed already: nothing to wait for, unless the browser has waited a frame.
    if (t <= clock_) {
        breathe();
        return;
    }
    // Past the slice: the thread goes back to the browser until the next animation frame, or, for
    // a wait of several frames, on a timer (timers wake a little late, never early: to within a
    // millisecond, then the time comes at once). An event that arrived ends the wait.
    while (events_.empty()) {
        const double ahead = t - real_;
        if (ahead <= 0.001 || t <= frame_end_) {
            clock_ = std::max(clock_, t);
            return;
        }
        if (ahead > kFramesOnTimer * frame_interval_)
            yield_to_browser(ahead, false);
        else
            yield_to_browser(ahead, true);  // a hidden page has no frames: a timer for `ahead` then
    }
}

void WebPlatform::poll(std::vector<PlatformEvent>& events) {
    events.insert(events.end(), events_.begin(), events_.end());
    events_.clear();
}

void WebPlatform::show(const Frame& frame) {
    if (frame_end_ >= 0 && clock_ >= frame_at_ + 0.5 * frame_interval_) frame_end_ = clock_;
    // The compositor scales the picture (CSS, sharp): the canvas takes it at its own size, and
    // only the boxes that changed are turned into its bytes and put.
    const Picture& p = *frame.picture;
    const std::size_t n = p.argb.size();
    const bool whole = frame.whole || !frame.changed || rgba_.size() != n || p.width != shown_w_;
    rgba_.resize(n);
    shown_w_ = p.width;
    Box all{0, 0, p.width, p.height};
    Box dirty{p.width, p.height, 0, 0};
    auto convert = [&](const Box& b) {
        for (int y = b.y0; y < b.y1; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width);
            // 0xAARRGGBB words to the canvas's R, G, B, A bytes: little-endian words 0xFFBBGGRR.
            for (std::size_t i = row + static_cast<std::size_t>(b.x0); i < row + static_cast<std::size_t>(b.x1); ++i) {
                const std::uint32_t c = p.argb[i];
                rgba_[i] = 0xFF000000u | (c & 0x0000FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
            }
        }
        dirty = {std::min(dirty.x0, b.x0), std::min(dirty.y0, b.y0), std::max(dirty.x1, b.x1),
                 std::max(dirty.y1, b.y1)};
    };
    if (whole) {
        convert(all);
    } else {
        for (const Box& b : *frame.changed) convert(b);
    }
    if (frame.notice) {
        // The kit's line over the picture, at the picture's own size (in the game's lettering):
        // its band taken from the picture again, then shaded and written on. The shade is the same
        // for each channel, so it draws on the canvas's byte order as on the kit's.
        const Box band = frame.notice->box(p.width, p.height, all, frame.now);
        if (band.x1 > band.x0 && band.y1 > band.y0) convert(band);
        frame.notice->draw(rgba_.data(), p.width, p.height, p.width, all, frame.now);
    }
    if (dirty.x1 <= dirty.x0 || dirty.y1 <= dirty.y0) return;
    zk_web_draw(reinterpret_cast<const std::uint8_t*>(rgba_.data()), p.width, p.height, dirty.x0, dirty.y0, dirty.x1,
                dirty.y1);
}

// --- sound

int WebPlatform::audio_state() const { return zk_web_audio_state(); }

AudioOpened WebPlatform::open_audio(AudioSource& source) {
    if (zk_web_audio_state() == 0) return {0, 0, "the browser has no Web Audio"};
    source_ = &source;
    audio_on_ = true;
    rate_ = zk_web_audio_rate();
    next_frame_ = -1;
    // The samples are pulled once a frame, so a pull asks for a frame's worth, or kAudioChunk.
    pull_ = std::max(kAudioChunk, static_cast<int>(std::ceil(rate_ * kYieldEvery)));
    return {static_cast<int>(std::lround(rate_)), pull_, {}};
}

void WebPlatform::run_audio(bool on) {
    audio_on_ = on;
    if (on) next_frame_ = -1;  // the kit takes its clock afresh from the next pull
}

void WebPlatform::close_audio() {
    source_ = nullptr;
    audio_on_ = false;
}

// Keeps the worklet's queue a little ahead of the audio clock with the kit's samples. Runs
// whenever the game hands the thread back, at least once a frame. Before the first gesture the
// context is suspended and nothing is pulled: the kit plays silently with the same timing.
void WebPlatform::feed_audio() {
    if (!source_ || !audio_on_ || zk_web_audio_state() != 2) return;
    const auto frame_now = static_cast<std::int64_t>(zk_web_audio_frame());
    const auto target = frame_now + static_cast<std::int64_t>(kAudioAhead * rate_);
    // Starting, or behind the clock (the page was busy or hidden): from now on, what could not be
    // heard in time is not sent. The first pull is one pull's worth, at the end of the queue, as
    // every later one is: the kit's sample clock starts where it stays, no further ahead than a
    // pull (from a full queue's worth it would slide back over seconds, and a tone laid meanwhile
    // would lose its start).
    if (next_frame_ < frame_now) next_frame_ = std::max(frame_now, target - pull_);
    const auto n = static_cast<int>(target - next_frame_);
    if (n < kAudioChunk) return;
    samples_.resize(static_cast<std::size_t>(n));
    // On real time: the tones' times, taken up to a frame ahead of it, then sound when they should.
    source_->render(samples_.data(), n, real_);
    zk_web_audio_send(static_cast<double>(next_frame_), samples_.data(), n);
    next_frame_ += n;
}

// --- the pointer, full screen, files

bool WebPlatform::capture_pointer(bool on) {
    want_capture_ = on;
    if (!on) {
        if (locked_) zk_web_exit_lock();
        return true;
    }
    if (touch_seen_) return false;  // a touch screen has no pointer to capture
    zk_web_request_lock();          // granted at once where the page's last gesture is recent
    return locked_;
}

void WebPlatform::set_fullscreen(bool on) { zk_web_set_fullscreen(on ? 1 : 0); }
bool WebPlatform::fullscreen() const { return zk_web_is_fullscreen() != 0; }

Saved WebPlatform::save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    if (!zk_web_download(name.c_str(), bytes.data(), static_cast<int>(bytes.size())))
        return {false, {}, "the page cannot offer a download"};
    return {true, "the browser's downloads (" + name + ")", {}};
}

// --- the page's events

bool WebPlatform::on_key(const char* key, const char* code, int mods) {
    const unsigned m = ((mods & 1) ? kModCtrl : 0u) | ((mods & 2) ? kModAlt : 0u) | ((mods & 4) ? kModGui : 0u) |
                       ((mods & 8) ? kModShift : 0u);
    const bool character = one_character(key);
    KeyId id = character ? KeyId::other : key_id(key);
    if (id == KeyId::enter && std::strcmp(code, "NumpadEnter") == 0) id = KeyId::kp_enter;
    // The browser keeps its shortcuts; the page has no screenshot writer, so those keys are its too.
    const KeyClaim claim = claim_key(id, m, character, FrontendOwns{true, true});
    // While the soft keyboard's field has the focus, its input event brings the character.
    if (claim.kit && character && !zk_web_soft_keyboard_up()) events_.push_back(Text{key});
    if (claim.kit && !character) events_.push_back(KeyDown{id, m, false});
    return claim.kit && !claim.frontend && !(character && zk_web_soft_keyboard_up());
}

void WebPlatform::on_screen_key(const char* name) {
    if (std::strcmp(name, "Esc") == 0)
        events_.push_back(KeyDown{KeyId::escape, 0, false});
    else if (std::strcmp(name, "Enter") == 0)
        events_.push_back(KeyDown{KeyId::enter, 0, false});
    else if (std::strcmp(name, "Backspace") == 0)
        events_.push_back(KeyDown{KeyId::backspace, 0, false});
    else if (std::strcmp(name, "Pause") == 0)  // the host's key: the kit pauses, any key goes on
        events_.push_back(KeyDown{KeyId::pause, 0, false});
    else if (std::strcmp(name, "Space") == 0)
        events_.push_back(Text{" "});
    else if (one_character(name))
        events_.push_back(Text{name});
}

void WebPlatform::on_text(const std::string& utf8) { events_.push_back(Text{utf8}); }

void WebPlatform::on_button(int button, bool down) {
    // The browser grants the lock only while the click is being handled: asked for here when the
    // kit takes the pointer at a click.
    if (down && click_captures_ && !locked_ && !touch_seen_) zk_web_request_lock();
    events_.push_back(PointerButton{button, down});
}

void WebPlatform::on_motion(int dx) {
    // Under the lock the browser's motion is raw; without it, once the kit has asked for the
    // pointer and a browser has taken it back, the kit tells free motion from the game's.
    events_.push_back(PointerMotion{dx, 0});
}

void WebPlatform::on_lock_change(bool locked) {
    const bool lost = locked_ && !locked;
    locked_ = locked;
    // The browser took the pointer back (its Esc): for the kit, the pointer left as when the
    // focus goes (released, held buttons let go; a click takes it back).
    if (lost && want_capture_) events_.push_back(Focus{false});
}

void WebPlatform::on_focus_lost() { events_.push_back(Focus{false}); }

// What browsers allow only while handling a user's gesture: the pointer lock, the soft keyboard.
void WebPlatform::on_gesture() {
    if (want_capture_ && !locked_ && !touch_seen_) zk_web_request_lock();  // asked, not had yet
    if (touch_seen_ && line_entry_) zk_web_soft_keyboard(1);
}

void WebPlatform::set_line_entry(bool on) {
    if (on == line_entry_) return;
    line_entry_ = on;
    if (touch_seen_) zk_web_soft_keyboard(on ? 1 : 0);
}

void WebPlatform::on_touch(int type, int id, double x, double y, double t) {
    touch_seen_ = true;
    using Phase = TouchPoint::Phase;
    const Phase phase = type == 0 ? Phase::down : type == 1 ? Phase::move : type == 2 ? Phase::up : Phase::cancel;
    events_.push_back(TouchPoint{phase, id, x, y, t});
}

void WebPlatform::on_pad(int kind, int pad, int which, double value) {
    switch (kind) {
        case 0: events_.push_back(PadAdded{pad}); break;
        case 1: events_.push_back(PadRemoved{pad}); break;
        case 2:
            if (which >= 0 && which <= static_cast<int>(PadButton::dpad_right))
                events_.push_back(PadButtonChange{pad, static_cast<PadButton>(which), value != 0});
            break;
        default:
            if (which == 0 || which == 1)
                events_.push_back(PadAxisMotion{pad, which == 0 ? PadAxis::left_x : PadAxis::left_y, value});
            break;
    }
}

}  // namespace zk
