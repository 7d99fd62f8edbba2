#pragma once
// The libretro frontend as the core sees it: its callbacks, what it is told of the devices, and
// the devices read as the kit's raw events (keys by place, typed text, the mouse, the RetroPad).
#include <libretro.h>

#include <cstdint>
#include <vector>

#include "host/common/platform.h"
#include "host/common/pointer_travel.h"

namespace zk {

// What the frontend hands over before retro_init.
struct RetroCallbacks {
    retro_environment_t environment = nullptr;
    retro_video_refresh_t video = nullptr;
    retro_audio_sample_batch_t audio_batch = nullptr;
    retro_input_poll_t input_poll = nullptr;
    retro_input_state_t input_state = nullptr;
    bool env(unsigned cmd, void* data) const { return environment && environment(cmd, data); }
};

// Port 0's devices (the RetroPad, the mouse, the keyboard), before retro_init; and what each
// control does, in the kit's gamepad table, when the game starts.
void describe_controllers(const RetroCallbacks& cb);
void describe_input(const RetroCallbacks& cb);

// Port 0's devices as the kit's events, a frame at a time: its RetroPad is the kit's pad 0.
class RetroDevices {
public:
    // From the frontend's keyboard callback; kept for the next frame.
    void keyboard(bool down, unsigned keycode, std::uint32_t character, std::uint16_t mods);
    // The keys since the last frame, then the mouse and the pad's changes since it.
    std::vector<PlatformEvent> read(const RetroCallbacks& cb);
    // The mouse buttons stand as `buttons` (bits), the pad's all up: as a loaded state leaves them.
    void assume(int buttons) { buttons_ = buttons, pad_ = 0; }

private:
    std::vector<PlatformEvent> keys_;
    bool seen_characters_ = false;
    int buttons_ = 0, pad_ = 0;
    double stick_ = 0;
    PointerTravel pointer_;  // a frontend that moves only its pointer (GNOME Games)
};

}  // namespace zk
