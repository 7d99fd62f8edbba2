// The browser host: the page's events queued for the game, the picture and tones handed to the page.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/common/keys.h"
#include "screen/screen.h"

// The page side (page.js).
extern "C" {
void zk_web_init();
void zk_web_draw(const std::uint8_t* rgba, int w, int h);
void zk_web_sleep(double ms);
void zk_web_time_of_day(int* out);
void zk_web_request_lock();
void zk_web_exit_lock();
void zk_web_soft_keyboard(int on);
int zk_web_soft_keyboard_up();
int zk_web_audio_state();
double zk_web_audio_rate();
double zk_web_audio_clock(double* now);
double zk_web_audio_frame();
void zk_web_audio_send(double at, const float* samples, int n);
void zk_web_state(int mode, double version, double pictures, int waiting, int playing, int locked, int audio, int line,
                  double presses, double motion);
void zk_web_event(const char* line);
void zk_web_error(const char* line);
void zk_web_game_time(double t);
}

namespace zk {
namespace {

constexpr double kVgaRefreshHz = 70.086;  // the blink counter's rate, as on the desktop
constexpr double kYieldEvery = 1.0 / 60;  // hand the thread to the browser at least this often
constexpr double kAudioAhead = 0.04;      // samples rendered ahead of the audio clock
constexpr double kAudioLatency = 0.05;    // game time to sound: the render-ahead and a margin
constexpr double kAudioRestart = 2.0;     // a gap longer than this starts the sound afresh
constexpr int kAudioChunk = 512;          // samples sent at least at once (about 11 ms)
constexpr double kHoldSeconds = 0.2;      // a touch held this long without moving is a button
constexpr double kTapTravel = 8;          // CSS pixels a touch may travel and still be a tap
constexpr double kJoinSeconds = 0.02;     // a tone this close to its predecessor's end joins it

WebHost* g_host = nullptr;

// One code point, whatever its length in UTF-8: a key that types a character.
bool one_character(const char* s) {
    const auto c = static_cast<unsigned char>(s[0]);
    if (c == 0) return false;
    const std::size_t want = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    return want != 0 && std::strlen(s) == want;
}

// The browser's names of the keys that have no character, as the key table names them.
const char* key_name(const char* key) {
    static const struct {
        const char* browser;
        const char* ours;
    } names[] = {{"Escape", "Esc"},       {"Esc", "Esc"},    {"Enter", "Enter"},    {"Backspace", "Backspace"},
                 {"Tab", "Tab"},          {"ArrowUp", "Up"}, {"ArrowDown", "Down"}, {"ArrowLeft", "Left"},
                 {"ArrowRight", "Right"}, {"Home", "Home"},  {"End", "End"},        {"PageUp", "PgUp"},
                 {"PageDown", "PgDn"},    {"Insert", "Ins"}, {"Delete", "Del"}};
    for (const auto& n : names)
        if (std::strcmp(key, n.browser) == 0) return n.ours;
    if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') return key;  // F1 .. F12 (checked by the table)
    return nullptr;
}

}  // namespace
}  // namespace zk

