/*
 * Turns SDL events into queued game input and settles who gets each one: a key press is tried
 * first as a window shortcut, then as the pointer release, and only then as a game key. Events
 * enter one at a time through handle and wait in the queue until deliver passes them on. Two
 * flags, playing and captured, decide together whether mouse motion and presses count.
 */
#include "host/sdl/input.h"

#include "host/common/keys.h"
#include "host/sdl/keymap.h"

namespace zk {
namespace {

int button_number(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

SdlInput::SdlInput() { SDL_StartTextInput(); }

SdlInput::~SdlInput() { SDL_SetRelativeMouseMode(SDL_FALSE); }

HostKey SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_KEYDOWN: {
            // Host keys first: they never reach the game.
            const SDL_Keysym& k = e.key.keysym;
            if (is_fullscreen_toggle(k)) return e.key.repeat ? HostKey::none : HostKey::fullscreen;
            // A repeat that is not wanted still returns here as none, so holding Ctrl+F8 mutes
            // once and its repeats do not fall through to the game.
            if (const HostKey hk = host_key(k); hk != HostKey::none)
                return !e.key.repeat || repeats(hk) ? hk : HostKey::none;
            if (is_pointer_release(k)) {
                if (captured_) release_pointer();
                break;
            }
            std::string code = key_code_for_keydown(k);
            if (!code.empty()) input_.key(std::move(code));
            break;
        }
        case SDL_TEXTINPUT:
            for (auto& code : key_codes_for_text(e.text.text)) input_.key(std::move(code));
            break;
        case SDL_MOUSEMOTION:
            if (mouse_reaches_game()) input_.motion(e.motion.xrel);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            const int b = button_number(e.button.button);
            if (b < 0) break;
            if (playing_ && !captured_) {
                capture_pointer();  // this click only takes the pointer back
                // The release of this click still arrives through the button-up case, which does
                // not look at the capture, so the queue has to know about it.
                input_.swallow_click(b);
                break;
            }
            input_.button(b, true);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const int b = button_number(e.button.button);
            if (b >= 0) input_.button(b, false);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && captured_) release_pointer();
            break;
        default: break;
    }
    return HostKey::none;
}

void SdlInput::capture_pointer() {
    SDL_SetRelativeMouseMode(SDL_TRUE);  // may be refused (no pointer at all): the game plays on
    // Set even after a refusal: otherwise each click during play would be spent on taking the
    // pointer back.
    captured_ = true;
}

void SdlInput::release_pointer() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    captured_ = false;
    // Buttons held while the pointer leaves would otherwise stay down for the game.
    input_.release_held_buttons();
}

void SdlInput::playing(bool on) {
    playing_ = on;
    if (on)
        capture_pointer();
    else if (captured_)
        release_pointer();
}

void SdlInput::deliver(InputSink& sink) { (void)input_.deliver(sink); }

}  // namespace zk
