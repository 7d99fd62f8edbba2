// XInput's gamepads (xinput1_4, else xinput9_1_0, loaded when the program starts; none without
// either) as the kit's pad events: each change of a button or the left stick since the last look.
#pragma once
#include <windows.h>

#include <vector>

#include "host/common/platform.h"

namespace zk {

class XInputPads {
public:
    XInputPads();
    ~XInputPads();
    XInputPads(const XInputPads&) = delete;
    XInputPads& operator=(const XInputPads&) = delete;

    // Looks at the pads (plugged ones every call, the empty slots now and then: asking an empty
    // slot is slow) and appends what changed.
    void poll(double now, std::vector<PlatformEvent>& out);
    bool any() const;

private:
    struct Slot {
        bool connected = false;
        unsigned buttons = 0;
        double x = 0, y = 0;
    };
    using GetState = DWORD(WINAPI*)(DWORD, void*);
    HMODULE lib_ = nullptr;
    GetState get_state_ = nullptr;
    Slot slots_[4];
    double empty_looked_at_ = -1e9;
};

}  // namespace zk
