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
            if (const HostKey hk = host_key(k); hk != HostKey::none)
                return !e.key.repeat || repeats(hk) ? hk : HostKey::none;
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
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && captured_) release_pointer();
            break;
        default: break;
    }
    return HostKey::none;
}

void SdlInput::push_button(int b, bool down) {
    const int bit = 1 << b;
    if (down) {
        delivered_buttons_ |= bit;
    } else {
        if (!(delivered_buttons_ & bit)) return;  // its press never reached the game
        delivered_buttons_ &= ~bit;
    }
    input_.push_back({Input::button, {}, b, down});
}

void SdlInput::capture_pointer() {
    SDL_SetRelativeMouseMode(SDL_TRUE);  // may be refused (no pointer at all): the game plays on
    captured_ = true;
}

void SdlInput::release_pointer() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
    captured_ = false;
    // Buttons held while the pointer leaves would otherwise stay down for the game.
    for (int b = 0; b < 3; ++b)
        if (delivered_buttons_ & (1 << b)) push_button(b, false);
}

void SdlInput::playing(bool on) {
    playing_ = on;
    if (on)
        capture_pointer();
    else if (captured_)
        release_pointer();
}

void SdlInput::deliver(InputSink& sink) {
    while (!input_.empty()) {
        const Input& in = input_.front();
        switch (in.kind) {
            case Input::key: (void)sink.key(in.code); break;  // a full buffer loses the key, as on a PC
            case Input::motion: sink.mouse_motion(in.value); break;
            case Input::button: sink.mouse_button(in.value, in.down); break;
        }
        input_.pop_front();
    }
}

}  // namespace zk
