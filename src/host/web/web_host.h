#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/input_queue.h"
#include "host/common/picture.h"
#include "host/common/tone_synth.h"

namespace zk {

// The game in a browser page (emscripten, ASYNCIFY): the picture on <canvas id="screen">, keys,
// the mouse (pointer lock during play) and touch from the page's events, tones from ToneSynth
// played by an AudioWorklet. The game's own code stays sequential: sleep_until hands the thread
// back to the browser, and the page's event callbacks only queue what they saw for pump.
class WebHost final : public Host {
public:
    WebHost();
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    double monotonic_seconds() override;
    TimeOfDay time_of_day() override;
    void sleep_until(double t) override;
    bool real_time() const override { return true; }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override;
    void speaker(const ToneSchedule& tone) override;
    void playing(bool on) override;
    void event(const HostEvent& e) override;
    void game_time(double t) override;

    // --- called by the page's event handlers (never sleep, only queue)
    // A keydown by its browser name (KeyboardEvent.key); `handled` keeps the browser's default off.
    void on_key(const char* key, bool ctrl, bool alt, bool meta, bool& handled);
    // A key of the page's own row (touch screens): a key table name or one character.
    void on_screen_key(const char* name);
    void on_text(const std::string& utf8);
    void on_motion(int dx, bool locked);
    void on_button(int button, bool down);
    void on_lock_change(bool locked);
    void on_focus_lost();
    void on_touch_start(int id, double x, double y, double now);
    void on_touch_move(int id, double x, double y);
    void on_touch_end(int id, double now);
    // A user gesture is being handled: what a browser allows only then (pointer lock, sound).
    void on_gesture();
    // performance.now() of the host's time 0, in seconds.
    double origin_seconds() const { return origin_ms_ / 1000.0; }

private:
    struct Touch {
        int id = -1;
        double x = 0, y = 0;  // last position
        double moved = 0;     // distance since it began
        double began = 0;
        bool button = false;  // this touch holds a button down
        int which = 0;        // 0 left, 1 right
    };

    void request_lock();
    bool mouse_reaches_game() const { return !playing_ || locked_ || !ever_locked_; }
    void hold_touches(double now);
    void yield_to_browser(double seconds);
    void feed_audio();
    void publish_state();
    Phases phases_at(double t) const;

    double origin_ms_ = 0;
    InputQueue input_;
    bool playing_ = false;
    bool locked_ = false;
    bool ever_locked_ = false;  // the lock was granted in this game (it may only be lost after)
    bool want_lock_ = false;    // a game is played without the lock: ask at the next gesture
    bool waiting_for_key_ = false;
    bool line_entry_ = false;  // the screen shows line entry's cursor: soft keyboard on touch
    bool touch_seen_ = false;
    std::vector<Touch> touches_;
    double last_yield_ = -1;

    Picture picture_;
    std::vector<std::uint32_t> rgba_;  // the picture as the canvas's RGBA bytes
    PictureKey key_;
    bool has_blinking_ = false;
    std::uint64_t pictures_ = 0;
    std::uint64_t presses_delivered_ = 0;  // button presses the game was given (for tests)
    long long motion_delivered_ = 0;       // and the sum of the motion
    std::uint64_t screen_version_ = 0;
    int screen_mode_ = -1;
    double game_time_ = 0;

    // Sound: game time to host time (smoothed), host time to the audio clock (one steady offset).
    double audio_offset_ = 0;  // audio context time minus host time
    bool audio_running_ = false;
    std::unique_ptr<ToneSynth> synth_;
    std::int64_t audio_base_ = 0;  // audio frame of the synthesiser's sample 0
    std::vector<float> samples_;
    std::int64_t last_tone_end_ = -1;  // sample at which the last tone ends
    double last_tone_game_end_ = -1;   // and its game time
};

}  // namespace zk
