// shot_probe SHOT.png SNAP.png [X1 Y1 X2 Y2]: compares a screenshot of the window with the
// runner's snapshot of the same screen at the centre of each logical pixel (of the rectangle, in
// snapshot pixels; all of them by default). Prints the size and the count that differ; exit 0
// only when none does and the shot is 4:3.
#include <cstdio>
#include <cstdlib>

#include "host/common/png.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: shot_probe SHOT.png SNAP.png [X1 Y1 X2 Y2]\n");
        return 2;
    }
    zk::Picture shot, snap;
    if (!zk::read_png(argv[1], shot) || !zk::read_png(argv[2], snap)) {
        std::fprintf(stderr, "shot_probe: cannot read the pictures\n");
        return 2;
    }
    int x1 = 0, y1 = 0, x2 = snap.width - 1, y2 = snap.height - 1;
    if (argc == 7) x1 = std::atoi(argv[3]), y1 = std::atoi(argv[4]), x2 = std::atoi(argv[5]), y2 = std::atoi(argv[6]);
    int wrong = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const int cx = static_cast<int>((x + 0.5) * shot.width / snap.width);
            const int cy = static_cast<int>((y + 0.5) * shot.height / snap.height);
            wrong += shot.argb[static_cast<std::size_t>(cy) * shot.width + cx] !=
                     snap.argb[static_cast<std::size_t>(y) * snap.width + x];
        }
    const bool four_thirds = shot.width * 3 == shot.height * 4;
    std::printf("%dx%d, %d of %d logical pixels differ\n", shot.width, shot.height, wrong,
                (x2 - x1 + 1) * (y2 - y1 + 1));
    return wrong == 0 && four_thirds ? 0 : 1;
}
