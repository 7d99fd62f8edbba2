#include "host/win32/win32_platform.h"

#include <mmsystem.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "host/common/os.h"
#include "host/common/save_file.h"
#include "host/win32/keymap.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002  // Windows 10 1803; older headers lack it
#endif

namespace zk {
namespace {

// Waiting on messages in steps no longer than this keeps a quit prompt even if nothing wakes us;
// with a pad plugged in (XInput has no events) it is looked at this often instead.
constexpr double kLongestWait = 0.1, kPadWait = 0.008;
// Windows is asked for messages at most this often (a mouse sends up to 1000 a second, and
// every ask is a call into the system), and at once after a wait woke for one.
constexpr double kPumpEvery = 0.002;
constexpr double kPadsEvery = 0.004;

// FOLDERID_Pictures, spelt out so that no GUID library is needed.
constexpr GUID kPicturesFolder = {0x33E28130, 0x4E1E, 0x4676, {0x83, 0x5A, 0x98, 0x39, 0x5C, 0x3B, 0xC3, 0xBB}};

std::string pictures_folder() {
    PWSTR path = nullptr;
    std::string out = ".";  // the working folder, as on Linux, when there is none
    if (SUCCEEDED(SHGetKnownFolderPath(kPicturesFolder, KF_FLAG_CREATE, nullptr, &path)) && path)
        out = utf8_from_utf16(reinterpret_cast<const char16_t*>(path));
    CoTaskMemFree(path);
    return out;
}

// Ctrl+C, Ctrl+Break or closing the console the program was started from: the window's close.
std::atomic<HWND> g_quit_window{nullptr};
BOOL WINAPI console_quit(DWORD) {
    if (HWND w = g_quit_window.load()) PostMessageW(w, WM_CLOSE, 0, 0);
    return TRUE;
}

bool held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

Win32Platform::Win32Platform(const Win32HostOptions& options)
    : window_(L"ZUN KORBA", options.width, options.height, options.fullscreen, *this),
      audio_([this] { return now(); }),
      screenshot_folder_(options.screenshot_folder) {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&origin_);
    // The sound stream's calls need COM; a thread set up another way already is fine too.
    com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // Waits end on time to a fraction of a millisecond; without such a timer, the system's
    // clock ticks every millisecond while the program runs.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer_) coarse_timer_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    if (screenshot_folder_.empty()) screenshot_folder_ = pictures_folder();
    // Playing with the mouse alone, the screen must not go dark (SDL's windows keep it on too).
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    g_quit_window = window_.hwnd();
    SetConsoleCtrlHandler(&console_quit, TRUE);
    ready_ = true;
}

Win32Platform::~Win32Platform() {
    g_quit_window = nullptr;
    SetConsoleCtrlHandler(&console_quit, FALSE);
    SetThreadExecutionState(ES_CONTINUOUS);
    audio_.close();
    if (captured_) capture_pointer(false);
    if (timer_) CloseHandle(timer_);
    if (coarse_timer_) timeEndPeriod(1);
    if (com_) CoUninitialize();
}

double Win32Platform::now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart - origin_.QuadPart) / static_cast<double>(frequency_.QuadPart);
}

TimeOfDay Win32Platform::time_of_day() { return os::time_of_day_now(); }

void Win32Platform::wait_until(double t) {
    for (;;) {
        if (!events_.empty() || input_waiting_) return;  // the kit takes them first
        const double left = t - now();
        if (left <= 0) return;
        const double step = std::min(left, pads_.any() ? kPadWait : kLongestWait);
        DWORD ms = 0;
        DWORD handles = 0;
        if (timer_) {
            LARGE_INTEGER due;
            due.QuadPart = -static_cast<LONGLONG>(step * 1e7);  // relative, in 100 ns
            if (SetWaitableTimerEx(timer_, &due, 0, nullptr, nullptr, nullptr, 0)) handles = 1;
            ms = static_cast<DWORD>(step * 1000) + 1;
        } else {
            ms = std::max<DWORD>(1, static_cast<DWORD>(std::lround(step * 1000)));
        }
        const DWORD woke = MsgWaitForMultipleObjectsEx(handles, &timer_, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0 + handles) {
            input_waiting_ = true;
            return;
        }
        if (pads_.any() && step < left) return;  // the pads are looked at in the kit's poll
    }
}

