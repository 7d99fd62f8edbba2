#pragma once
#include <SDL.h>

#include <chrono>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/common/platform.h"
#include "host/sdl/audio.h"
#include "host/sdl/picture_out.h"
#include "host/sdl/quit_signals.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window.h"
#include "host/sdl/x_watch.h"

namespace zk {

// SDL as the kit's platform: SDL's events become the kit's, frames go to the window, the
// audio callback pulls the kit's samples. No rule of its own.
class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(const SdlHostOptions& options);  // throws DisplayUnavailable
    ~SdlPlatform() override;

    double now() override;
    TimeOfDay time_of_day() override;
    void wait_until(double t) override;
    void poll(std::vector<PlatformEvent>& events) override;
    void show(const Frame& frame) override;
    AudioOpened open_audio(AudioSource& source) override { return audio_.open(source); }
    void run_audio(bool on) override { audio_.run(on); }
    void close_audio() override { audio_.close(); }
    bool capture_pointer(bool on) override;
    void set_fullscreen(bool on) override;
    bool fullscreen() const override;
    Saved save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) override;

    SdlWindow& window() { return window_; }
    PictureOut& picture() { return picture_; }

private:
    void translate(const SDL_Event& e, std::vector<PlatformEvent>& out);
    void told_size(std::vector<PlatformEvent>& out);
    // Whether SDL is to be asked for the window system's events now.
    bool pump_due(double t);
    // Once a second: the window kept on its screen, which may have changed size.
    void follow_screen(double t);

    std::chrono::steady_clock::time_point origin_;
    QuitSignals quit_signals_;
    SdlWindow window_;
    PictureOut picture_;
    SdlAudio audio_;
    std::string screenshot_folder_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    XWatch x_;
    double last_pump_ = -1;
    double last_look_ = -1;  // the display's connection last looked at
    bool x_ready_ = false;   // a wait saw events come: SDL is asked at the next poll
    bool size_told_ = false;
    double screen_looked_at_ = 0;       // the screen's size last looked at (0: the start)
    Rect usable_;                       // its usable part then
    bool placed_ = false;               // kept on the screen once its frame was known
    double fullscreen_asked_at_ = -10;  // the last fullscreen asked of the window manager
    int told_w_ = 0, told_h_ = 0;
};

}  // namespace zk
