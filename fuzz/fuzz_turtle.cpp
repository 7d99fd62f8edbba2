// Turtle command strings from any bytes. Layout: pen x and y (4 bytes each, so pens far off the
// screen too, as any drawing call may leave them), scale, colour, pending flags, a mode byte, two
// 16-bit values for a reference check, then the command string.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "input/errors.h"
#include "screen/screen.h"
#include "screen/turtle.h"

using zk::fuzz::check;

namespace {

// Counts what the screen charges, so that the meter's arithmetic runs as it does in the game.
struct SumMeter final : zk::CostMeter {
    std::int64_t total = 0;
    void charge(zk::Op, std::int64_t count) override {
        check(count >= 0, "a negative cost");
        total += count;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zk::fuzz::Bytes in(data, size);
    SumMeter meter;
    zk::Screen screen(&meter);
    screen.pen_x = static_cast<std::int32_t>(in.u32());
    screen.pen_y = static_cast<std::int32_t>(in.u32());
    const std::uint8_t scale = in.byte();
    screen.turtle_scale = scale;
    screen.draw_colour = in.byte();
    screen.turtle_flags = in.byte() & (zk::kTurtleBlank | zk::kTurtleNoMove);
    const std::uint8_t mode = in.byte();
    const auto ref_x = static_cast<std::int16_t>(in.u16());
    const auto ref_y = static_cast<std::int16_t>(in.u16());
    const std::string_view commands = in.rest();

    if (mode & 1) {
        // Outside the graphics mode every string is refused, however harmless.
        screen.set_screen_mode(zk::Screen::kTextMode);
        bool refused = false;
        try {
            zk::draw_turtle(screen, commands);
        } catch (const zk::IllegalFunctionCall&) { refused = true; }
        check(refused, "a turtle string drawn in the text mode");
        return 0;
    }

    bool drawn = true;
    try {
        zk::draw_turtle(screen, commands);
    } catch (const zk::IllegalFunctionCall&) { drawn = false; }
    // S accepts 1..255 only, so the scale is what it was or a legal S value.
    check(screen.turtle_scale == scale || screen.turtle_scale >= 1, "S left a scale of 0");
    check((screen.turtle_flags & ~(zk::kTurtleBlank | zk::kTurtleNoMove)) == 0, "unknown turtle flags");
    (void)drawn;

    // A variable reference carries its 16-bit value exactly, negative ones too, and an absolute
    // move to it is never scaled. (A failed or prefix-ended string may leave B or N pending.)
    if (mode & 2) {
        screen.turtle_flags = 0;
        const std::string s = "BM=" + zk::turtle_ref(ref_x) + ",=" + zk::turtle_ref(ref_y);
        zk::draw_turtle(screen, s);
        check(screen.pen_x == ref_x && screen.pen_y == ref_y, "BM= did not reach the referenced point");
        check(screen.turtle_flags == 0, "a move left a prefix pending");
    }
    return 0;
}
