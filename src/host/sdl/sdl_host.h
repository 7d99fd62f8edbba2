#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "boundary/host.h"
#include "host/common/screenshot.h"
#include "host/common/volume.h"

namespace zk {

// The parts of the real window, each in its own files (window.h, picture_out.h, input.h, audio.h).
// Only host/sdl and its tests see them: nothing of SDL shows through this header.
class AudioOut;
class PictureOut;
class SdlInput;
class SdlWindow;
enum class HostKey;

// No window can be opened: the message names the cause in one line.
class DisplayUnavailable : public HostError {
public:
    explicit DisplayUnavailable(const std::string& why) : HostError(why, ExitStatus::game_error) {}
};

struct SdlHostOptions {
    int width = 960, height = 720;    // the window at start
    bool fullscreen = false;          // at start; Alt+Enter toggles it
    int volume = 100;                 // 0..100; Ctrl+F11 and Ctrl+F12 step it
    bool muted = false;               // Ctrl+F8 toggles it
    std::ostream* notices = nullptr;  // one-line notices (no sound); standard error when null
    std::string screenshot_folder;    // where screenshots go; the pictures folder when empty
};

// The real window, keyboard, mouse and speaker.
class SdlHost final : public Host {
public:
    static constexpr const char* kTitle = "ZUN KORBA";

    explicit SdlHost(const SdlHostOptions& options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    double monotonic_seconds() override;
    TimeOfDay time_of_day() override;
    void sleep_until(double t) override;
    bool real_time() const override { return true; }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override;
    void speaker(const ToneSchedule& tone) override;
    void playing(bool on) override;

    // --- state, for tests and measurements
    bool pointer_captured() const;
    bool fullscreen() const;
    bool sound_active() const;
    const AudioOut* audio() const { return audio_.get(); }
    std::uint64_t pictures_drawn() const { return pictures_; }
    double first_picture_at() const { return first_picture_at_; }  // monotonic seconds, -1 before
    double largest_present_gap() const { return largest_gap_; }
    // How pictures reach the window: the renderer, and where the picture is scaled.
    std::string video_path() const;
    // Called after each picture reaches the window, with the time it did.
    void set_picture_observer(std::function<void(const Screen&, double)> f) { observer_ = std::move(f); }
    // The window itself, for tests that work on it (host/sdl/window.h).
    SdlWindow& window() const { return *window_; }
    const Volume& volume() const { return volume_; }
    // Saves the picture as shown (what the screenshot keys do). The file is scaled, encoded and
    // written away from the game's thread, in order; its line is told at a later pump. While
    // the writer is full the shot is refused, with a line saying so.
    void save_screenshot_now();
    // Waits for the screenshots under way and tells their lines (the destructor does too).
    void finish_screenshots() { report_screenshots(true); }

private:
    void poll_events();
    // The screenshot, mute and volume keys (host_keys.cpp).
    void host_key_pressed(HostKey k);
    void apply_volume();
    void report_screenshots(bool wait);

    std::chrono::steady_clock::time_point origin_;
    std::ostream* notices_;
    // Made in this order and ended in the reverse: the picture's textures before the window.
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<PictureOut> picture_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<AudioOut> audio_;
    Volume volume_;
    std::string screenshot_folder_;
    // The screenshots under way, in order: each one's line is told at a pump.
    ScreenshotWriter screenshots_;

    std::uint64_t pictures_ = 0;
    double first_picture_at_ = -1;
    double last_present_ = -1;
    double largest_gap_ = 0;
    std::function<void(const Screen&, double)> observer_;
};

}  // namespace zk
