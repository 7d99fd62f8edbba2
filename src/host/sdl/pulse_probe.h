#pragma once
#include <string>

namespace zk {

// Whether SDL's PulseAudio driver may be started. SDL 2.26 copies the server's default sink and
// source names without looking (strdup of a null pointer) when it lists the devices at start, so
// a server with no sink (or no source) crashes the program there. The server is asked first, in
// a connection of our own (libpulse loaded as SDL loads it, never started by us).
struct PulseProbe {
    bool safe = true;  // no server, or one that names its defaults: SDL may go ahead
    std::string why;   // when not safe: what the notice says
};

// Only when SDL's audio subsystem is about to start with PulseAudio as its first driver (the
// SDL_AUDIODRIVER hint empty or naming it first); bounded to about a second.
PulseProbe probe_pulse_server();

}  // namespace zk
