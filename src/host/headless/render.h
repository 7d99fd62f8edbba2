#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "screen/screen.h"

namespace zk {

// The 16 colours of the colour text mode, 8-bit RGB.
extern const std::array<std::array<std::uint8_t, 3>, 16> kTextColours;

// 6-bit palette component to 8-bit.
inline std::uint8_t expand6(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

// The screen as the monitor shows it: 320 x 200 in graphics, 640 x 400 in text mode (8 x 16 cells).
// blink_on: whether blinking characters are in their visible phase.
struct RenderedScreen {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};
RenderedScreen render_screen(const Screen& s, bool blink_on = true);

}  // namespace zk
