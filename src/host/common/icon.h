#pragma once
#include "host/common/picture.h"

namespace zk {

// The program's icon: the title screen's metal donut as the player sees it (its pixels shown at
// 4:3, so it is round), on a transparent square of size x size, edges smoothed by area. Used for
// the desktop icons at build time and for the window's own icon.
Picture draw_icon(int size);

}  // namespace zk
