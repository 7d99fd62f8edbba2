// The real window on Windows: the kit's frontend over the Windows API. Nothing of windows.h
// shows through this header.
#pragma once
#include <iosfwd>
#include <memory>
#include <string>

#include "boundary/host.h"
#include "host/common/frontend.h"

namespace zk {

class Win32Platform;

// No window can be opened: the message names the cause in one line.
class DisplayUnavailable : public HostError {
public:
    explicit DisplayUnavailable(const std::string& why) : HostError(why, ExitStatus::game_error) {}
};

struct Win32HostOptions {
    int width = 960, height = 720;  // the client area at start (at most 7680 x 4320)
    bool fullscreen = false;        // at start; Alt+Enter and F11 toggle it
    int volume = 100;               // 0..100; Ctrl+F11 and Ctrl+F12 step it
    bool muted = false;             // Ctrl+F8 toggles it
    bool integer_scaling = false;   // whole multiples only, bigger borders
    bool pause_on_focus_loss = false;
    std::ostream* notices = nullptr;  // one-line notices (no sound); standard error when null
    std::string screenshot_folder;    // UTF-8; the Pictures known folder when empty
};

namespace detail {
// Made before the frontend that runs over it, ended after it.
struct Win32PlatformHolder {
    explicit Win32PlatformHolder(const Win32HostOptions& options);
    ~Win32PlatformHolder();
    std::unique_ptr<Win32Platform> platform;
};
}  // namespace detail

// The window, keyboard, mouse, XInput pads and sound device: the kit's frontend over Windows.
class Win32Host final : private detail::Win32PlatformHolder, public Frontend {
public:
    static constexpr const char* kTitle = "ZUN KORBA";

    explicit Win32Host(const Win32HostOptions& options = {});
    ~Win32Host() override;
};

}  // namespace zk
