#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/platform.h"

namespace zk {

// The browser page as the host kit's Platform (emscripten, ASYNCIFY): the page's events turned
// into raw events, the picture handed to the page's canvas, the kit's sound pulled into the
// page's AudioWorklet, the pointer lock, full screen and downloads, and the soft keyboard while a
// line is read. Every rule between the game and the device is the kit's (frontend.h): which keys
// the browser keeps, and what a touch means (input_rules.h).
class WebPlatform final : public Platform {
public:
    WebPlatform();
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // --- Platform
    double now() override;
    TimeOfDay time_of_day() override;
    void wait_until(double t) override;
    void poll(std::vector<PlatformEvent>& events) override;
    void show(const Frame& frame) override;
    // The canvas reaches the screen when the slice ends and the browser paints.
    bool shows_at_once() const override { return false; }
    AudioOpened open_audio(AudioSource& source) override;
    void run_audio(bool on) override;
    void close_audio() override;
    bool capture_pointer(bool on) override;
    void set_fullscreen(bool on) override;
    bool fullscreen() const override;
    void click_takes_pointer(bool on) override { click_captures_ = on; }
    Saved save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) override;

    // --- what the page's host tells it
    void set_line_entry(bool on);
    bool locked() const { return locked_; }
    bool events_waiting() const { return !events_.empty(); }
    int audio_state() const;  // 0 none, 1 waiting for a gesture, 2 running
    // The browser gets the thread now if it has not had it for a frame of real time.
    void breathe();
    // Called just before each hand-over to the browser (the page's scripts run only then).
    void set_before_yield(void (*f)(void*), void* arg) { before_yield_ = f, before_yield_arg_ = arg; }

    // --- the page's events (page.js), queued for the kit's next poll
    // A keydown by the browser's names (KeyboardEvent.key and .code) and modifiers (1 Ctrl, 2
    // Alt, 4 Meta, 8 Shift); true when the page keeps the browser's default off.
    bool on_key(const char* key, const char* code, int mods);
    // A key of the page's own row: "Esc", "Enter", "Space" or one character.
    void on_screen_key(const char* name);
    void on_text(const std::string& utf8);
    void on_button(int button, bool down);
    void on_motion(int dx);
    void on_lock_change(bool locked);
    void on_focus_lost();
    // A finger (type 0 down, 1 moved, 2 up, 3 cancelled), in CSS pixels and the page's seconds.
    void on_touch(int type, int id, double x, double y, double t);
    // A key, click or touch is being handled: what browsers allow only then.
    void on_gesture();
    // A gamepad's change, from the Gamepad API's standard mapping (see zk_web_pad).
    void on_pad(int kind, int pad, int which, double value);

private:
    // Hands the thread to the browser for `seconds` on a timer, or, with `frame`, until its next
    // animation frame (a hidden page has none: a timer then).
    void yield_to_browser(double seconds, bool frame);
    void read_clock();
    void feed_audio();

    std::vector<PlatformEvent> events_;
    // The program runs in slices, one an animation frame: resumed at the frame, it goes on while
    // what it waits for comes before the frame's end (the clock then moves to it, up to a frame
    // ahead of real time) and hands the thread back at the first wait past it.
    double clock_ = 0;                  // the platform's clock: real time as last read, or the wait's time
    double real_ = 0;                   // real time as last read
    int reads_ = 0;                     // calls of now() since
    double last_yield_ = -1;            // real time at the last hand-over's end
    double frame_end_ = -1;             // where the slice that runs now ends (none: in the past)
    double frame_at_ = -1;              // the last animation frame's time
    double frame_interval_ = 1.0 / 60;  // between animation frames, as measured
    void (*before_yield_)(void*) = nullptr;
    void* before_yield_arg_ = nullptr;

    bool want_capture_ = false;  // the kit asked for the pointer; a browser grants it at a gesture
    bool locked_ = false;
    bool line_entry_ = false;
    bool touch_seen_ = false;
    bool click_captures_ = false;  // the kit takes the pointer at the next click

    std::vector<std::uint32_t> rgba_;  // the picture as the canvas's RGBA bytes
    int shown_w_ = 0;

    // Sound: the kit's samples, rendered a little ahead of the audio clock.
    AudioSource* source_ = nullptr;
    bool audio_on_ = false;
    double rate_ = 48000;
    std::int64_t next_frame_ = -1;  // the audio frame of the next sample to send
    int pull_ = 0;                  // samples a pull asks for, as told to the kit
    std::vector<float> samples_;
};

}  // namespace zk
