#include "host/sdl/host_keys.h"

#include <cstdlib>
#include <ctime>
#include <ostream>

#include "host/common/screenshot.h"
#include "host/sdl/audio.h"
#include "host/sdl/picture_out.h"
#include "host/sdl/sdl_host.h"

namespace zk {

HostKey host_key(const SDL_Keysym& key) {
    if (key.sym == SDLK_PRINTSCREEN || key.scancode == SDL_SCANCODE_PRINTSCREEN) return HostKey::screenshot;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool other = (key.mod & (KMOD_ALT | KMOD_GUI)) != 0;
    if (!ctrl || other) return HostKey::none;
    switch (key.sym) {
        case SDLK_F5: return HostKey::screenshot;
        case SDLK_F8: return HostKey::mute;
        case SDLK_F11: return HostKey::volume_down;
        case SDLK_F12: return HostKey::volume_up;
        default: return HostKey::none;
    }
}

// --- the window's side of the keys

void SdlHost::apply_volume() {
    if (audio_) audio_->set_gain(volume_.gain());
}

void SdlHost::host_key_pressed(HostKey k) {
    switch (k) {
        case HostKey::none:
        case HostKey::fullscreen: return;  // the window's own
        case HostKey::screenshot: save_screenshot_now(); return;
        case HostKey::mute: volume_.toggle_mute(); break;
        case HostKey::volume_down: volume_.quieter(); break;
        case HostKey::volume_up: volume_.louder(); break;
    }
    apply_volume();
    *notices_ << "zun-korba: " << volume_.describe() << '\n';
}

void SdlHost::save_screenshot_now() {
    const std::string folder = screenshot_folder_.empty()
                                   ? pictures_folder([](const char* name) { return std::getenv(name); })
                                   : screenshot_folder_;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Scaling and compressing a large picture takes tens of milliseconds, which play would lose:
    // the writer does it on its own thread, in order. The picture as shown: at the size of the
    // 4:3 rectangle the window last drew it in.
    if (!screenshots_.submit(picture_->picture(), picture_->shown().w, picture_->shown().h, folder, local))
        *notices_ << "zun-korba: screenshot refused: still writing\n";
}

void SdlHost::report_screenshots(bool wait) {
    if (wait) screenshots_.finish();
    for (const auto& r : screenshots_.take_reports()) *notices_ << r.line;
}

}  // namespace zk
