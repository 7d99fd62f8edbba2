#pragma once
// The libretro frontend as the core sees it: its callbacks, and its devices read as the kit's raw
// events (the keyboard by place, typed characters as text, the mouse, the RetroPad).
#include <libretro.h>

#include <cstdint>
#include <vector>

#include "host/common/platform.h"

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

// Tells the frontend the devices port 0 takes (the RetroPad, the mouse, the keyboard), before
// retro_init; and what each of their controls does, at the game's start.
void describe_controllers(const RetroCallbacks& cb);
void describe_input(const RetroCallbacks& cb);

// The frontend's devices as the kit's events, a frame at a time. Port 0 is the player's: its
// RetroPad is the kit's pad 0, its mouse the pointer.
class RetroDevices {
public:
    // A key from the frontend's keyboard callback (any thread the frontend likes; kept for the
    // next frame).
    void keyboard(bool down, unsigned keycode, std::uint32_t character, std::uint16_t mods);
    // The mouse and the pad as they stand now, as changes since the last frame, after the keys.
    std::vector<PlatformEvent> read(const RetroCallbacks& cb);
    // From now on the mouse buttons stand as `buttons` (bits) and the pad's are all up: what a
    // loaded state leaves the game holding.
    void assume(int buttons);

private:
    std::vector<PlatformEvent> keys_;
    bool seen_characters_ = false, added_ = false;
    int buttons_ = 0, pad_ = 0;
    double stick_ = 0;
};

}  // namespace zk