void Win32Platform::pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            events_.push_back(Quit{});
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void Win32Platform::poll(std::vector<PlatformEvent>& out) {
    if (!size_told_) tell_size();
    const double t = now();
    if (input_waiting_ || t - last_pump_ >= kPumpEvery) {
        input_waiting_ = false;
        last_pump_ = t;
        pump();
    }
    if (t - last_pads_ >= kPadsEvery) {
        last_pads_ = t;
        pads_.poll(t, events_);
    }
    if (audio_.take_lost()) events_.push_back(AudioLost{});
    out.insert(out.end(), std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
    events_.clear();
}

void Win32Platform::tell_size() {
    int w = 0, h = 0;
    window_.client_size(w, h);
    if (minimised_ || w <= 0 || h <= 0) return;
    if (size_told_ && w == told_w_ && h == told_h_) return;
    size_told_ = true, told_w_ = w, told_h_ = h;
    events_.push_back(Resized{w, h});
    events_.push_back(Exposed{});
}

void Win32Platform::show(const Frame& frame) {
    if (!window_.show(frame)) size_told_ = false;  // laid out for another size: told again
}

void Win32Platform::confine() {
    if (!captured_ || GetForegroundWindow() != window_.hwnd()) return;
    const RECT r = window_.client_on_screen();
    ClipCursor(&r);
}

bool Win32Platform::capture_pointer(bool on) {
    RAWINPUTDEVICE mouse{0x01, 0x02, 0, on ? window_.hwnd() : nullptr};  // generic desktop, mouse
    if (on) {
        if (!RegisterRawInputDevices(&mouse, 1, sizeof mouse)) return false;
        captured_ = true;
        last_absolute_.reset();
        confine();
        SetCursor(nullptr);
        return true;
    }
    mouse.dwFlags = RIDEV_REMOVE;
    RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    captured_ = false;
    ClipCursor(nullptr);
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    last_pointer_.reset();
    return true;
}

void Win32Platform::set_fullscreen(bool on) {
    window_.set_fullscreen(on);
    confine();
}

Saved Win32Platform::save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return save_new_file(screenshot_folder_, name, bytes);
}

void Win32Platform::raw_input(LPARAM lp) {
    RAWINPUT ri;
    UINT size = sizeof ri;
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lp), RID_INPUT, &ri, &size, sizeof(RAWINPUTHEADER)) ==
            static_cast<UINT>(-1) ||
        ri.header.dwType != RIM_TYPEMOUSE)
        return;
    const RAWMOUSE& m = ri.data.mouse;
    int dx = 0, dy = 0;
    if (m.usFlags & MOUSE_MOVE_ABSOLUTE) {
        // A tablet, a remote desktop or a virtual machine tells where the pointer is, 0..65535
        // across the screen: its motion is the change.
        const bool desktop = (m.usFlags & MOUSE_VIRTUAL_DESKTOP) != 0;
        const int w = GetSystemMetrics(desktop ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
        const int h = GetSystemMetrics(desktop ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
        const POINT p{static_cast<LONG>(static_cast<long long>(m.lLastX) * w / 65535),
                      static_cast<LONG>(static_cast<long long>(m.lLastY) * h / 65535)};
        if (last_absolute_) dx = p.x - last_absolute_->x, dy = p.y - last_absolute_->y;
        last_absolute_ = p;
    } else {
        dx = m.lLastX, dy = m.lLastY;
    }
    if (dx || dy) events_.push_back(PointerMotion{dx, dy});
}

void Win32Platform::button(int b, bool down) {
    // Held, the buttons keep the mouse's messages coming when it leaves the window.
    const int was = buttons_down_;
    buttons_down_ = down ? buttons_down_ | (1 << b) : buttons_down_ & ~(1 << b);
    if (!was && buttons_down_) SetCapture(window_.hwnd());
    if (was && !buttons_down_) ReleaseCapture();
    events_.push_back(PointerButton{b, down});
}

void Win32Platform::key_message(UINT msg, WPARAM wp, LPARAM lp) {
    const bool up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
    const auto vk = static_cast<unsigned>(wp);
    const WinMods held_mods{held(VK_SHIFT), held(VK_CONTROL), held(VK_MENU), held(VK_LWIN) || held(VK_RWIN),
                            (GetKeyState(VK_NUMLOCK) & 1) != 0};
    if (vk == VK_SNAPSHOT) {
        // Windows sends PrintScreen's release alone (the press goes to the system's own screenshot).
        if (up) events_.push_back(KeyDown{KeyId::print_screen, win_key_mods(held_mods), false});
        return;
    }
    if (up) return;
    WinKey key{static_cast<unsigned>((lp >> 16) & 0xFF), (lp & (1 << 24)) != 0, vk};
    if (key.scan == 0) key.scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);  // a key sent by a program
    const KeyId id = win_key_id(key);
    if (id != KeyId::unknown) events_.push_back(KeyDown{id, win_key_mods(held_mods), (lp & (1 << 30)) != 0});
}

