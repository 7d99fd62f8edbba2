// The one implementation of Host: every rule between the game and a device, over a Platform.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/input_queue.h"
#include "host/common/notice.h"
#include "host/common/picture.h"
#include "host/common/platform.h"
#include "host/common/screenshot.h"
#include "host/common/script_player.h"
#include "host/common/tone_synth.h"
#include "host/common/volume.h"

namespace zk {

// --- the rules as pure functions, each tested by a table -----------------------------------------

// The VGA's blink at game-independent host time t: the cursor changes every 8 frames of a 70.086
// Hz refresh, blinking characters every 16 (about 2 Hz). And when the phases next change.
Phases blink_phases(double t);
double next_blink_change(double t);

enum class Scaling { sharp, integer };

// Where a picture of pic_w x pic_h goes in an output of out_w x out_h, shown at 4:3: the largest
// such rectangle, centred (sharp); or the largest whole multiple of the picture in each axis that
// keeps 4:3 within 1 % and fits (integer), bigger borders. Never larger than 4096 x 3072.
Rect letterbox(int out_w, int out_h, int pic_w, int pic_h, Scaling scaling);
// The GPU's two steps for that rectangle.
SharpSteps sharp_steps(int pic_w, int pic_h, const Rect& box);

// The host's own keys: they never reach the game.
enum class HostKey { none, fullscreen, release_pointer, screenshot, mute, volume_down, volume_up, pause };
// Alt+Enter and F11 (alone): fullscreen; Ctrl+F10: release the pointer; Ctrl+F5 or PrintScreen
// (any modifiers): screenshot; Ctrl+F8: mute; Ctrl+F11, Ctrl+F12: volume; Pause: pause.
HostKey host_key(KeyId key, unsigned mods);
// Whether holding the key repeats its action (the volume steps do).
inline bool repeats(HostKey k) { return k == HostKey::volume_down || k == HostKey::volume_up; }
// The game's poll_key code for a key without a character in text input; empty for others.
std::string key_code_for(KeyId key, unsigned mods);

// The gamepad as the mouse and a few keys. The stick (past a dead zone) and the d-pad move the
// pointer at a speed that grows the longer it is pushed, in pointer units per second of host
// time; A is the left button, B the right, Start Enter, Back Esc, X "Y" and Y "N".
struct PadAction {
    int button = -1;  // mouse button 0/1, or -1
    std::string key;  // a poll_key code, or empty
};
PadAction pad_action(PadButton b);
// How far a stick's axis (-1..1) is pushed past its dead zone, 0..1.
double pad_push(double axis);
// The pointer's speed (units per second) for a push of 0..1 held for `held` seconds.
double pad_pointer_speed(double push, double held);
// One pad's pointer: the d-pad (a full push) or else the stick moves it at pad_pointer_speed for
// how long it has been pushed; whole units go out, the fraction is carried to the next step.
class PadPointer {
public:
    // The motion for a step of `dt` seconds ending at host time `now`; dpad -1, 0 or 1, stick -1..1.
    int step(int dpad, double stick, double now, double dt);

private:
    double held_since_ = -1, carry_ = 0;
};

// --- the processor's scaler, for adapters that draw into a buffer ---------------------------------

class OutputPainter {
public:
    // Writes into `out` (the frame's out_w x out_h, `pitch` pixels apart) what changed since the
    // last paint: the letterboxed picture's changed boxes, and the black borders when the frame
    // is whole. `written` gets the rectangles written, for the adapter to push out.
    void paint(const Frame& frame, std::uint32_t* out, int pitch, std::vector<Rect>& written);

private:
    SharpScaler scaler_;
    std::vector<Box> boxes_;
};

// --- the frontend ------------------------------------------------------------------------------------

struct FrontendOptions {
    int volume = 100;    // 0..100; Ctrl+F11 and Ctrl+F12 step it
    bool muted = false;  // Ctrl+F8 toggles it
    Scaling scaling = Scaling::sharp;
    bool pause_on_focus_loss = false;
    // Each one-line notice, whole, without its newline; standard error (stdio) when empty.
    std::function<void(const std::string&)> notices;
};

class Frontend : public Host, private AudioSource {
public:
    Frontend(Platform& platform, const FrontendOptions& options);
    ~Frontend() override;
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // --- Host
    double monotonic_seconds() override;
    TimeOfDay time_of_day() override;
    void sleep_until(double t) override;
    bool real_time() const override { return platform_.real_time(); }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override;
    void speaker(const ToneSchedule& tone) override;
    void playing(bool on) override;
    void event(const HostEvent& e) override { platform_.event(e); }
    void game_time(double t) override;
    double play_clock(double game_seconds) override;
    void finished(const Screen& screen) override { platform_.finished(screen); }

    // Plays a script (a recording) into the game from the next pump on: its keys, motion, buttons,
    // time of day and play clock are the game's, and the devices give only the host's keys and
    // quitting (the player watches; the pointer stays free). The player outlives the frontend's use.
    void play_script(ScriptPlayer& player) { script_ = &player; }

