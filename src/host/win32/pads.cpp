/*
 * Turns XInput's snapshots of four pad slots into events by comparing each with what the slot last
 * reported. The constructor finds the library and its one function; without them poll() returns at
 * once and any() stays false. Slots hold the state between calls, so poll() must be given a clock
 * that moves forward.
 */
#include "host/win32/pads.h"

#include <xinput.h>

#include <algorithm>

namespace zk {
namespace {

// Empty slots are looked at this often: a pad plugged in is seen within it.
constexpr double kEmptySlotsEvery = 1.0;
// A stick's change smaller than this is no motion (XInput reports 16-bit steps).
constexpr double kAxisStep = 1.0 / 256;

const struct {
    WORD bit;
    PadButton button;
} kButtons[] = {
    {XINPUT_GAMEPAD_A, PadButton::a},
    {XINPUT_GAMEPAD_B, PadButton::b},
    {XINPUT_GAMEPAD_X, PadButton::x},
    {XINPUT_GAMEPAD_Y, PadButton::y},
    {XINPUT_GAMEPAD_START, PadButton::start},
    {XINPUT_GAMEPAD_BACK, PadButton::back},
    {XINPUT_GAMEPAD_DPAD_UP, PadButton::dpad_up},
    {XINPUT_GAMEPAD_DPAD_DOWN, PadButton::dpad_down},
    {XINPUT_GAMEPAD_DPAD_LEFT, PadButton::dpad_left},
    {XINPUT_GAMEPAD_DPAD_RIGHT, PadButton::dpad_right},
};

// The range is lopsided: -32768 / 32767 falls just below -1, so it is cut to -1.
double axis(SHORT v) { return std::max(-1.0, v / 32767.0); }

}  // namespace

XInputPads::XInputPads() {
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
        lib_ = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (lib_) break;
    }
    if (lib_) get_state_ = reinterpret_cast<GetState>(reinterpret_cast<void*>(GetProcAddress(lib_, "XInputGetState")));
}

XInputPads::~XInputPads() {
    if (lib_) FreeLibrary(lib_);
}

bool XInputPads::any() const {
    return std::any_of(std::begin(slots_), std::end(slots_), [](const Slot& s) { return s.connected; });
}

void XInputPads::poll(double now, std::vector<PlatformEvent>& out) {
    if (!get_state_) return;
    // empty_looked_at_ starts far in the past, so the first poll looks at all four slots.
    const bool look_empty = now - empty_looked_at_ >= kEmptySlotsEvery;
    if (look_empty) empty_looked_at_ = now;
    for (int pad = 0; pad < 4; ++pad) {
        Slot& s = slots_[pad];
        if (!s.connected && !look_empty) continue;
        XINPUT_STATE state{};
        if (get_state_(static_cast<DWORD>(pad), &state) != ERROR_SUCCESS) {
            if (s.connected) out.push_back(PadRemoved{pad});
            // Clearing the slot means a pad plugged in again is compared with no buttons and a
            // centred stick, so a button held at that moment is reported as pressed, after
            // PadAdded.
            s = {};
            continue;
        }
        if (!s.connected) {
            s.connected = true;
            out.push_back(PadAdded{pad});
        }
        const XINPUT_GAMEPAD& g = state.Gamepad;
        for (const auto& b : kButtons) {
            const bool down = (g.wButtons & b.bit) != 0;
            if (down != ((s.buttons & b.bit) != 0)) out.push_back(PadButtonChange{pad, b.button, down});
        }
        s.buttons = g.wButtons;
        // XInput's y grows upwards; the kit's downwards.
        const double x = axis(g.sThumbLX), y = -axis(g.sThumbLY);
        // The stored value moves only when an event is sent, so slow motion adds up: from 0, a
        // stick at 0.003 is not reported, but at 0.006 it is.
        if (std::abs(x - s.x) >= kAxisStep) out.push_back(PadAxisMotion{pad, PadAxis::left_x, s.x = x});
        if (std::abs(y - s.y) >= kAxisStep) out.push_back(PadAxisMotion{pad, PadAxis::left_y, s.y = y});
    }
}

}  // namespace zk
