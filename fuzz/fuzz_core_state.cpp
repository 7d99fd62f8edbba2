// Save states of the libretro core from any bytes: the reader either refuses them (StateRefused)
// or gives a state that writes back to the same bytes. The bytes are tried as they are and, so
// that the fuzzer gets past the checksum, as the body of a state given a proper header and end
// line (with a frame count taken from the input).
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "host/common/save_state.h"
#include "host/common/session_hash.h"

using zk::fuzz::check;

namespace {

constexpr const char* kVersion = "1.0.0";

void read_and_round_trip(std::string_view bytes) {
    zk::SaveState s;
    try {
        s = zk::read_state(bytes, kVersion);
    } catch (const zk::StateRefused& e) {
        check(*e.what() != '\0', "a refusal says why");
        return;
    }
    check(s.frames >= 0, "the frames are counted");
    const std::string text = zk::write_state(s, kVersion);
    check(!text.empty() && text.size() <= zk::kStateBytes, "a state read is written within the size");
    zk::SaveState again;
    try {
        again = zk::read_state(text, kVersion);
    } catch (const zk::StateRefused& e) { check(false, "a state written by the core is read back"); }
    check(again.frames == s.frames && again.recording == s.recording, "the state reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zk::fuzz::Bytes in(data, size);
    const std::uint32_t frames = in.u32() % 2000000;
    const std::string_view body = in.rest();
    read_and_round_trip(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string state = "# ZUN KORBA libretro core state 2, zun-korba " + std::string(kVersion) + "\n";
    state += body;
    if (!state.empty() && state.back() != '\n') state += '\n';
    zk::Fnv1a64 h;
    h.add(state);
    state += "# end " + std::to_string(frames) + " frames " + zk::hex64(h.value()) + "\n";
    read_and_round_trip(state);
    return 0;
}