    // --- state, for tests and measurements
    bool pointer_captured() const { return captured_; }
    bool paused() const { return paused_; }
    bool sound_active() const;
    const Volume& volume() const { return volume_; }
    std::uint64_t pictures_drawn() const { return pictures_; }
    double first_picture_at() const { return first_picture_at_; }
    double largest_present_gap() const { return largest_gap_; }
    // Seconds after its host time that a tone is laid on the sample clock, so it is never clipped.
    double audio_latency() const { return latency_; }
    // The furthest the stream has pulled ahead of the host's clock (must stay under the latency).
    double largest_lead() const;
    // The picture as last shown, and the letterbox it was shown in.
    const Picture& picture() const { return pictures_r_.picture(); }
    const Rect& shown() const { return letterbox_; }
    // Called after each picture reaches the output, with the time it did.
    void set_picture_observer(std::function<void(const Screen&, double)> f) { observer_ = std::move(f); }
    // Saves the picture as shown (the screenshot keys): scaled and encoded away from the game's
    // thread, in order; its line is told at a later pump.
    void save_screenshot_now();
    void finish_screenshots() { report_screenshots(true); }
    // Takes the platform's events now (sleep_until and pump do).
    void poll_events();

private:
    // A tone or a silence for the sample clock, in the platform's time.
    struct Command {
        double start, end, hz;
        bool silence;
        bool follows;  // starts on the sample the tone before it ends
    };

    void handle(const PlatformEvent& e);
    void key_down(const KeyDown& k);
    void host_key_pressed(HostKey k);
    void tell(const std::string& line);  // a line on the terminal and over the picture
    void capture(bool on);
    void release_pointer();
    void apply_volume();
    void report_screenshots(bool wait);
    void pad_button(const PadButtonChange& b);
    void move_pad_pointer(double now);
    void set_paused(bool on);
    void hold_while_paused();
    void wait_idle(InputSink& sink);
    void housekeeping(double raw_now);
    void mouse_button(int button, bool down);
    void pointer_motion(int dx);
    void audio_lost();
    void submit(const Command& c);
    bool mouse_reaches_game() const { return !script_ && (!playing_ || captured_); }
    bool pads_moving() const;
    const Picture& overlaid(const Picture& picture);
    void start_audio();
    void render(float* out, int n, double now) override;  // AudioSource
    // Host time (monotonic_seconds) to the platform's clock.
    double raw(double host_time) const { return host_time + origin_ + paused_total_; }

    Platform& platform_;
    ScriptPlayer* script_ = nullptr;
    double game_t_ = 0;  // the game time last told
    std::function<void(const std::string&)> notices_;
    double origin_ = 0;
    Volume volume_;
    Scaling scaling_;
    bool pause_on_focus_loss_;

    // input
    InputQueue input_;
    bool quit_ = false;
    bool playing_ = false, captured_ = false;
    bool paused_ = false, recapture_ = false, drop_text_ = false;
    double paused_since_ = 0, paused_total_ = 0;

    // gamepad
    struct Pad {
        int id = 0;
        double x = 0;  // the stick, across
        int dx = 0;    // the d-pad, across: -1, 0, 1
        PadPointer pointer{};
        int buttons = 0;  // the mouse buttons it holds down
    };
    std::vector<PlatformEvent> events_;
    std::vector<Pad> pads_;
    double pads_moved_at_ = -1;

    // picture
    PictureRenderer pictures_r_;
    PictureKey key_;
    OutputPainter painter_;
    int out_w_ = 0, out_h_ = 0;
    Rect letterbox_;
    bool whole_ = true, visible_ = true, overlay_shown_ = false;
    Picture overlay_;
    const Screen* last_screen_ = nullptr;
    std::uint64_t pictures_ = 0;
    double first_picture_at_ = -1, last_present_ = -1, largest_gap_ = 0;
    std::function<void(const Screen&, double)> observer_;
    std::unique_ptr<ScreenshotWriter> screenshots_;  // made at the first shot
    OnScreenNotice notice_;
    bool notice_shown_ = false;  // the last frame showed it

    // sound: tones on a sample clock locked to the host's clock
    mutable std::mutex audio_mutex_;
    AudioOpened audio_;
    bool audio_open_ = false, audio_running_ = false, told_no_sound_ = false;
    double audio_retry_at_ = -1;
    double latency_ = 0.0233;
    double sounding_until_ = -1;  // host time at which the last tone queued ends
    std::unique_ptr<ToneSynth> synth_;
    std::vector<Command> pending_;
    std::vector<Command> taken_;
    double base_ = 0;
    bool clock_started_ = false;
    float gain_ = 1, applied_gain_ = 1;
    std::int64_t last_end_ = -1;
    double largest_lead_ = 0;
    double last_game_end_ = -1;
};

}  // namespace zk
