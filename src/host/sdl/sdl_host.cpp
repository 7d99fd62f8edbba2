#include "host/sdl/sdl_host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

#include <SDL_opengl.h>

#include "host/sdl/audio.h"
#include "host/common/keys.h"
#include "host/sdl/keymap.h"
#include "screen/screen.h"

namespace zk {
namespace {

// The VGA's blink counter runs at the refresh rate: the cursor changes every 8 frames, blinking
// characters every 16 (about 2 Hz).
constexpr double kVgaRefreshHz = 70.086;

// Waiting on events in steps no longer than this keeps a quit prompt even if no event wakes us.
constexpr double kLongestWait = 0.1;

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

int button_number(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// The largest 4:3 rectangle centred in the output.
SDL_Rect letterbox(int out_w, int out_h) {
    SDL_Rect r;
    if (static_cast<long long>(out_w) * 3 > static_cast<long long>(out_h) * 4) {
        r.h = out_h;
        r.w = static_cast<int>(std::lround(out_h * 4.0 / 3.0));
    } else {
        r.w = out_w;
        r.h = static_cast<int>(std::lround(out_w * 3.0 / 4.0));
    }
    r.x = (out_w - r.w) / 2;
    r.y = (out_h - r.h) / 2;
    return r;
}

}  // namespace

SdlHost::SdlHost(const SdlHostOptions& options)
    : origin_(std::chrono::steady_clock::now()),
      notices_(options.notices ? options.notices : &std::cerr) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the pacer sets the pace; a blocking present would fight it
    // A software renderer's pixels go to the window as they are, not through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kTitle);
    // Without a runtime folder there is no Wayland, and its library would print a line of its own.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("XDG_RUNTIME_DIR") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw DisplayUnavailable("no display: " + why_no_display(SDL_GetError()));
    if (shows_nothing(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw DisplayUnavailable("no display: " + why_no_display("no video driver"));
    }
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) {
        if (no_graphics_card()) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_) choose_scaling();  // may replace the renderer
    if (!renderer_) {
        const std::string why = std::string("cannot open the window: ") + SDL_GetError();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw DisplayUnavailable(why);
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SDL_StartTextInput();
    const auto origin = origin_;
    audio_ = std::make_unique<AudioOut>(*notices_, [origin] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
    });
}

SdlHost::~SdlHost() {
    audio_.reset();
    SDL_SetRelativeMouseMode(SDL_FALSE);
    for (SDL_Texture* t : {sized_, scaled_, source_})
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

double SdlHost::monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

TimeOfDay SdlHost::time_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto since_second = now - std::chrono::system_clock::from_time_t(secs);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count();
    return {local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(std::clamp(ms / 10, 0LL, 99LL))};
}

void SdlHost::sleep_until(double t) {
    for (;;) {
        poll_events();
        if (quit_) return;  // the pump that follows throws
        const double left = t - monotonic_seconds();
        if (left <= 0) return;
        if (left > 0.002) {
            // Wake for any event (a quit above all); the last millisecond is slept precisely.
            const double wait = std::min(left - 0.001, kLongestWait);
            SDL_WaitEventTimeout(nullptr, static_cast<int>(wait * 1000));
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
}

void SdlHost::poll_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void SdlHost::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& k = e.key.keysym;
            if (is_fullscreen_toggle(k)) {
                if (!e.key.repeat) {
                    const bool full = fullscreen();
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    dirty_ = true;
                }
                break;
            }
            if (is_pointer_release(k)) {
                if (captured_) release_pointer();
                break;
            }
            std::string code = key_code_for_keydown(k);
            if (!code.empty()) input_.push_back({Input::key, std::move(code)});
            break;
        }
        case SDL_TEXTINPUT:
            for (auto& code : key_codes_for_text(e.text.text)) input_.push_back({Input::key, std::move(code)});
            break;
        case SDL_MOUSEMOTION:
            if (!mouse_reaches_game() || e.motion.xrel == 0) break;
            if (!input_.empty() && input_.back().kind == Input::motion)
                input_.back().value += e.motion.xrel;
            else
                input_.push_back({Input::motion, {}, e.motion.xrel});
            break;
        case SDL_MOUSEBUTTONDOWN: {
            const int b = button_number(e.button.button);
            if (b < 0) break;
            if (playing_ && !captured_) {
                capture_pointer();  // this click only takes the pointer back
                swallowed_buttons_ |= 1 << b;
                break;
            }
            push_button(b, true);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const int b = button_number(e.button.button);
            if (b < 0) break;
            if (swallowed_buttons_ & (1 << b)) {
                swallowed_buttons_ &= ~(1 << b);
                break;
            }
            push_button(b, false);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (captured_) release_pointer();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: dirty_ = true; break;
                default: break;
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is lost: they are made again for the next picture.
            for (SDL_Texture** t : {&sized_, &scaled_, &source_}) {
                if (*t) SDL_DestroyTexture(*t);
                *t = nullptr;
            }
            [[fallthrough]];
        case SDL_RENDER_TARGETS_RESET: dirty_ = true; break;
        default: break;
    }
}

void SdlHost::push_button(int b, bool down) {
    const int bit = 1 << b;
    if (down) {
        delivered_buttons_ |= bit;
    } else {
        if (!(delivered_buttons_ & bit)) return;  // its press never reached the game
        delivered_buttons_ &= ~bit;
    }
    input_.push_back({Input::button, {}, b, down});
}

void SdlHost::capture_pointer() {
    SDL_SetRelativeMouseMode(SDL_TRUE);  // may be refused (no pointer at all): the game plays on
    captured_ = true;
}

void SdlHost::release_pointer() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    captured_ = false;
    // Buttons held while the pointer leaves would otherwise stay down for the game.
    for (int b = 0; b < 3; ++b)
        if (delivered_buttons_ & (1 << b)) push_button(b, false);
}

