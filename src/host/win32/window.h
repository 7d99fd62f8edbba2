// The window: its class and messages, the picture drawn on the processor into a DIB section of
// the client area's size (the kit's painter writes only what changed, and only that is copied to
// the window), and full screen as a borderless window over its monitor.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "host/common/platform.h"

namespace zk {

// Whoever handles the window's messages (the platform); what it does not take goes to Windows.
class WindowMessages {
public:
    virtual ~WindowMessages() = default;
    virtual bool message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) = 0;
};

class Win32Window {
public:
    static constexpr int kMinWidth = 320, kMinHeight = 240;
    static constexpr int kMaxWidth = 7680, kMaxHeight = 4320;

    // Opens the window with a client area of width x height; throws DisplayUnavailable.
    Win32Window(const wchar_t* title, int width, int height, bool fullscreen, WindowMessages& messages);
    ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    HWND hwnd() const { return hwnd_; }
    // The client area's size in pixels.
    void client_size(int& w, int& h) const;
    // The client area in screen coordinates (where a captured pointer is kept).
    RECT client_on_screen() const;

    // The frame into the DIB and out to the window. False when it was laid out for another size
    // than the client area's: the size is to be told again.
    bool show(const Frame& f);
    // WM_PAINT: what the DIB holds, where Windows asks for it; false if it holds nothing of this size.
    bool paint();

    bool fullscreen() const { return fullscreen_; }
    void set_fullscreen(bool on);
    // The display changed: a full-screen window covers its monitor again.
    void refit();

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    bool make_dib(int w, int h);
    void drop_dib();

    WindowMessages& messages_;
    HWND hwnd_ = nullptr;
    HDC window_dc_ = nullptr;  // the class's own DC, kept for the window's life
    HDC dib_dc_ = nullptr;
    HBITMAP dib_ = nullptr, old_bitmap_ = nullptr;
    HICON icon_big_ = nullptr, icon_small_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    int dib_w_ = 0, dib_h_ = 0;
    bool dib_whole_ = false;  // a whole frame has been painted into it
    std::vector<Rect> written_;
    bool fullscreen_ = false;
    WINDOWPLACEMENT placement_{};  // the window's place before full screen
    LONG_PTR style_ = 0;
};

}  // namespace zk
