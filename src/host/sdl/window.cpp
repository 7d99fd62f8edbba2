#include "host/sdl/window.h"

#include "host/common/frontend_rules.h"
#include "host/sdl/window_icon.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <SDL_opengl.h>

namespace zk {
namespace {

// Why no window can be had, in words a player can act on.
std::string why_no_display(const std::string& sdl_error) {
    const char* display = std::getenv("DISPLAY");
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("WAYLAND_DISPLAY")) return sdl_error;
    if (!display) return "DISPLAY is not set";
    return "cannot open X display \"" + std::string(display) + "\"";
}

// SDL falls back to drivers that show nothing when there is no display; a player would see no
// window and a program that never ends. They are taken only when asked for by name (tests).
bool shows_nothing(const char* driver) {
    if (!driver) return true;
    const std::string d = driver;
    if (d != "offscreen" && d != "dummy" && d != "evdev") return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || d != asked;
}

// Without a graphics device OpenGL could only be emulated in software: SDL's own renderer is
// then taken at once, sparing the 70 MB and 0.1 s that loading the emulation would cost just to
// find it out. Linux names its graphics devices in /dev; elsewhere OpenGL is asked.
bool no_graphics_card() {
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;  // a renderer asked for by name
#ifdef __linux__
    std::error_code ec;
    return !std::filesystem::exists("/dev/dri", ec) && !std::filesystem::exists("/dev/nvidia0", ec);
#else
    return false;
#endif
}

}  // namespace

SdlWindow::SdlWindow(const SdlHostOptions& options) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the pacer sets the pace; a blocking present would fight it
    // A software renderer's pixels go to the window as they are, not through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a runtime folder there is no Wayland, and its library would print a line of its own.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("XDG_RUNTIME_DIR") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw DisplayUnavailable("no display: " + why_no_display(SDL_GetError()));
    if (shows_nothing(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw DisplayUnavailable("no display: " + why_no_display("no video driver"));
    }
    // A window is never larger than 8K, whatever is asked (--window, a resize by another
    // program): the surface and everything laid out for it stay bounded.
    const int w = std::clamp(options.width, 1, kMaxWindowWidth), h = std::clamp(options.height, 1, kMaxWindowHeight);
    // Within the usable part of the screen (a small screen, a panel): a title bar off the screen
    // cannot be taken to move the window back. The frame is known only later (keep_on_screen).
    Rect at{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), w, h};
    if (Rect usable; usable_bounds(nullptr, usable)) at = window_on_screen(w, h, usable);
    window_ = SDL_CreateWindow(
        SdlHost::kTitle, at.x, at.y, at.w, at.h,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window_) {
        const std::string why = std::string("cannot open the window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw DisplayUnavailable(why);
    }
    // No smaller than a quarter of 640 x 480, nor larger than the window fitted to the screen: a
    // minimum the screen cannot hold would push the picture's bottom off it in fullscreen.
    if (Rect usable; usable_bounds(nullptr, usable)) set_minimum_within(usable);
    SDL_SetWindowMaximumSize(window_, kMaxWindowWidth, kMaxWindowHeight);
    set_window_icon(window_);
    if (!no_graphics_card()) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer_) choose_renderer();  // may pass it over for the window surface
    }
    if (renderer_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        const std::string why = std::string("cannot open the window: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw DisplayUnavailable(why);
    }
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(window_);
}

SdlWindow::~SdlWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// A GPU scales for next to nothing. A renderer drawing on the processor (SDL's own, or OpenGL
// emulated in software, as on a machine without a graphics card) would copy the whole window out
// every frame: it is passed over for the window's own surface, of which only what changed is
// written and sent.
void SdlWindow::choose_renderer() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return;
    const std::string name = info.name ? info.name : "";
    bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE);
    if (!software && name.rfind("opengl", 0) == 0) {
        using GetString = const GLubyte*(APIENTRY*)(GLenum);
        auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* r = get_string ? get_string(GL_RENDERER) : nullptr;
        const std::string gl = r ? reinterpret_cast<const char*>(r) : "";
        software = gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
                   gl.find("Software Rasterizer") != std::string::npos;
    }
    if (!software) return;
    software_renderer_ = name;
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

std::string SdlWindow::video_path() const {
    if (!renderer_) return "window surface, picture scaled on the processor";
    SDL_RendererInfo info{};
    const std::string name = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "unknown";
    return name + " renderer, picture scaled by the GPU";
}

void SdlWindow::output_size(int& w, int& h) const {
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    else
        SDL_GetWindowSizeInPixels(window_, &w, &h);
}

bool SdlWindow::usable_bounds(const Rect* screen, Rect& out) const {
    const int index = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(index, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
    out = {r.x, r.y, r.w, r.h};
    if (screen) {
        const int x1 = std::max(out.x, screen->x), y1 = std::max(out.y, screen->y);
        const int x2 = std::min(out.x + out.w, screen->x + screen->w),
                  y2 = std::min(out.y + out.h, screen->y + screen->h);
        // A screen that no longer holds the usable part SDL knows of: the screen itself.
        out = x2 > x1 && y2 > y1 ? Rect{x1, y1, x2 - x1, y2 - y1} : *screen;
    }
    return out.w > 0 && out.h > 0;
}

void SdlWindow::set_minimum_within(const Rect& usable) {
    const Rect least = window_on_screen(kMinWidth, kMinHeight, usable);
    SDL_SetWindowMinimumSize(window_, least.w, least.h);
}

void SdlWindow::keep_on_screen(const Rect* screen) {
    Rect usable;
    if (fullscreen() || !usable_bounds(screen, usable)) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    const Rect inside{usable.x + left, usable.y + top, std::max(usable.w - left - right, 1),
                      std::max(usable.h - top - bottom, 1)};
    set_minimum_within(inside);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    if (x >= inside.x && y >= inside.y && x + w <= inside.x + inside.w && y + h <= inside.y + inside.h) return;
    const Rect r = window_on_screen(w, h, inside);
    SDL_SetWindowSize(window_, r.w, r.h);
    SDL_SetWindowPosition(window_, r.x, r.y);
}

bool SdlWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlWindow::set_fullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

}  // namespace zk
