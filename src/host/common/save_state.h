#pragma once
// A save state of a session that a loop-owning platform runs frame by frame (the libretro core):
// the session's recording as the recorder writes it, between the program's version line and a
// last line with the frames run and a checksum.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// A session as its state holds it: a runner's script of everything the program took (the
// recorder's lines), and how many frames the platform had run. The program is a pure function of
// the script, and each frame a fixed stretch of its game time, so loading a state replays them.
// Besides, the sound as it stands, so that a load need not render the session's again: the tones'
// count and hash so far (for the recording's `expect` line) and the sample clock's numbers.
struct SaveState {
    std::string recording;
    std::int64_t frames = 0;
    std::uint64_t tones = 0, tone_hash = 0;
    std::vector<double> sound;  // empty: none kept (the first format)
};

// A state that cannot be loaded; the message says why in one line.
class StateRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every state of a session takes this many bytes, padded with zeros, as frontends that ask the size
// once (Kodi) expect: room for the recording of some ten hours of games played with the mouse, three
// quarters of an hour of a click every other frame (each line comes from an input the program took).
constexpr std::size_t kStateBytes = 4u << 20;

// The state's bytes, or an empty string when the recording does not fit in kStateBytes.
std::string write_state(const SaveState& state, std::string_view version);
// Throws StateRefused for another version's state, a cut or damaged one, or one larger than any
// written. Trailing zero bytes (the padding) are ignored. Reads the states of this version's
// first format too, whose lines are the core's own frame log in the same script words.
SaveState read_state(std::string_view bytes, std::string_view version);

}  // namespace zk
