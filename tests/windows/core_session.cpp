// core_session CORE: a short session played through the test frontend on a libretro core, each
// frame's picture and samples told as hashes on standard output. Built for Linux and for Windows,
// it holds the core's DLL under Wine against the native core: the two must print the same.
#include <cstdio>
#include <exception>
#include <map>
#include <utility>

#include "host/common/os.h"
#include "host/common/recording_format.h"
#include "host/common/save_state.h"
#include "host/common/session_hash.h"
#include "libretro/test_frontend.h"

namespace {

// Keys through the title, the name, the sound question and the panel into game 1, then the
// funnel steered both ways with the buttons pressed now and then, and Esc out of it.
void input_at(zk::test::TestFrontend& f, long frame) {
    static const std::map<long, std::pair<unsigned, std::uint32_t>> keys = {
        {150, {RETROK_SPACE, ' '}}, {260, {RETROK_SPACE, ' '}}, {370, {'w', 'w'}},          {371, {'i', 'i'}},
        {372, {'n', 'n'}},          {373, {RETROK_RETURN, 0}},  {374, {'y', 'y'}},          {375, {RETROK_RETURN, 0}},
        {376, {'1', '1'}},          {377, {RETROK_RETURN, 0}},  {480, {RETROK_SPACE, ' '}}, {590, {RETROK_SPACE, ' '}},
        {1080, {RETROK_ESCAPE, 0}},
    };
    if (auto it = keys.find(frame); it != keys.end()) f.key(it->second.first, it->second.second);
    f.mouse_dx = frame > 640 ? (frame / 90 % 2 ? 3 : -4) : 0;
    f.mouse_left = frame > 640 && frame % 50 < 2;
}

}  // namespace

int main(int argc, char** argv) {
    zk::os::prepare_standard_streams();  // binary: the lines compared end in '\n' on each system
    if (argc != 2) {
        std::fprintf(stderr, "usage: core_session CORE\n");
        return 2;
    }
    try {
        zk::test::TestFrontend f(argv[1]);
        if (!f.load_game()) throw std::runtime_error("retro_load_game failed");
        // A fixed time of day, as a state of no frames gives it.
        const std::string start = zk::write_state({zk::time_line({10, 0, 0, 0}) + "\n", 0, 0, 0, {}}, ZK_VERSION);
        if (!f.unserialize(start)) throw std::runtime_error("the starting state was refused");
        std::printf("picture %ux%u\n", f.width, f.height);
        for (long frame = 0; frame < 1200 && !f.shutdown; ++frame) {
            input_at(f, frame);
            f.audio.clear();
            f.run();
            zk::Fnv1a64 picture, sound;
            picture.add(f.pixels.data(), f.pixels.size() * sizeof f.pixels[0]);
            sound.add(f.audio.data(), f.audio.size() * sizeof f.audio[0]);
            std::printf("frame %ld %ux%u %016llx %zu %016llx\n", frame, f.width, f.height,
                        static_cast<unsigned long long>(picture.value()), f.audio.size(),
                        static_cast<unsigned long long>(sound.value()));
        }
        std::printf("end %ld frames%s\n", f.frames_run, f.shutdown ? ", shut down" : "");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "core_session: %s\n", e.what());
        return 1;
    }
}
