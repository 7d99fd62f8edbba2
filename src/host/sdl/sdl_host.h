#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/frontend.h"

namespace zk {

// The parts of the real window, each in its own files (sdl_platform.h, window.h, picture_out.h,
// audio.h). Only host/sdl and its tests see them: nothing of SDL shows through this header.
class SdlPlatform;
class SdlWindow;

// No window can be opened: the message names the cause in one line.
class DisplayUnavailable : public HostError {
public:
    explicit DisplayUnavailable(const std::string& why) : HostError(why, ExitStatus::game_error) {}
};

struct SdlHostOptions {
    int width = 960, height = 720;  // the window at start (at most 7680 x 4320)
    bool fullscreen = false;        // at start; Alt+Enter and F11 toggle it
    int volume = 100;               // 0..100; Ctrl+F11 and Ctrl+F12 step it
    bool muted = false;             // Ctrl+F8 toggles it
    bool integer_scaling = false;   // whole multiples of the height at 4:3, bigger borders
    bool pause_on_focus_loss = false;
    std::ostream* notices = nullptr;  // one-line notices (no sound); standard error when null
    std::string screenshot_folder;    // where screenshots go; the pictures folder when empty
};

namespace detail {
// Made before the frontend that runs over it, ended after it.
struct SdlPlatformHolder {
    explicit SdlPlatformHolder(const SdlHostOptions& options);
    ~SdlPlatformHolder();
    std::unique_ptr<SdlPlatform> platform;
};
}  // namespace detail

// The real window, keyboard, mouse, gamepads and speaker: the kit's frontend over SDL.
class SdlHost final : private detail::SdlPlatformHolder, public Frontend {
public:
    static constexpr const char* kTitle = "ZUN KORBA";

    explicit SdlHost(const SdlHostOptions& options = {});
    ~SdlHost() override;

    bool fullscreen() const;
    // How pictures reach the window: the renderer, and where the picture is scaled.
    std::string video_path() const;
    // The window itself, for tests that work on it (host/sdl/window.h).
    SdlWindow& window() const;
    // What the window shows, 0xAARRGGBB, w x h (for tests).
    std::vector<std::uint32_t> window_pixels(int& w, int& h) const;
};

}  // namespace zk
