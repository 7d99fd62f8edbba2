#pragma once
// A pointer that tells where it is, as the relative motion the game's mouse reads.
#include <optional>

namespace zk {

// Some frontends give a mouse whose motion never moves (GNOME Games' libretro view gives its
// pointer only as a position on the picture, from -1 at the left edge to 1 at the right), others
// give both for one device. The motion is the mouse's own where it has any; otherwise the pointer's
// travel since its last position, in the picture's pixels, fractions carried. A pointer that comes
// back onto the picture, or is seen for the first time, has travelled nothing.
class PointerTravel {
public:
    // One step (a frame): the mouse's motion, and where the pointer is (nullopt: off the picture).
    int step(int mouse_dx, std::optional<double> pointer_x, int picture_width);

private:
    std::optional<double> last_;
    double carry_ = 0;
};

}  // namespace zk
