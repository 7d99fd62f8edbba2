// Save states: the recording and the sound between a version line and a checksummed end.
#include "host/common/save_state.h"

#include "host/common/recording_format.h"
#include "host/common/session_hash.h"

namespace zk {
namespace {

// The first state format kept the core's own frame log (`mouse` lines); the second keeps the
// recorder's lines. Both are runner scripts, played the same way.
constexpr std::string_view kHead = "# ZUN KORBA libretro core state ";
constexpr std::string_view kSound = "# sound ";

// The whole line, newline included, is what read_state compares, so changing one character here
// makes it refuse states already saved.
std::string header(int format, std::string_view version) {
    return std::string(kHead) + std::to_string(format) + ", zun-korba " + std::string(version) + "\n";
}

// read_state builds this line again from the numbers it parsed and wants the same bytes back.
std::string end_line(std::int64_t frames, std::uint64_t hash) {
    return "# end " + std::to_string(frames) + " frames " + hex64(hash) + "\n";
}

}  // namespace

// The result is not padded here; the zeros up to kStateBytes are left to the caller.
std::string write_state(const SaveState& s, std::string_view version) {
    std::string out = header(2, version);
    out += s.recording;
    // The sound line is only recognised at the start of a line, so the recording must end its last
    // one.
    if (!out.empty() && out.back() != '\n') out += '\n';
    // With no sound numbers the whole line is left out, and the tones' count and hash with it.
    if (!s.sound.empty()) {
        out += std::string(kSound) + std::to_string(s.tones) + " " + hex64(s.tone_hash);
        for (double v : s.sound) out += " " + format_real(v);
        out += '\n';
    }
    // The hash takes in all that stands above the end line, header included.
    Fnv1a64 h;
    h.add(out);
    out += end_line(s.frames, h.value());
    if (out.size() > kStateBytes) return {};
    return out;
}

// The version is looked at before the checksum, so a state of another version is named as that and
// not as damaged.
SaveState read_state(std::string_view bytes, std::string_view version) {
    bytes = bytes.substr(0, bytes.find_last_not_of('\0') + 1);  // npos + 1: nothing but padding
    if (bytes.size() > kStateBytes) throw StateRefused("the state is larger than any this core writes");
    if (bytes.substr(0, kHead.size()) != kHead) throw StateRefused("this is not a ZUN KORBA state");
    if (bytes.substr(0, bytes.find('\n') + 1) != header(2, version) &&
        bytes.substr(0, bytes.find('\n') + 1) != header(1, version))
        throw StateRefused("the state was saved by another version of ZUN KORBA");
    // The last line: the frame count and the checksum of everything before it.
    if (bytes.size() < 2 || bytes.back() != '\n') throw StateRefused("the state is cut short");
    // The search starts before the final newline, so it finds the one that ends the line above.
    const std::size_t last = bytes.rfind('\n', bytes.size() - 2);
    const std::string_view body = bytes.substr(0, last + 1), tail = bytes.substr(last + 1);
    const std::string_view prefix = "# end ";
    const std::size_t words = tail.find(" frames ");
    long long frames = -1;
    std::uint64_t hash = 0;
    // In "# end 120 frames " the count starts at 6, `words` is 9 and the hash starts at 17; the 9
    // taken off is " frames " and the final newline.
    if (tail.substr(0, prefix.size()) != prefix || words == std::string_view::npos ||
        !parse_whole(tail.substr(prefix.size(), words - prefix.size()), 0, 1LL << 50, frames) ||
        !parse_hex64(tail.substr(words + 8, tail.size() - words - 9), hash))
        throw StateRefused("the state is cut short");
    Fnv1a64 h;
    h.add(body);
    // Comparing the rebuilt line also refuses spellings the parsers accept, such as "+120" or
    // "0120".
    if (h.value() != hash || end_line(frames, hash) != tail) throw StateRefused("the state is damaged");
    SaveState s{std::string(body.substr(body.find('\n') + 1)), frames, 0, 0, {}};
    // The sound's line, last before the end.
    const std::size_t sound = s.recording.rfind(kSound);
    // Only a sound line that is the very last line counts; otherwise the text stays in the
    // recording and `sound` stays empty.
    if (sound != std::string::npos && (sound == 0 || s.recording[sound - 1] == '\n') &&
        s.recording.find('\n', sound) == s.recording.size() - 1) {
        std::string_view line(s.recording);
        line = line.substr(sound + kSound.size(), line.size() - sound - kSound.size() - 1);
        std::vector<std::string_view> numbers;
        // Two spaces in a row give an empty word, which the parsers below refuse.
        for (std::size_t at = 0; at <= line.size();) {
            const std::size_t space = std::min(line.find(' ', at), line.size());
            numbers.push_back(line.substr(at, space - at));
            at = space + 1;
        }
        long long tones = 0;
        if (numbers.size() < 3 || !parse_whole(numbers[0], 0, 1LL << 62, tones) ||
            !parse_hex64(numbers[1], s.tone_hash))
            throw StateRefused("the state is damaged (its sound)");
        s.tones = static_cast<std::uint64_t>(tones);
        s.sound.resize(numbers.size() - 2);
        for (std::size_t i = 2; i < numbers.size(); ++i)
            if (!parse_real(numbers[i], s.sound[i - 2])) throw StateRefused("the state is damaged (its sound)");
        // Cut last, since `numbers` points into this string.
        s.recording.resize(sound);
    }
    return s;
}

}  // namespace zk
