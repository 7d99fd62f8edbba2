#pragma once
#include <SDL.h>

#include <string>
#include <utility>

#include "host/common/platform.h"
#include "host/sdl/sdl_host.h"  // SdlHostOptions, DisplayUnavailable

namespace zk {

// The window, and its renderer when there is a GPU. Without one the picture is scaled on the
// processor straight into the window's own surface, and there is no renderer at all.
class SdlWindow {
public:
    explicit SdlWindow(const SdlHostOptions& options);  // throws DisplayUnavailable
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }  // null: the window surface
    std::string video_path() const;
    // The output's size in pixels (HiDPI included).
    void output_size(int& w, int& h) const;
    // A frame came for another size than the surface's: tell the kit the size again.
    void size_changed() { size_changed_ = true; }
    bool take_size_changed() { return std::exchange(size_changed_, false); }

    bool fullscreen() const;
    void set_fullscreen(bool on);

    // Brings the window (with its frame) back within the usable part of its screen when it is not
    // (a screen smaller than the window asked, a screen that shrank), keeping its shape; in
    // fullscreen the window manager sizes it. `screen`, when known, is the screen's size now,
    // which SDL 2 does not follow.
    void keep_on_screen(const Rect* screen);
    // The usable part of the window's screen (without panels), cut to `screen` when given.
    bool usable_bounds(const Rect* screen, Rect& out) const;

    static constexpr int kMaxWindowWidth = 7680, kMaxWindowHeight = 4320;

private:
    void choose_renderer();
    // The smallest the player may make the window: a quarter of 640 x 480, or what of that shape
    // the screen holds (a minimum it cannot hold would push the picture's bottom off it).
    void set_minimum_within(const Rect& usable);
    static constexpr int kMinWidth = 320, kMinHeight = 240;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string software_renderer_;  // the renderer passed over for the window surface
    bool size_changed_ = false;
};

}  // namespace zk
