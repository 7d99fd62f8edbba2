#include "host/sdl/window_icon.h"

#include "host/common/icon.h"

namespace zk {

void set_window_icon(SDL_Window* window) {
    if (!window) return;
    // 64 pixels: what window managers show in task bars and switchers, scaled down by them.
    static const Picture icon = draw_icon(64);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.argb.data()), icon.width, icon.height, 32,
                                           icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;  // no icon is no reason not to play
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace zk
