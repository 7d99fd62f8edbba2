/*
 * Joins the kit's frontend to SDL. The platform, made first as a base class, receives the options
 * whole, while the frontend runs over it with a translated copy. The remaining methods ask the
 * platform, its window or its picture.
 */
#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <ostream>

#include "host/sdl/sdl_platform.h"

namespace zk {
namespace {

FrontendOptions frontend_options(const SdlHostOptions& o) {
    FrontendOptions f;
    f.volume = o.volume;
    f.muted = o.muted;
    f.scaling = o.integer_scaling ? Scaling::integer : Scaling::sharp;
    f.pause_on_focus_loss = o.pause_on_focus_loss;
    // The lambda keeps the bare pointer, so the stream must outlive the frontend.
    if (o.notices) f.notices = [out = o.notices](const std::string& line) { *out << line << '\n'; };
    return f;
}

}  // namespace

namespace detail {
SdlPlatformHolder::SdlPlatformHolder(const SdlHostOptions& options) {
    // Set before the platform exists, so that any audio it opens already carries the name.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, SdlHost::kTitle);
    platform = std::make_unique<SdlPlatform>(options);
}
// Defined here because unique_ptr needs the complete SdlPlatform to delete it.
SdlPlatformHolder::~SdlPlatformHolder() = default;
}  // namespace detail

SdlHost::SdlHost(const SdlHostOptions& options)
    : SdlPlatformHolder(options),
      Frontend(*platform, frontend_options(options)) {}

SdlHost::~SdlHost() = default;

bool SdlHost::fullscreen() const { return platform->fullscreen(); }

std::string SdlHost::video_path() const { return platform->window().video_path(); }

SdlWindow& SdlHost::window() const { return platform->window(); }

std::vector<std::uint32_t> SdlHost::window_pixels(int& w, int& h) const { return platform->picture().read_back(w, h); }

const std::vector<Rect>& SdlHost::rectangles_sent() const { return platform->picture().written(); }

}  // namespace zk
