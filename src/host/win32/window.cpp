#include "host/win32/window.h"

#include <algorithm>
#include <vector>

#include "host/common/frontend.h"
#include "host/common/icon.h"
#include "host/win32/win32_host.h"  // DisplayUnavailable

namespace zk {
namespace {

constexpr wchar_t kClass[] = L"ZunKorbaWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

// The metal donut of the title as the window's icon, drawn by the kit at `size` pixels.
HICON make_icon(int size) {
    const Picture icon = draw_icon(size);
    BITMAPV5HEADER h{};
    h.bV5Size = sizeof h;
    h.bV5Width = icon.width;
    h.bV5Height = -icon.height;  // top-down
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_BITFIELDS;
    h.bV5RedMask = 0x00FF0000, h.bV5GreenMask = 0x0000FF00, h.bV5BlueMask = 0x000000FF, h.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color) return nullptr;
    std::copy(icon.argb.begin(), icon.argb.end(), static_cast<std::uint32_t*>(bits));
    // The alpha channel shapes it; the mask is there because an icon must have one.
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>((icon.width + 15) / 16 * 2 * icon.height), 0);
    HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, clear.data());
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON out = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(color);
    return out;
}

// The screen's dots per inch (Windows 10 1607 and later tell it; 96 before).
UINT system_dpi() {
    using GetDpi = UINT(WINAPI*)();
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto get =
        user32 ? reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem"))) : nullptr;
    const UINT dpi = get ? get() : 96;
    return dpi ? dpi : 96;
}

}  // namespace

Win32Window::Win32Window(const wchar_t* title, int width, int height, bool fullscreen, WindowMessages& messages)
    : messages_(messages) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    icon_big_ = make_icon(64);
    icon_small_ = make_icon(32);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Win32Window::proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = icon_big_;
    wc.hIconSm = icon_small_;
    wc.lpszClassName = kClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw DisplayUnavailable("cannot open the window: the window class was refused");
    // The size asked for is at 96 dots an inch, as SDL's on a high-density screen is in points:
    // the program is DPI-aware (its manifest), so Windows does not blow its pixels up itself.
    // A window is never larger than 8K, whatever is asked: the DIB and what is laid out for it
    // stay bounded.
    const UINT dpi = system_dpi();
    RECT r{0, 0, std::clamp(MulDiv(width, static_cast<int>(dpi), 96), kMinWidth, kMaxWidth),
           std::clamp(MulDiv(height, static_cast<int>(dpi), 96), kMinHeight, kMaxHeight)};
    AdjustWindowRectEx(&r, kWindowStyle, FALSE, 0);
    hwnd_ = CreateWindowExW(0, kClass, title, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, instance, this);
    if (!hwnd_) throw DisplayUnavailable("cannot open the window (error " + std::to_string(GetLastError()) + ")");
    window_dc_ = GetDC(hwnd_);
    dib_dc_ = CreateCompatibleDC(window_dc_);
    if (fullscreen) set_fullscreen(true);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
}

Win32Window::~Win32Window() {
    drop_dib();
    if (dib_dc_) DeleteDC(dib_dc_);
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);  // no more messages for a platform being taken down
        DestroyWindow(hwnd_);
    }
    if (icon_big_) DestroyIcon(icon_big_);
    if (icon_small_) DestroyIcon(icon_small_);
}

LRESULT CALLBACK Win32Window::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        if (msg == WM_GETMINMAXINFO) {
            auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
            RECT lo{0, 0, kMinWidth, kMinHeight}, hi{0, 0, kMaxWidth, kMaxHeight};
            const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
            AdjustWindowRectEx(&lo, style, FALSE, 0);
            AdjustWindowRectEx(&hi, style, FALSE, 0);
            mm->ptMinTrackSize = {lo.right - lo.left, lo.bottom - lo.top};
            mm->ptMaxTrackSize = {hi.right - hi.left, hi.bottom - hi.top};
            return 0;
        }
        LRESULT result = 0;
        if (self->hwnd_ && self->messages_.message(msg, wp, lp, result)) return result;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32Window::client_size(int& w, int& h) const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    w = std::max(0L, r.right - r.left), h = std::max(0L, r.bottom - r.top);
}

RECT Win32Window::client_on_screen() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ClientToScreen(hwnd_, &a);
    ClientToScreen(hwnd_, &b);
    return {a.x, a.y, b.x, b.y};
}

bool Win32Window::make_dib(int w, int h) {
    drop_dib();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down, as the painter writes
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;  // 0x00RRGGBB: the painter's pixels as they are
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib_ = CreateDIBSection(window_dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib_) return false;
    old_bitmap_ = static_cast<HBITMAP>(SelectObject(dib_dc_, dib_));
    pixels_ = static_cast<std::uint32_t*>(bits);
    dib_w_ = w, dib_h_ = h;
    dib_whole_ = false;
    return true;
}

void Win32Window::drop_dib() {
    if (!dib_) return;
    SelectObject(dib_dc_, old_bitmap_);
    DeleteObject(dib_);
    dib_ = nullptr;
    pixels_ = nullptr;
    dib_w_ = dib_h_ = 0;
}

bool Win32Window::show(const Frame& f) {
    int w = 0, h = 0;
    client_size(w, h);
    if (w != f.out_w || h != f.out_h) return false;  // the resize is on its way, and with it a whole frame
    if (w <= 0 || h <= 0) return true;
    if ((dib_w_ != w || dib_h_ != h) && !make_dib(w, h)) return true;
    Frame frame = f;
    frame.whole = f.whole || !dib_whole_;
    GdiFlush();  // GDI is done with the bits before they are written
    f.painter->paint(frame, pixels_, dib_w_, written_);
    dib_whole_ = true;
    for (const Rect& r : written_) BitBlt(window_dc_, r.x, r.y, r.w, r.h, dib_dc_, r.x, r.y, SRCCOPY);
    return true;
}

bool Win32Window::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    int w = 0, h = 0;
    client_size(w, h);
    const bool held = dib_ && dib_whole_ && dib_w_ == w && dib_h_ == h;
    const RECT& r = ps.rcPaint;
    if (held)
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, dib_dc_, r.left, r.top, SRCCOPY);
    else
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd_, &ps);
    return held;
}

void Win32Window::set_fullscreen(bool on) {
    if (on == fullscreen_) return;
    if (on) {
        placement_.length = sizeof placement_;
        GetWindowPlacement(hwnd_, &placement_);
        style_ = GetWindowLongPtrW(hwnd_, GWL_STYLE);
        fullscreen_ = true;
        SetWindowLongPtrW(hwnd_, GWL_STYLE, (style_ & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
        refit();
    } else {
        fullscreen_ = false;
        SetWindowLongPtrW(hwnd_, GWL_STYLE, style_);
        SetWindowPlacement(hwnd_, &placement_);
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
}

void Win32Window::refit() {
    if (!fullscreen_) return;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &mi)) return;
    const RECT& m = mi.rcMonitor;
    SetWindowPos(hwnd_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
}

}  // namespace zk
