// Windows' keys by their place on the keyboard, as the kit names them: the scan code of a key
// message, with its extended bit, decides (the kit's key table then gives the game's codes and the
// host's keys). Plain C++, so the table is tested on any build.
#pragma once
#include "host/common/platform.h"

namespace zk {

// A key message's place: the scan code (lParam bits 16-23), the extended bit (bit 24) and the
// virtual key, which alone tells Pause from Num Lock (both scan code 0x45).
struct WinKey {
    unsigned scan = 0;
    bool extended = false;
    unsigned vk = 0;
};

KeyId win_key_id(const WinKey& key);

// The modifiers held, from GetKeyState's answers for Shift, Ctrl, Alt, the Windows keys and
// Num Lock's toggle.
struct WinMods {
    bool shift = false, ctrl = false, alt = false, gui = false, num_lock = false;
};
unsigned win_key_mods(const WinMods& m);

}  // namespace zk
