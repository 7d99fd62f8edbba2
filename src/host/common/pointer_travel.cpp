// A pointer that tells where it is, as the relative motion the game's mouse reads.
#include "host/common/pointer_travel.h"

#include <algorithm>

namespace zk {

int PointerTravel::step(int mouse_dx, std::optional<double> pointer_x, int picture_width) {
    std::optional<double> x;
    if (pointer_x) x = std::clamp(*pointer_x, -1.0, 1.0);
    const std::optional<double> last = last_;
    last_ = x;
    if (mouse_dx != 0 || !x || !last) {
        carry_ = 0;
        return mouse_dx;
    }
    carry_ += (*x - *last) * picture_width / 2.0;
    const auto whole = static_cast<int>(carry_);
    carry_ -= whole;
    return whole;
}

}  // namespace zk
