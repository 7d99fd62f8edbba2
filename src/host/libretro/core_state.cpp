// Save states of the libretro core as text in the recording's format: writer and reader.
#include "host/libretro/core_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/common/keys.h"
#include "host/common/session_hash.h"
#include "host/headless/script.h"

namespace zk {
namespace {

constexpr double kFps = 60.0;
// parse_script refuses a `run` above kWaitLimitSeconds, so longer gaps are split into pieces of at
// most this many frames.
constexpr std::int64_t kMaxRunFrames = static_cast<std::int64_t>(kWaitLimitSeconds * kFps);

std::string header(std::string_view version) {
    return "# ZUN KORBA libretro core state 1, zun-korba " + std::string(version) + "\n";
}

const char* button_name(int b) { return b == 0 ? "left" : b == 1 ? "right" : "middle"; }

// `run` lines taking the stamp from one frame to another, each within what a line may hold.
void put_runs(std::string& out, std::int64_t from, std::int64_t to) {
    while (from < to) {
        const std::int64_t n = std::min(to - from, kMaxRunFrames);
        char buf[48];
        // Seventeen significant digits bring a double back exactly when it is read, so a replay
        // adds up the very same values. 90 frames become "run 1.5".
        std::snprintf(buf, sizeof buf, "run %.17g\n", static_cast<double>(n) / kFps);
        out += buf;
        from += n;
    }
}

std::string end_line(std::int64_t frames, std::uint64_t hash) {
    return "# end " + std::to_string(frames) + " frames " + hex64(hash) + "\n";
}

}  // namespace

// Must split and add just as put_runs does. One division over the whole span could round
// differently, and input would then fall due at another time than in the script.
double stamp_after(double stamp, std::int64_t from, std::int64_t to) {
    while (from < to) {
        const std::int64_t n = std::min(to - from, kMaxRunFrames);
        stamp += static_cast<double>(n) / kFps;
        from += n;
    }
    return stamp;
}

std::string write_state(const CoreState& s, std::string_view version) {
    std::string out = header(version);
    char buf[48];
    std::snprintf(buf, sizeof buf, "time %02d:%02d:%02d.%02d\n", s.start.hours, s.start.minutes, s.start.seconds,
                  s.start.hundredths);
    out += buf;
    // The frame the text has reached. Inputs at frames 0 and 90 in a session of 120 give the first
    // inputs with no `run` before them, "run 1.5", the second inputs and "run 0.5".
    std::int64_t at = 0;
    for (const FrameInputs& f : s.log) {
        put_runs(out, at, f.frame);
        at = f.frame;
        for (const CoreInput& in : f.inputs) {
            switch (in.kind) {
                case CoreInput::Kind::key: out += "key " + key_name_for_code(in.code) + "\n"; break;
                case CoreInput::Kind::motion: out += "mouse " + std::to_string(in.value) + "\n"; break;
                case CoreInput::Kind::button:
                    out += std::string(in.down ? "press " : "release ") + button_name(in.value) + "\n";
                    break;
            }
        }
    }
    put_runs(out, at, s.frames);
    Fnv1a64 h;
    // Covers everything from the header on, the same bytes read_state hashes as `body`.
    h.add(out);
    return out + end_line(s.frames, h.value());
}

// The checks run from cheap to costly: size, header, end line and checksum come before the text is
// parsed.
CoreState read_state(std::string_view bytes, std::string_view version) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    if (bytes.size() > kStateMaxBytes) throw StateRefused("the state is larger than any this core writes");
    const std::string head = header(version);
    if (bytes.substr(0, head.size()) != head) {
        // These 28 characters end ahead of the format number and the version, so they only decide
        // which of two refusals is given.
        if (bytes.substr(0, 28) == std::string_view(head).substr(0, 28))
            throw StateRefused("the state was saved by another version of ZUN KORBA");
        throw StateRefused("this is not a ZUN KORBA state");
    }
    // The last line: the frame count and the checksum of everything before it.
    if (bytes.size() < 2 || bytes.back() != '\n') throw StateRefused("the state is cut short");
    // Starts before the final newline to find the one that ends the line above. If the header is
    // all there is, npos + 1 wraps to 0, the body is empty and the scan below refuses the tail.
    const std::size_t last = bytes.rfind('\n', bytes.size() - 2);
    const std::string_view body = bytes.substr(0, last + 1), tail = bytes.substr(last + 1);
    long long frames = -1;
    char hash[17] = {};
    if (std::sscanf(std::string(tail).c_str(), "# end %lld frames %16[0-9a-f]", &frames, hash) != 2 || frames < 0)
        throw StateRefused("the state is cut short");
    Fnv1a64 h;
    h.add(body);
    // Building the end line again and comparing it whole catches what sscanf passes over, such as
    // extra text after the hash.
    if (hex64(h.value()) != hash || end_line(frames, h.value()) != tail) throw StateRefused("the state is damaged");
    if (frames > kStateMaxFrames) throw StateRefused("the state holds a longer session than this core replays");

    Script script;
    try {
        // The header begins with '#', so the parser takes it as a comment.
        script = parse_script(body);
    } catch (const ScriptError& e) { throw StateRefused(std::string("the state is damaged (") + e.what() + ")"); }
    CoreState s;
    s.start = script.start;
    std::int64_t at = 0;
    // Adds an entry at the first input of a frame and reuses it for the rest, so the log has one
    // entry per frame with input, in rising order.
    auto here = [&]() -> std::vector<CoreInput>& {
        if (s.log.empty() || s.log.back().frame != at) s.log.push_back({at, {}});
        return s.log.back().inputs;
    };
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
            case ScriptCommand::run: {
                const double n = c.seconds * kFps;
                // Seconds times 60 may miss a whole number by a rounding error; a larger gap means
                // that the line was not made from whole frames.
                if (std::abs(n - std::round(n)) > 1e-6)
                    throw StateRefused("the state is damaged (a run between frames)");
                at += static_cast<std::int64_t>(std::llround(n));
                break;
            }
            case ScriptCommand::keys:
                for (const auto& code : c.codes) here().push_back({CoreInput::Kind::key, code, 0, false});
                break;
            case ScriptCommand::mouse: here().push_back({CoreInput::Kind::motion, {}, c.amount, false}); break;
            case ScriptCommand::press:
            case ScriptCommand::release:
                here().push_back({CoreInput::Kind::button, {}, c.amount, c.kind == ScriptCommand::press});
                break;
            // Commands that write_state does not write, such as `wait` or `snap`, are refused even
            // when the checksum matches.
            default: throw StateRefused("the state is damaged (line " + std::to_string(c.line) + ")");
        }
        if (at > frames) throw StateRefused("the state is damaged (input after its end)");
    }
    // The runs have to add up to the count in the end line, or the replay would stop at another
    // frame.
    if (at != frames) throw StateRefused("the state is damaged (its frames do not add up)");
    s.frames = frames;
    return s;
}

}  // namespace zk
