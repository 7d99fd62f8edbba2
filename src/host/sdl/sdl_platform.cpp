#include "host/sdl/sdl_platform.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "host/common/os.h"
#include "host/common/save_file.h"
#include "host/common/screenshot.h"
#include "host/sdl/keymap.h"

namespace zk {
namespace {

// Waiting on events in steps no longer than this keeps a quit prompt even if no event wakes us.
constexpr double kLongestWait = 0.1;
// A wait this short is slept plainly: waiting on the window system's events costs a round of
// system calls each time, and the game waits around a thousand times a second in play.
constexpr double kPlainSleep = 0.004;
// The window system is asked for events at most this often (a mouse sends up to 1000 a second).
constexpr double kPumpEvery = 0.002;
// The screen's size is looked at this often (a round trip to the X server).
constexpr double kScreenLookEvery = 1.0;
// A fullscreen asked this recently may not be carried out yet: what was asked stands for it.
constexpr double kFullscreenSettles = 1.0;
// Where its connection is watched, SDL is asked only when events came, and at least this often
// for what it does besides reading them (a signal turned into a quit, the screen saver kept off,
// a gamepad plugged in).
constexpr double kPumpAtLeastEvery = 0.05;

int button_number(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

bool pad_button(Uint8 b, PadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = PadButton::a; return true;
        case SDL_CONTROLLER_BUTTON_B: out = PadButton::b; return true;
        case SDL_CONTROLLER_BUTTON_X: out = PadButton::x; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = PadButton::y; return true;
        case SDL_CONTROLLER_BUTTON_START: out = PadButton::start; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::back; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::dpad_up; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::dpad_down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::dpad_left; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::dpad_right; return true;
        default: return false;
    }
}

}  // namespace

SdlPlatform::SdlPlatform(const SdlHostOptions& options)
    : origin_(std::chrono::steady_clock::now()),
      window_(options),
      picture_(window_),
      audio_([this] { return now(); }),
      screenshot_folder_(options.screenshot_folder),
      x_(window_.sdl()) {
    SDL_StartTextInput();
    // Gamepads come and go as events (the ones plugged in at start too); without the subsystem
    // there are none.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SdlPlatform::~SdlPlatform() {
    audio_.close();
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_SetRelativeMouseMode(SDL_FALSE);
}

double SdlPlatform::now() { return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count(); }

TimeOfDay SdlPlatform::time_of_day() { return os::time_of_day_now(); }

void SdlPlatform::wait_until(double t) {
    for (;;) {
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;  // the kit takes it
        if (QuitSignals::pending()) return;  // the kit's next poll quits
        const double left = t - now();
        if (left <= 0) return;
        if (left > kPlainSleep && x_.active()) {
            // Wake when the display sends something; SDL reads it at the kit's next poll. (An
            // event pushed from another thread is taken at the next poll or within kLongestWait.)
            if (x_.wait(std::min(left, kLongestWait))) {
                x_ready_ = true;
                return;
            }
        } else if (left > kPlainSleep) {
            // Wake for any event (a quit above all); the last millisecond is slept precisely.
            const double wait = std::min(left - 0.001, kLongestWait);
            const bool woken = SDL_WaitEventTimeout(nullptr, static_cast<int>(wait * 1000)) != 0;
            last_pump_ = now();  // the wait asked the window system
            if (woken) return;
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
}

void SdlPlatform::told_size(std::vector<PlatformEvent>& out) {
    int w = 0, h = 0;
    window_.output_size(w, h);
    if (size_told_ && w == told_w_ && h == told_h_) return;
    size_told_ = true, told_w_ = w, told_h_ = h;
    out.push_back(Resized{w, h});
}

void SdlPlatform::follow_screen(double t) {
    if (t - screen_looked_at_ < kScreenLookEvery) return;
    screen_looked_at_ = t;
    Rect screen;
    const bool known = x_.screen_size(screen.w, screen.h);
    Rect usable;
    if (!window_.usable_bounds(known ? &screen : nullptr, usable)) return;
    // The first look comes once the window manager has framed the window; after it, only a screen
    // whose usable part changed (it shrank, a panel came) moves it: the player may put it where
    // they like.
    const bool changed = usable != usable_;
    usable_ = usable;
    if (placed_ && !changed) return;
    placed_ = true;
    window_.keep_on_screen(known ? &screen : nullptr);
}

bool SdlPlatform::fullscreen() const {
    const bool asked = window_.fullscreen();
    const double since =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count() - fullscreen_asked_at_;
    if (since < kFullscreenSettles) return asked;
    // What the window manager shows: with none running, a fullscreen asked never happened, and
    // one that starts later must be asked again.
    const int shown = x_.fullscreen_shown();
    return shown < 0 ? asked : shown == 1;
}

void SdlPlatform::set_fullscreen(bool on) {
    // SDL asks only for a change of its own flag: where that is already `on`, it is turned the
    // other way first, so that the request goes out again.
    if (window_.fullscreen() == on) window_.set_fullscreen(!on);
    window_.set_fullscreen(on);
    fullscreen_asked_at_ = now();
}

void SdlPlatform::poll(std::vector<PlatformEvent>& out) {
    follow_screen(now());
    if (QuitSignals::take()) out.push_back(Quit{});
    if (!size_told_ || window_.take_size_changed()) told_size(out);
    // The game asks for input many times a frame; asking the window system each time costs a
    // round of system calls. It is asked at most every kPumpEvery, and SDL's own queue (events
    // pushed to it, or pumped by a wait) is taken every time.
    const double t = now();
    if (pump_due(t)) {
        SDL_PumpEvents();
        last_pump_ = t;
        x_ready_ = false;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) translate(e, out);
}

bool SdlPlatform::pump_due(double t) {
    // A gamepad's events are read by SDL's pump from devices of their own: asked as often as ever.
    if (!x_.active() || !pads_.empty()) return t - last_pump_ >= kPumpEvery;
    if (x_ready_ || t - last_pump_ >= kPumpAtLeastEvery) return true;
    if (t - last_look_ < kPumpEvery) return false;
    last_look_ = t;
    return x_.pending();
}

void SdlPlatform::translate(const SDL_Event& e, std::vector<PlatformEvent>& out) {
    switch (e.type) {
        case SDL_QUIT: out.push_back(Quit{}); break;
        case SDL_KEYDOWN:
            out.push_back(KeyDown{key_id(e.key.keysym), key_mods(e.key.keysym.mod), e.key.repeat != 0});
            break;
        case SDL_TEXTINPUT: out.push_back(Text{e.text.text}); break;
        case SDL_MOUSEMOTION: out.push_back(PointerMotion{e.motion.xrel, e.motion.yrel}); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const int b = button_number(e.button.button); b >= 0)
                out.push_back(PointerButton{b, e.type == SDL_MOUSEBUTTONDOWN});
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: out.push_back(Focus{false}); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(Focus{true}); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    told_size(out);
                    out.push_back(Exposed{});
                    break;
                case SDL_WINDOWEVENT_EXPOSED: out.push_back(Exposed{}); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: out.push_back(Visibility{false}); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: out.push_back(Visibility{true}); break;
                default: break;
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
            picture_.drop_textures();  // every texture is lost: made again for the next frame
            out.push_back(Exposed{});
            break;
        case SDL_RENDER_TARGETS_RESET: out.push_back(Exposed{}); break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (pads_.count(id)) {
                    SDL_GameControllerClose(pad);  // told twice (at start): one handle is enough
                } else {
                    pads_[id] = pad;
                    out.push_back(PadAdded{id});
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                out.push_back(PadRemoved{e.cdevice.which});
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (PadButton b; pad_button(e.cbutton.button, b))
                out.push_back(PadButtonChange{e.cbutton.which, b, e.type == SDL_CONTROLLERBUTTONDOWN});
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                out.push_back(PadAxisMotion{
                    e.caxis.which, e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? PadAxis::left_x : PadAxis::left_y,
                    std::max(-1.0, e.caxis.value / 32767.0)});
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (!e.adevice.iscapture && audio_.device() != 0 && e.adevice.which == audio_.device())
                out.push_back(AudioLost{});
            break;
        default: break;
    }
}

void SdlPlatform::show(const Frame& frame) { picture_.show(frame); }

bool SdlPlatform::capture_pointer(bool on) { return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0; }

Saved SdlPlatform::save_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string folder =
        screenshot_folder_.empty() ? pictures_folder([](const char* n) { return std::getenv(n); }) : screenshot_folder_;
    return save_new_file(folder, name, bytes);
}

}  // namespace zk
