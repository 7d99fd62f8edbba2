// The pointer that tells where it is, as relative motion.
#include "host/common/pointer_travel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zk {
namespace {

// One call of step(): the mouse's own motion, the pointer's position from -1 to 1 across the
// picture (none when it is off it or there is no pointer), and the motion expected back.
struct Step {
    int mouse_dx;
    std::optional<double> x;
    int want;
};

// With a width of 320, one unit of position is 160 pixels, so 0 to 0.5 gives 80. Steps of 1/512
// are 0.3125 pixels each and reach a whole one at the fourth, 1.25.
TEST(PointerTravel, PositionsBecomeMotionAndTheMouseWinsWhenItMoves) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"the first position is no motion; then the travel in picture pixels",
         {{0, 0.0, 0}, {0, 0.5, 80}, {0, -0.5, -160}, {0, -0.5, 0}}},
        {"fractions of a pixel add up",
         {{0, 0.0, 0}, {0, 1 / 512.0, 0}, {0, 2 / 512.0, 0}, {0, 3 / 512.0, 0}, {0, 4 / 512.0, 1}}},
        {"the mouse's own motion is taken and the position is only kept",
         {{0, 0.0, 0}, {5, 0.875, 5}, {0, 0.875, 0}, {0, 1.0, 20}}},
        {"off the picture and back: no jump", {{0, -1.0, 0}, {0, std::nullopt, 0}, {0, 1.0, 0}, {0, 0.875, -20}}},
        {"beyond the edges counts as the edge", {{0, 0.875, 0}, {0, 3.0, 20}, {0, 1.0, 0}}},
        {"a frontend with no pointer: the mouse alone", {{3, std::nullopt, 3}, {-2, std::nullopt, -2}}},
    };
    for (const auto& c : cases) {
        // New for each case, as the last position and the fraction carry over between steps.
        PointerTravel p;
        int k = 0;
        for (const Step& s : c.steps) EXPECT_EQ(p.step(s.mouse_dx, s.x, 320), s.want) << c.name << ", step " << k++;
    }
}

}  // namespace
}  // namespace zk