// The page's events (page.js), each queued for the next pump.
extern "C" {
// A keydown by its browser name (KeyboardEvent.key) and modifiers (1 Ctrl, 2 Alt, 4 Meta); 1 when
// the game took it, so the browser's default stays off.
EMSCRIPTEN_KEEPALIVE int zk_web_key(const char* key, int mods) {
    bool handled = false;
    if (zk::g_host) zk::g_host->on_key(key, (mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0, handled);
    return handled ? 1 : 0;
}
// An on-screen key: a key table name ("Esc", "Enter", "Space") or one character.
EMSCRIPTEN_KEEPALIVE void zk_web_screen_key(const char* name) {
    if (zk::g_host) zk::g_host->on_screen_key(name);
}
// Text from the soft keyboard's field: typed, or a finished composition.
EMSCRIPTEN_KEEPALIVE void zk_web_text(const char* utf8) {
    if (zk::g_host) zk::g_host->on_text(utf8);
}
// which: 0 left, 1 right, 2 middle.
EMSCRIPTEN_KEEPALIVE void zk_web_button(int which, int down) {
    if (zk::g_host) zk::g_host->on_button(which, down != 0);
}
EMSCRIPTEN_KEEPALIVE void zk_web_motion(int dx, int locked) {
    if (zk::g_host) zk::g_host->on_motion(dx, locked != 0);
}
EMSCRIPTEN_KEEPALIVE void zk_web_lock_change(int locked) {
    if (zk::g_host) zk::g_host->on_lock_change(locked != 0);
}
EMSCRIPTEN_KEEPALIVE void zk_web_focus_lost() {
    if (zk::g_host) zk::g_host->on_focus_lost();
}
// type: 0 start, 1 move, 2 end or cancel; x, y in CSS pixels, t in seconds on the page's clock.
EMSCRIPTEN_KEEPALIVE void zk_web_touch(int type, int id, double x, double y, double t) {
    if (!zk::g_host) return;
    const double now = t - zk::g_host->origin_seconds();
    switch (type) {
        case 0: zk::g_host->on_touch_start(id, x, y, now); break;
        case 1: zk::g_host->on_touch_move(id, x, y); break;
        default: zk::g_host->on_touch_end(id, now); break;
    }
}
// A key, click or touch is being handled: what browsers allow only then (pointer lock, the soft
// keyboard).
EMSCRIPTEN_KEEPALIVE void zk_web_gesture() {
    if (zk::g_host) zk::g_host->on_gesture();
}
}

namespace zk {

WebHost::WebHost() {
    g_host = this;
    origin_ms_ = emscripten_get_now();
    zk_web_init();
    last_yield_ = monotonic_seconds();
}

WebHost::~WebHost() { g_host = nullptr; }

double WebHost::monotonic_seconds() { return (emscripten_get_now() - origin_ms_) / 1000.0; }

TimeOfDay WebHost::time_of_day() {
    int t[4] = {12, 0, 0, 0};
    zk_web_time_of_day(t);
    return {t[0], t[1], std::min(t[2], 59), std::clamp(t[3], 0, 99)};
}

// The browser runs its events, paints and plays only while the game's thread is handed back.
// What the page shows of the host's state is published here, once per hand-over: the page's
// scripts run only then.
void WebHost::yield_to_browser(double seconds) {
    publish_state();
    zk_web_sleep(std::max(0.0, seconds * 1000.0));
    last_yield_ = monotonic_seconds();
    feed_audio();
}

void WebHost::sleep_until(double t) {
    double now = monotonic_seconds();
    // Time has passed already: nothing to wait for, unless the browser has waited a frame.
    if (t <= now) {
        if (now - last_yield_ >= kYieldEvery) yield_to_browser(0);
        return;
    }
    // Timers wake a little late, never early: sleep to within a millisecond, do not spin.
    while (t - now > 0.001) {
        yield_to_browser(t - now);
        now = monotonic_seconds();
    }
}

void WebHost::on_key(const char* key, bool ctrl, bool alt, bool meta, bool& handled) {
    handled = false;
    // Ctrl, Alt or Cmd with a key is the browser's (AltGr, which some systems report as Ctrl+Alt,
    // types a character).
    const bool altgr = ctrl && alt && !meta;
    if (one_character(key)) {
        if ((ctrl || alt || meta) && !altgr) return;
        // While the soft keyboard's field has the focus, its input event brings the character.
        if (zk_web_soft_keyboard_up()) return;
        for (auto& c : key_codes_for_text(key)) input_.key(std::move(c));
        handled = true;
        return;
    }
    const char* name = key_name(key);
    if (!name || ctrl || alt || meta) return;
    std::string c = key_code_for_name(name);
    if (c.empty()) return;
    input_.key(std::move(c));
    // F-keys reach the game and stay the browser's too (reload, developer tools): the game reads
    // none of them by name.
    handled = name[0] != 'F' || std::strlen(name) == 1;
}

void WebHost::on_screen_key(const char* name) {
    std::vector<std::string> codes;
    if (one_character(name))
        codes = key_codes_for_text(name);
    else if (std::string c = key_code_for_name(name); !c.empty())
        codes.push_back(std::move(c));
    for (auto& c : codes) input_.key(std::move(c));
}

void WebHost::on_text(const std::string& utf8) {
    for (auto& c : key_codes_for_text(utf8)) input_.key(std::move(c));
}

void WebHost::on_motion(int dx, bool locked) {
    // The event's own lock state counts too: motion can come before the change of lock is told.
    if (!mouse_reaches_game() || (playing_ && ever_locked_ && !locked)) return;
    input_.motion(dx);
}

void WebHost::on_button(int b, bool down) {
    if (down) {
        if (playing_ && ever_locked_ && !locked_ && !touch_seen_) {
            request_lock();  // this click only takes the pointer back
            input_.swallow_click(b);
            return;
        }
    }
    input_.button(b, down);
}

void WebHost::request_lock() {
    if (touch_seen_) return;  // a touch screen has no pointer to capture
    zk_web_request_lock();
}

void WebHost::on_lock_change(bool locked) {
    locked_ = locked;
    if (locked) {
        ever_locked_ = true;
        want_lock_ = false;
        return;
    }
    // The browser ended it (Esc, focus lost) or the game did: buttons held are let go.
    input_.release_held_buttons();
    if (playing_) want_lock_ = false;  // only a click takes it back now
}

void WebHost::on_focus_lost() {
    if (locked_) zk_web_exit_lock();
    input_.release_held_buttons();
    for (auto& t : touches_) t.button = false;
}

// What browsers allow only while handling a user's gesture: the pointer lock, the soft keyboard
// (the page resumes the sound itself).
void WebHost::on_gesture() {
    if (want_lock_ && playing_ && !locked_) request_lock();
    if (touch_seen_ && line_entry_) zk_web_soft_keyboard(1);
}

void WebHost::on_touch_start(int id, double x, double y, double now) {
    touch_seen_ = true;
    want_lock_ = false;
    Touch t;
    t.id = id, t.x = x, t.y = y, t.began = now;
    if (!touches_.empty()) {
        // A second finger is the right button, for as long as it stays.
        t.button = true;
        t.which = 1;
        input_.button(1, true);
    }
    touches_.push_back(t);
}

void WebHost::on_touch_move(int id, double x, double y) {
    for (auto& t : touches_) {
        if (t.id != id) continue;
        const double dx = x - t.x, dy = y - t.y;
        t.x = x, t.y = y;
        t.moved += std::hypot(dx, dy);
        // The first finger drags the funnel, in relative motion as a mouse would.
        if (&t == &touches_.front() && t.which == 0) { input_.motion(static_cast<int>(std::lround(dx))); }
    }
}

void WebHost::on_touch_end(int id, double now) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
    if (it == touches_.end()) return;
    const Touch t = *it;
    touches_.erase(it);
    if (t.button) {
        input_.button(t.which, false);
        return;
    }
    if (t.which != 0 || t.moved > kTapTravel || now - t.began >= kHoldSeconds) return;
    // A tap: outside a game the screens wait for a key, and a touch screen has no keyboard until
    // line entry brings up the soft one; in a game it is a click.
    if (line_entry_) {
        zk_web_soft_keyboard(1);
    } else if (!playing_) {
        input_.key(" ");
    } else {
        input_.button(0, true);
        input_.button(0, false);
    }
}

void WebHost::hold_touches(double now) {
    if (touches_.empty()) return;
    Touch& t = touches_.front();
    if (!t.button && t.which == 0 && t.moved <= kTapTravel && now - t.began >= kHoldSeconds) {
        t.button = true;
        input_.button(0, true);
    }
}

void WebHost::playing(bool on) {
    playing_ = on;
    ever_locked_ = false;
    want_lock_ = on && !touch_seen_;
    if (on)
        request_lock();  // granted at once where the page's last gesture is recent enough
    else if (locked_)
        zk_web_exit_lock();
    publish_state();
}

void WebHost::pump(InputSink& sink, PumpReason why) {
    // The program waits for a key from its first pump that says so until a key reaches it: the
    // pumps at the requests in between (its poll_key) do not end the wait.
    if (why == PumpReason::waiting_for_key) waiting_for_key_ = true;
    const double now = monotonic_seconds();
    if (now - last_yield_ >= kYieldEvery) yield_to_browser(0);
    hold_touches(now);
    const InputQueue::Delivered d = input_.deliver(sink);
    if (d.keys > 0) waiting_for_key_ = false;
    motion_delivered_ += d.motion;
    presses_delivered_ += static_cast<std::uint64_t>(d.presses);
}

Phases WebHost::phases_at(double t) const {
    const auto frame = static_cast<long long>(t * kVgaRefreshHz);
    return {((frame >> 4) & 1) == 0, ((frame >> 3) & 1) == 0};
}

void WebHost::present(const Screen& s) {
    const bool line = s.show_cursor;
    if (line != line_entry_) {
        line_entry_ = line;
        if (touch_seen_) zk_web_soft_keyboard(line ? 1 : 0);
    }
    const Phases phases = phases_at(monotonic_seconds());
    if (pictures_ > 0 && picture_key(s, phases, has_blinking_) == key_) return;
    has_blinking_ = render_picture(s, phases, picture_);
    key_ = picture_key(s, phases, has_blinking_);
    // 0xAARRGGBB words to the canvas's R, G, B, A bytes: little-endian words 0xFFBBGGRR.
    const std::size_t n = picture_.argb.size();
    rgba_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t p = picture_.argb[i];
        rgba_[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
    zk_web_draw(reinterpret_cast<const std::uint8_t*>(rgba_.data()), picture_.width, picture_.height);
    ++pictures_;
    screen_version_ = s.version();
    screen_mode_ = s.screen_mode();
}

void WebHost::publish_state() {
    zk_web_game_time(game_time_);
    zk_web_state(screen_mode_, static_cast<double>(screen_version_), static_cast<double>(pictures_), waiting_for_key_,
                 playing_, locked_, audio_running_ ? 2 : zk_web_audio_state(), line_entry_,
                 static_cast<double>(presses_delivered_), static_cast<double>(motion_delivered_));
}

void WebHost::event(const HostEvent& e) {
    zk_web_event(event_line(e).c_str());
    if (const auto* error = std::get_if<GameError>(&e)) zk_web_error(error->message.c_str());
}

void WebHost::game_time(double t) { game_time_ = t; }

// Keeps the speaker's queue a little ahead of the audio clock. Runs whenever the game hands the
// thread back, which is at least once a frame.
void WebHost::feed_audio() {
    const int state = zk_web_audio_state();
    if (state != 2) {
        audio_running_ = false;  // silent, with the same timing
        return;
    }
    const double rate = zk_web_audio_rate();
    const double frame_now = zk_web_audio_frame();
    if (!audio_running_ || !synth_ || static_cast<double>(synth_->position()) < frame_now - kAudioRestart * rate) {
        // Starting, or back after a long gap (a hidden page): a fresh speaker on the audio clock.
        synth_ = std::make_unique<ToneSynth>(rate);
        audio_base_ = static_cast<std::int64_t>(frame_now);
        last_tone_end_ = -1;
        double host_now = 0;
        const double ctx = zk_web_audio_clock(&host_now);
        audio_offset_ = ctx - (host_now - origin_ms_ / 1000.0);
        audio_running_ = true;
    }
    std::int64_t pos = synth_->position() + audio_base_;
    // Behind the clock (the page was busy): what could not be heard in time is skipped.
    if (static_cast<double>(pos) < frame_now) {
        const auto skip = static_cast<int>(frame_now - static_cast<double>(pos));
        samples_.resize(static_cast<std::size_t>(skip));
        synth_->render(samples_.data(), skip);
        pos += skip;
    }
    const auto target = static_cast<std::int64_t>(frame_now + kAudioAhead * rate);
    const auto n = static_cast<int>(target - pos);
    if (n < kAudioChunk) return;  // some milliseconds at least, so messages stay few
    samples_.resize(static_cast<std::size_t>(n));
    synth_->render(samples_.data(), n);
    zk_web_audio_send(static_cast<double>(pos), samples_.data(), n);
}

void WebHost::speaker(const ToneSchedule& tone) {
    feed_audio();
    if (!audio_running_ || !synth_) return;
    const double rate = synth_->sample_rate();
    // The pacer's host time of the tone, to the audio clock, plus the render-ahead.
    const double at = (tone.host_start + audio_offset_ + kAudioLatency) * rate;
    auto start = static_cast<std::int64_t>(std::llround(at)) - audio_base_;
    if (tone.length <= 0) {
        if (tone.ticks == 0) {
            synth_->silence_from(std::max(start, synth_->position()));  // a zero duration stops the speaker
            last_tone_end_ = -1;
        }
        return;
    }
    // A tone queued behind another follows it exactly, whatever the clock did in between.
    const auto join = static_cast<std::int64_t>(std::llround(kJoinSeconds * rate));
    if (last_tone_end_ >= 0 && tone.start == last_tone_game_end_ && std::llabs(last_tone_end_ - start) < join)
        start = last_tone_end_;
    start = std::max(start, synth_->position());  // never in the past: what is rendered is sent
    const std::int64_t end = start + std::max<std::int64_t>(1, std::llround(tone.length * rate));
    synth_->add(start, end, tone.frequency);
    last_tone_end_ = end;
    last_tone_game_end_ = tone.start + tone.length;
}

}  // namespace zk
