// The one implementation of Host: every rule between the game and a device, over a Platform. The
// Frontend wires its parts: the clock and pause (host_clock.h), input and pointer
// (player_input.h), picture and notices (picture_output.h), sound (sound_output.h over
// tone_clock.h) and screenshots (screenshot_saver.h); the rules themselves are frontend_rules.h.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/frontend_rules.h"
#include "host/common/host_clock.h"
#include "host/common/picture.h"
#include "host/common/picture_output.h"
#include "host/common/platform.h"
#include "host/common/player_input.h"
#include "host/common/screenshot_saver.h"
#include "host/common/script_player.h"
#include "host/common/sound_output.h"
#include "host/common/volume.h"

namespace zk {

struct FrontendOptions {
    int volume = 100;    // 0..100; Ctrl+F11 and Ctrl+F12 step it
    bool muted = false;  // Ctrl+F8 toggles it
    Scaling scaling = Scaling::sharp;
    bool pause_on_focus_loss = false;
    // Each one-line notice, whole, without its newline; standard error (stdio) when empty.
    std::function<void(const std::string&)> notices;
};

class Frontend : public Host {
public:
    Frontend(Platform& platform, const FrontendOptions& options);
    ~Frontend() override;
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // --- Host
    double monotonic_seconds() override { return clock_.seconds(); }
    TimeOfDay time_of_day() override;
    void sleep_until(double t) override;
    bool real_time() const override { return platform_.real_time(); }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override;
    void speaker(const ToneSchedule& tone) override;
    void playing(bool on) override { input_.playing(on); }
    void event(const HostEvent& e) override { platform_.event(e); }
    void game_time(double t) override;
    double play_clock(double game_seconds) override;
    void finished(const Screen& screen) override { platform_.finished(screen); }

    // Plays a script (a recording) into the game from the next pump on: its keys, motion, buttons,
    // time of day and play clock are the game's, and the devices give only the host's keys and
    // quitting (the player watches; the pointer stays free). A player that hands over at its end
    // (a state being loaded) leaves the devices live, and the game theirs once it has ended. The
    // player outlives the frontend's use.
    void play_script(ScriptPlayer& player);

    // --- state, for tests and measurements
    bool pointer_captured() const { return input_.captured(); }
    bool paused() const { return clock_.paused(); }
    bool sound_active() const { return sound_.open_now(); }
    const Volume& volume() const { return volume_; }
    std::uint64_t pictures_drawn() const { return picture_.pictures_drawn(); }
    double first_picture_at() const { return picture_.first_picture_at(); }
    double largest_present_gap() const { return picture_.largest_present_gap(); }
    // Seconds after its host time that a tone is laid on the sample clock, so it is never clipped.
    double audio_latency() const { return sound_.latency(); }
    // The furthest the stream has pulled ahead of the host's clock (must stay under the latency).
    double largest_lead() const { return sound_.largest_lead(); }
    // The picture as last shown, and the letterbox it was shown in.
    const Picture& picture() const { return picture_.picture(); }
    const Rect& shown() const { return picture_.letterbox(); }
    // Called after each picture reaches the output, with the time it did.
    void set_picture_observer(std::function<void(const Screen&, double)> f) { observer_ = std::move(f); }
    // Saves the picture as shown (the screenshot keys): scaled and encoded away from the game's
    // thread, in order; its line is told at a later pump.
    void save_screenshot_now();
    void finish_screenshots() { screenshots_.report(true); }
    // The sample clock the platform pulls, as a state carries it (a libretro core's).
    ToneClock& tone_clock() { return sound_.tone_clock(); }
    // Takes the platform's events now (sleep_until and pump do).
    void poll_events();

private:
    void handle(const PlatformEvent& e);
    void key_down(const KeyDown& k);
    void host_key_pressed(HostKey k, bool repeat);
    void tell(const std::string& line);  // a line on the terminal and over the picture
    void tell_player(const std::string& terminal_line, const std::string& picture_line);
    void set_paused(bool on);
    void hold_while_paused();
    void wait_idle(InputSink& sink);
    void housekeeping() { sound_.housekeeping(platform_.now()); }
    void take_over_from_script();

    Platform& platform_;
    std::function<void(const std::string&)> to_terminal_;
    Volume volume_;
    bool pause_on_focus_loss_;
    ScriptPlayer* script_ = nullptr;
    double game_t_ = 0;  // the game time last told
    std::vector<PlatformEvent> events_;

    HostClock clock_;
    PlayerInput input_;
    PictureOutput picture_;
    SoundOutput sound_;
    ScreenshotSaver screenshots_;
    std::function<void(const Screen&, double)> observer_;
};

}  // namespace zk
