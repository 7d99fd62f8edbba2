#include "host/win32/keymap.h"

namespace zk {
namespace {

// The virtual keys the table needs by number (winuser.h), so that this file needs no windows.h.
constexpr unsigned kVkPause = 0x13, kVkSnapshot = 0x2C, kVkNumLock = 0x90;

// Scan codes of set 1 as Windows reports them, without the 0xE0 prefix.
KeyId plain_key(unsigned scan) {
    switch (scan) {
        case 0x01: return KeyId::escape;
        case 0x0E: return KeyId::backspace;
        case 0x0F: return KeyId::tab;
        case 0x1C: return KeyId::enter;
        case 0x39: return KeyId::space;
        case 0x57: return KeyId::f11;
        case 0x58: return KeyId::f12;
        // The keypad: Num Lock decides in the kit whether it moves or types.
        case 0x47: return KeyId::kp_7;
        case 0x48: return KeyId::kp_8;
        case 0x49: return KeyId::kp_9;
        case 0x4B: return KeyId::kp_4;
        case 0x4C: return KeyId::kp_5;
        case 0x4D: return KeyId::kp_6;
        case 0x4F: return KeyId::kp_1;
        case 0x50: return KeyId::kp_2;
        case 0x51: return KeyId::kp_3;
        case 0x52: return KeyId::kp_0;
        case 0x53: return KeyId::kp_period;
        case 0x54: return KeyId::print_screen;  // Alt+PrintScreen's own code
        case 0x1D:                              // Ctrl, Shift, Alt, Caps Lock, Scroll Lock alone
        case 0x2A:
        case 0x36:
        case 0x38:
        case 0x3A:
        case 0x46: return KeyId::unknown;
        default: break;
    }
    if (scan >= 0x3B && scan <= 0x44) return static_cast<KeyId>(static_cast<unsigned>(KeyId::f1) + (scan - 0x3B));
    return KeyId::other;
}

// The keys of the 0xE0 prefix: the movement block and the keypad's Enter.
KeyId extended_key(unsigned scan) {
    switch (scan) {
        case 0x1C: return KeyId::kp_enter;
        case 0x47: return KeyId::home;
        case 0x48: return KeyId::up;
        case 0x49: return KeyId::page_up;
        case 0x4B: return KeyId::left;
        case 0x4D: return KeyId::right;
        case 0x4F: return KeyId::end;
        case 0x50: return KeyId::down;
        case 0x51: return KeyId::page_down;
        case 0x52: return KeyId::insert;
        case 0x53: return KeyId::del;
        case 0x37: return KeyId::print_screen;
        case 0x1D:  // right Ctrl, right Alt, the Windows and menu keys alone
        case 0x38:
        case 0x5B:
        case 0x5C:
        case 0x5D: return KeyId::unknown;
        default: return KeyId::other;
    }
}

}  // namespace

KeyId win_key_id(const WinKey& key) {
    if (key.vk == kVkPause) return KeyId::pause;
    if (key.vk == kVkNumLock) return KeyId::unknown;
    if (key.vk == kVkSnapshot) return KeyId::print_screen;
    return key.extended ? extended_key(key.scan) : plain_key(key.scan);
}

unsigned win_key_mods(const WinMods& m) {
    return (m.shift ? kModShift : 0u) | (m.ctrl ? kModCtrl : 0u) | (m.alt ? kModAlt : 0u) | (m.gui ? kModGui : 0u) |
           (m.num_lock ? kModNumLock : 0u);
}

}  // namespace zk
