// Built without PulseAudio's headers: SDL's driver is started without asking the server first.
#include "host/sdl/pulse_probe.h"

namespace zk {

PulseProbe probe_pulse_server() { return {}; }

}  // namespace zk