void SdlHost::playing(bool on) {
    playing_ = on;
    if (on)
        capture_pointer();
    else if (captured_)
        release_pointer();
}

void SdlHost::pump(InputSink& sink, PumpReason) {
    poll_events();
    while (!input_.empty()) {
        const Input& in = input_.front();
        switch (in.kind) {
            case Input::key: (void)sink.key(in.code); break;  // a full buffer loses the key, as on a PC
            case Input::motion: sink.mouse_motion(in.value); break;
            case Input::button: sink.mouse_button(in.value, in.down); break;
        }
        input_.pop_front();
    }
    if (quit_) throw QuitRequested();
}

bool SdlHost::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool SdlHost::sound_active() const { return audio_ && audio_->active(); }

Phases SdlHost::phases_at(double t) const {
    const auto frame = static_cast<long long>(t * kVgaRefreshHz);
    return {((frame >> 4) & 1) == 0, ((frame >> 3) & 1) == 0};
}

void SdlHost::present(const Screen& s) {
    const double now = monotonic_seconds();
    if (last_present_ >= 0) largest_gap_ = std::max(largest_gap_, now - last_present_);
    last_present_ = now;
    const Phases phases = phases_at(now);
    if (!dirty_ && picture_key(s, phases, has_blinking_) == key_) return;
    has_blinking_ = render_picture(s, phases, picture_);
    key_ = picture_key(s, phases, has_blinking_);
    draw_picture();
    dirty_ = false;
    const double shown = monotonic_seconds();
    if (first_picture_at_ < 0) first_picture_at_ = shown;
    ++pictures_;
    if (observer_) observer_(s, shown);
}

