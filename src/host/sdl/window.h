#pragma once
#include <SDL.h>

#include <string>

#include "host/sdl/sdl_host.h"

namespace zk {

// The window and its renderer. Opening them chooses the renderer and where the picture is scaled:
// by the GPU when there is one, here on the processor otherwise.
class SdlWindow {
public:
    explicit SdlWindow(const SdlHostOptions& options);  // throws DisplayUnavailable
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool gpu_scaling() const { return gpu_scaling_; }
    Uint32 texture_format() const { return texture_format_; }
    std::string video_path() const;

    bool fullscreen() const;
    void toggle_fullscreen();

private:
    void choose_scaling();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool gpu_scaling_ = false;
    Uint32 texture_format_ = SDL_PIXELFORMAT_ARGB8888;
};

}  // namespace zk
