#include "host/common/icon.h"

#include <algorithm>
#include <cmath>

#include "screen/metal.h"
#include "screen/screen.h"

namespace zk {
namespace {

constexpr int kCx = 160, kCy = 100, kInner = 16;
constexpr double kOuter = kInner + 28 + 0.5;  // the outermost ring's radius, to its pixels' outer edge
constexpr double kHole = kInner - 0.5;
// A screen pixel is this much taller than wide: circles are drawn 213/256 as tall as wide.
constexpr double kPixelAspect = 256.0 / 213.0;
constexpr double kHalfSide = kOuter + 1.5;  // a little room around the donut
constexpr int kSamples = 8;                 // per output pixel and axis

}  // namespace

Picture draw_icon(int size) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    s.set_palette_entry(0, 20);  // the game's dark red background shows between the rings
    draw_metal_donut(s, kCx, kCy, kInner);
    Picture shown;
    render_picture(s, Phases{}, shown);

    Picture icon;
    icon.width = icon.height = std::max(size, 1);
    icon.argb.assign(static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height), 0);
    const double step = 2 * kHalfSide / (icon.width * kSamples);  // screen columns per sample
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
            for (int sy = 0; sy < kSamples; ++sy) {
                const double v = -kHalfSide + ((y * kSamples + sy) + 0.5) * step;  // in screen columns
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double u = -kHalfSide + ((x * kSamples + sx) + 0.5) * step;
                    const double d = std::hypot(u, v);
                    if (d < kHole || d > kOuter) continue;  // the hole and the outside are clear
                    const int px = kCx + static_cast<int>(std::lround(u));
                    const int py = kCy + static_cast<int>(std::lround(v / kPixelAspect));
                    const std::uint32_t c = shown.argb[static_cast<std::size_t>(py) * shown.width + px];
                    r += (c >> 16) & 0xFF, g += (c >> 8) & 0xFF, b += c & 0xFF, a += 1;
                }
            }
            if (a == 0) continue;
            const double n = kSamples * kSamples;
            auto channel = [&](double sum) { return static_cast<std::uint32_t>(std::lround(sum / a)); };
            icon.argb[static_cast<std::size_t>(y) * icon.width + x] =
                static_cast<std::uint32_t>(std::lround(a * 255 / n)) << 24 | channel(r) << 16 | channel(g) << 8 |
                channel(b);
        }
    }
    return icon;
}

}  // namespace zk