// A GPU scales for next to nothing. A renderer drawing on the processor (SDL's own, or OpenGL
// emulated in software, as on a machine without a graphics card) would spend more than a whole
// core can spare on 60 smoothed pictures a second: the picture is then scaled here instead, and
// software OpenGL is passed over for SDL's own renderer, which copies it out faster.
void SdlHost::choose_scaling() {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return;
    const std::string name = info.name ? info.name : "";
    bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (!software && name.rfind("opengl", 0) == 0) {
        using GetString = const GLubyte*(APIENTRY*)(GLenum);
        auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* r = get_string ? get_string(GL_RENDERER) : nullptr;
        const std::string gl = r ? reinterpret_cast<const char*>(r) : "";
        if (gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
            gl.find("Software Rasterizer") != std::string::npos) {
            SDL_DestroyRenderer(renderer_);  // a window takes one renderer at a time
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            if (renderer_)
                software = true;
            else
                renderer_ = SDL_CreateRenderer(window_, -1, 0);
        }
    }
    gpu_scaling_ = !software && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    // Pictures are 0xFFRRGGBB, which an XRGB window takes as it is: a texture in the window's own
    // format is copied out without converting every pixel.
    if (software && SDL_GetWindowPixelFormat(window_) == SDL_PIXELFORMAT_RGB888)
        texture_format_ = SDL_PIXELFORMAT_RGB888;
}

SDL_Texture* SdlHost::texture(SDL_Texture*& tex, int& w, int& h, int want_w, int want_h, int access,
                              SDL_ScaleMode mode) {
    if (tex && w == want_w && h == want_h) return tex;
    if (tex) SDL_DestroyTexture(tex);
    tex = SDL_CreateTexture(renderer_, texture_format_, access, want_w, want_h);
    w = tex ? want_w : 0, h = tex ? want_h : 0;
    if (tex) SDL_SetTextureScaleMode(tex, mode);
    return tex;
}

void SdlHost::draw_picture() {
    const int pw = picture_.width, ph = picture_.height;
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const SDL_Rect dst = letterbox(std::max(out_w, 1), std::max(out_h, 1));
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (gpu_scaling_) {
        SDL_RenderClear(renderer_);
    } else {
        // Only the bars: the picture covers the rest.
        const SDL_Rect bars[2] = {dst.x > 0 ? SDL_Rect{0, 0, dst.x, out_h} : SDL_Rect{0, 0, out_w, dst.y},
                                  dst.x > 0 ? SDL_Rect{dst.x + dst.w, 0, out_w - dst.x - dst.w, out_h}
                                            : SDL_Rect{0, dst.y + dst.h, out_w, out_h - dst.y - dst.h}};
        SDL_RenderFillRects(renderer_, bars, 2);
    }

    if (!gpu_scaling_) {
        // Scaled here, straight into a texture of the window's size: a plain copy for the renderer.
        if (SDL_Texture* t =
                texture(sized_, sized_w_, sized_h_, dst.w, dst.h, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest)) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
                scaler_.scale(picture_, dst.w, dst.h, static_cast<std::uint32_t*>(pixels), pitch / 4);
                SDL_UnlockTexture(t);
                SDL_RenderCopy(renderer_, t, nullptr, &dst);
            }
        }
        SDL_RenderPresent(renderer_);
        return;
    }

    SDL_Texture* src =
        texture(source_, source_w_, source_h_, pw, ph, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
    if (!src) return;
    SDL_UpdateTexture(src, nullptr, picture_.argb.data(), pw * static_cast<int>(sizeof(std::uint32_t)));
    // Sharp pixels at any size: blow the picture up by whole numbers to at least the window's
    // size with nearest sampling, then smooth it down the last fraction. Whole-number sizes need
    // only the first step.
    const int kx = std::max(1, (dst.w + pw - 1) / pw), ky = std::max(1, (dst.h + ph - 1) / ph);
    bool drawn = false;
    if (pw * kx != dst.w || ph * ky != dst.h) {
        SDL_Texture* big =
            texture(scaled_, scaled_w_, scaled_h_, pw * kx, ph * ky, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
        if (big && SDL_SetRenderTarget(renderer_, big) == 0) {
            SDL_RenderCopy(renderer_, src, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            drawn = SDL_RenderCopy(renderer_, big, nullptr, &dst) == 0;
        }
    }
    if (!drawn) SDL_RenderCopy(renderer_, src, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

void SdlHost::speaker(const ToneSchedule& tone) {
    if (audio_) audio_->play(tone);
}

}  // namespace zk
