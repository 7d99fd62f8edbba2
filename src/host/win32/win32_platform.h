#pragma once
#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "host/common/platform.h"
#include "host/win32/audio.h"
#include "host/win32/pads.h"
#include "host/win32/text.h"
#include "host/win32/win32_host.h"
#include "host/win32/window.h"

namespace zk {

// Windows as the kit's platform: the window's messages become the kit's events, frames go to
// the window's DIB, WASAPI pulls the kit's samples. No rule of its own.
class Win32Platform final : public Platform, private WindowMessages {
public:
    explicit Win32Platform(const Win32HostOptions& options);  // throws DisplayUnavailable
    ~Win32Platform() override;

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
    bool fullscreen() const override { return window_.fullscreen(); }
    Saved save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) override;

private:
    bool message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void key_message(UINT msg, WPARAM wp, LPARAM lp);
    void raw_input(LPARAM lp);
    void button(int b, bool down);
    void tell_size();
    void confine();  // keeps a captured pointer in the client area
    void pump();

    // Declared first: the window's first messages arrive while it is being made.
    std::vector<PlatformEvent> events_;
    bool ready_ = false;

    LARGE_INTEGER origin_{}, frequency_{};
    HANDLE timer_ = nullptr;     // a high-resolution waitable timer where Windows has one
    bool coarse_timer_ = false;  // timeBeginPeriod(1) is ours to end
    Win32Window window_;
    WasapiAudio audio_;
    XInputPads pads_;
    TypedText text_;
    std::string screenshot_folder_;
    bool com_ = false;
    bool captured_ = false, minimised_ = false;
    int buttons_down_ = 0;
    std::optional<POINT> last_pointer_;   // the free pointer's last place in the client area
    std::optional<POINT> last_absolute_;  // a tablet's or remote desktop's absolute raw motion
    bool size_told_ = false;
    int told_w_ = 0, told_h_ = 0;
    double last_pump_ = -1, last_pads_ = -1;
    bool input_waiting_ = false;  // a wait woke for a message: it is taken at the next poll
};

}  // namespace zk
