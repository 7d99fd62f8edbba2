#pragma once
// Save states of the libretro core: the session's start time and frame-stamped input, as text.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/host.h"

namespace zk {

// What the core queued for the program at one frame: a key, motion, or a button change.
struct CoreInput {
    enum class Kind : std::uint8_t { key, motion, button };
    Kind kind = Kind::key;
    std::string code;  // key: the poll_key code
    int value = 0;     // motion: dx; button: 0 left, 1 right, 2 middle
    bool down = false;
    bool operator==(const CoreInput&) const = default;
};

struct FrameInputs {
    std::int64_t frame = 0;
    std::vector<CoreInput> inputs;
    bool operator==(const FrameInputs&) const = default;
};

// A session of the core as its save state holds it: the time of day it started at, the frames it
// has run and the input queued at each, in frame order. The program is a pure function of these,
// so loading a state replays them.
struct CoreState {
    TimeOfDay start;
    std::int64_t frames = 0;
    std::vector<FrameInputs> log;
};

// A state this core cannot load; the message says why in one line.
class StateRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest session a state may hold (its replay takes some seconds), and its largest size.
constexpr std::int64_t kStateMaxFrames = 12LL * 3600 * 60;
constexpr std::size_t kStateMaxBytes = 64u << 20;

// The game time at which input queued at frame `to` is due, from `stamp`, the time at which frame
// `from`'s was: as the runner adds up a state's `run` lines between them, to the same double.
double stamp_after(double stamp, std::int64_t from, std::int64_t to);

// The state as text in the recording's format (a runner script: the `time` line, `run` lines
// stamping the frames, `key`, `mouse`, `press` and `release` lines), headed by the core's
// version and ended by a line with the frame count and a checksum of all before it.
std::string write_state(const CoreState& state, std::string_view version);
// Throws StateRefused for another version's state, a cut or damaged one, or one over the limits.
// Trailing zero bytes (a frontend's padding) are ignored.
CoreState read_state(std::string_view bytes, std::string_view version);

}  // namespace zk
