#pragma once
#include <SDL.h>

#include "host/common/input_queue.h"
#include "boundary/host.h"
#include "host/sdl/host_keys.h"

namespace zk {

// The keyboard and mouse of the real window: events become the game's keys, motions and button
// changes, queued in order until the next pump. While the game is played the pointer is captured
// (relative mode, so that the mouse moves the game and not the pointer): Ctrl+F10 or a lost
// focus releases it, and the click that takes it back reaches no game.
class SdlInput {
public:
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Takes one event; returns the host key pressed, if any, for the host to act on.
    HostKey handle(const SDL_Event& e);
    // Hands everything queued to the game.
    void deliver(InputSink& sink);
    void playing(bool on);

    bool quit_requested() const { return quit_; }
    bool pointer_captured() const { return captured_; }

private:
    void capture_pointer();
    void release_pointer();
    bool mouse_reaches_game() const { return !playing_ || captured_; }

    InputQueue input_;
    bool quit_ = false;
    bool playing_ = false;
    bool captured_ = false;
};

}  // namespace zk
