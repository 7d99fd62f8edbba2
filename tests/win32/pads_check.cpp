// pads_check.exe: the Windows window's XInput pads as the kit's events, over a stand-in for
// XInputGetState (no pad can be plugged into Wine here). Prints what differs; status 1 if any.
#include <windows.h>
#include <xinput.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "host/win32/pads.h"

namespace {

// The check writes pad states into these globals, polls one XInputPads at made-up, rising times
// and compares the events it gives, turned into text, with an expected list. fake_get_state reads
// the globals in the system's place. The same pads object lives through the whole run, so each
// step builds on the slots, buttons and stick left by the steps before it, and their order
// matters.
XINPUT_STATE g_state[4];
bool g_plugged[4];
int g_asked[4];

// Counts the call before looking at the slot, so that asks of empty slots show too.
DWORD WINAPI fake_get_state(DWORD pad, void* out) {
    ++g_asked[pad];
    if (!g_plugged[pad]) return ERROR_DEVICE_NOT_CONNECTED;
    *static_cast<XINPUT_STATE*>(out) = g_state[pad];
    return ERROR_SUCCESS;
}

// As text, events of different types compare with one ==. Axis values keep two decimals, so
// smaller differences don't show.
std::string describe(const zk::PlatformEvent& e) {
    char buf[80];
    if (auto* a = std::get_if<zk::PadAdded>(&e))
        std::snprintf(buf, sizeof buf, "added %d", a->pad);
    else if (auto* r = std::get_if<zk::PadRemoved>(&e))
        std::snprintf(buf, sizeof buf, "removed %d", r->pad);
    else if (auto* b = std::get_if<zk::PadButtonChange>(&e))
        std::snprintf(buf, sizeof buf, "pad %d button %d %s", b->pad, static_cast<int>(b->button),
                      b->down ? "down" : "up");
    else if (auto* m = std::get_if<zk::PadAxisMotion>(&e))
        std::snprintf(buf, sizeof buf, "pad %d axis %d %.2f", m->pad, static_cast<int>(m->axis), m->value);
    else
        std::snprintf(buf, sizeof buf, "another event");
    return buf;
}

int failures = 0;

// Polls exactly once, so each call is also a step in time. Order and number of events must match;
// a mismatch is counted and the run goes on.
void expect(zk::XInputPads& pads, double now, const std::vector<std::string>& want, const char* what) {
    std::vector<zk::PlatformEvent> got;
    pads.poll(now, got);
    std::vector<std::string> seen;
    for (const auto& e : got) seen.push_back(describe(e));
    if (seen == want) return;
    ++failures;
    std::printf("pads_check: %s: got", what);
    for (const auto& s : seen) std::printf(" [%s]", s.c_str());
    std::printf(", want");
    for (const auto& s : want) std::printf(" [%s]", s.c_str());
    std::printf("\n");
}

}  // namespace

int main() {
    using B = zk::PadButton;
    // Must word a button exactly as describe does, since the two strings are compared.
    auto button = [](int pad, B b, bool down) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "pad %d button %d %s", pad, static_cast<int>(b), down ? "down" : "up");
        return std::string(buf);
    };
    zk::XInputPads pads(&fake_get_state);
    expect(pads, 0, {}, "no pad");
    g_plugged[2] = true;
    expect(pads, 0.5, {}, "a pad plugged in is not looked for within a second");
    expect(pads, 1.0, {"added 2"}, "a pad plugged in");
    const int empty_asks = g_asked[0];
    g_state[2].Gamepad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_DPAD_LEFT;
    expect(pads, 1.1, {button(2, B::a, true), button(2, B::start, true), button(2, B::dpad_left, true)},
           "buttons pressed");
    if (g_asked[0] != empty_asks) {
        ++failures;
        std::printf("pads_check: an empty slot was asked again within a second\n");
    }
    // The new mask replaces the old one: A, Start and left are gone from it and come up, while B,
    // X, Y and Back go down, presses and releases mixed in one fixed button order.
    g_state[2].Gamepad.wButtons = XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_BACK | XINPUT_GAMEPAD_X | XINPUT_GAMEPAD_Y;
    expect(pads, 1.2,
           {button(2, B::a, false), button(2, B::b, true), button(2, B::x, true), button(2, B::y, true),
            button(2, B::start, false), button(2, B::back, true), button(2, B::dpad_left, false)},
           "buttons changed");
    // XInput's stick grows upwards, the kit's downwards; full deflection either way is 1.
    g_state[2].Gamepad.sThumbLX = -32768;
    g_state[2].Gamepad.sThumbLY = 32767;
    expect(pads, 1.3, {"pad 2 axis 0 -1.00", "pad 2 axis 1 -1.00"}, "the stick pushed left and up");
    // 20 of 32768 is about 0.0006, which would still print as -1.00; only the empty list shows
    // that no event came.
    g_state[2].Gamepad.sThumbLX = -32768 + 20;  // less than a step: no motion
    expect(pads, 1.4, {}, "the stick all but still");
    // Four buttons and the stick are still held here, yet the removal is the only event expected.
    g_plugged[2] = false;
    expect(pads, 1.5, {"removed 2"}, "the pad unplugged");
    std::printf("pads_check: %s\n", failures ? "FAILED" : "the pads' events as the kit takes them");
    return failures ? 1 : 0;
}