bool Win32Platform::message(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (!ready_) return false;
    result = 0;
    switch (msg) {
        case WM_CLOSE: events_.push_back(Quit{}); return true;  // the program ends, and the window with it
        case WM_SIZE:
            if (wp == SIZE_MINIMIZED) {
                if (!minimised_) events_.push_back(Visibility{false});
                minimised_ = true;
                return true;
            }
            if (minimised_) events_.push_back(Visibility{true});
            minimised_ = false;
            tell_size();
            confine();
            return true;
        case WM_MOVE:
        case WM_ACTIVATE: confine(); return false;  // Windows lets a confinement go when windows change
        case WM_SETFOCUS:
            events_.push_back(Focus{true});
            confine();
            return true;
        case WM_KILLFOCUS: events_.push_back(Focus{false}); return true;
        case WM_PAINT:
            if (!window_.paint()) events_.push_back(Exposed{});
            return true;
        case WM_ERASEBKGND: result = 1; return true;  // every pixel is painted
        case WM_KEYDOWN:
        case WM_KEYUP: key_message(msg, wp, lp); return true;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // Alt+F4 closes the window as Windows does; no other key goes to the window menu.
            if (wp == VK_F4 && msg == WM_SYSKEYDOWN && held(VK_MENU)) return false;
            key_message(msg, wp, lp);
            return msg == WM_SYSKEYDOWN;
        case WM_CHAR: {
            const std::string text = text_.take(static_cast<char16_t>(wp));
            if (!text.empty()) events_.push_back(Text{text});
            return true;
        }
        case WM_SYSCHAR: return wp != VK_SPACE;  // no beep for Alt+key; Alt+Space opens the window menu
        case WM_SYSCOMMAND:
            // F10 or Alt pressed alone would put the window's menu in charge of the next keys.
            return (wp & 0xFFF0) == SC_KEYMENU && lp == 0;
        case WM_MOUSEMOVE:
            if (!captured_) {
                const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                if (last_pointer_ && (p.x != last_pointer_->x || p.y != last_pointer_->y))
                    events_.push_back(PointerMotion{p.x - last_pointer_->x, p.y - last_pointer_->y});
                last_pointer_ = p;
            }
            return true;
        case WM_INPUT:
            if (captured_) raw_input(lp);
            return false;  // Windows frees the message's data
        case WM_LBUTTONDOWN: button(0, true); return true;
        case WM_LBUTTONUP: button(0, false); return true;
        case WM_RBUTTONDOWN: button(1, true); return true;
        case WM_RBUTTONUP: button(1, false); return true;
        case WM_MBUTTONDOWN: button(2, true); return true;
        case WM_MBUTTONUP: button(2, false); return true;
        case WM_CAPTURECHANGED: buttons_down_ = 0; return false;
        case WM_SETCURSOR:
            if (!captured_ || LOWORD(lp) != HTCLIENT) return false;
            SetCursor(nullptr);  // hidden while captured
            result = TRUE;
            return true;
        case WM_DPICHANGED: {
            const RECT* r = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(window_.hwnd(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return true;
        }
        case WM_DISPLAYCHANGE: window_.refit(); return false;
        default: return false;
    }
}

}  // namespace zk
