// The libretro frontend's keyboard, mouse and RetroPad as the kit's raw events.
#include "host/libretro/retro_frontend.h"

#include <iterator>
#include <string>

#include "host/common/frontend.h"

namespace zk {
namespace {

// The frontend's keys by their place on a PC keyboard, as the kit names them.
KeyId key_id(unsigned keycode) {
    switch (keycode) {
        case RETROK_ESCAPE: return KeyId::escape;
        case RETROK_RETURN: return KeyId::enter;
        case RETROK_KP_ENTER: return KeyId::kp_enter;
        case RETROK_BACKSPACE: return KeyId::backspace;
        case RETROK_TAB: return KeyId::tab;
        case RETROK_SPACE: return KeyId::space;
        case RETROK_UP: return KeyId::up;
        case RETROK_DOWN: return KeyId::down;
        case RETROK_LEFT: return KeyId::left;
        case RETROK_RIGHT: return KeyId::right;
        case RETROK_HOME: return KeyId::home;
        case RETROK_END: return KeyId::end;
        case RETROK_PAGEUP: return KeyId::page_up;
        case RETROK_PAGEDOWN: return KeyId::page_down;
        case RETROK_INSERT: return KeyId::insert;
        case RETROK_DELETE: return KeyId::del;
        case RETROK_KP_PERIOD: return KeyId::kp_period;
        case RETROK_PRINT: return KeyId::print_screen;
        case RETROK_PAUSE: return KeyId::pause;
        default: break;
    }
    if (keycode >= RETROK_F1 && keycode <= RETROK_F12)
        return static_cast<KeyId>(static_cast<int>(KeyId::f1) + static_cast<int>(keycode - RETROK_F1));
    if (keycode >= RETROK_KP0 && keycode <= RETROK_KP9)
        return static_cast<KeyId>(static_cast<int>(KeyId::kp_0) + static_cast<int>(keycode - RETROK_KP0));
    return keycode == RETROK_UNKNOWN ? KeyId::unknown : KeyId::other;
}

unsigned kit_mods(std::uint16_t m) {
    return ((m & RETROKMOD_SHIFT) ? kModShift : 0u) | ((m & RETROKMOD_CTRL) ? kModCtrl : 0u) |
           ((m & RETROKMOD_ALT) ? kModAlt : 0u) | ((m & RETROKMOD_META) ? kModGui : 0u) |
           ((m & RETROKMOD_NUMLOCK) ? kModNumLock : 0u);
}

std::string utf8(std::uint32_t c) {
    std::string s;
    auto put = [&](std::uint32_t lead, int shift) {
        s += static_cast<char>(lead | (c >> shift));
        for (shift -= 6; shift >= 0; shift -= 6) s += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
    };
    if (c < 0x80)
        s += static_cast<char>(c);
    else if (c < 0x800)
        put(0xC0, 6);
    else if (c < 0x10000)
        put(0xE0, 12);
    else if (c < 0x110000)
        put(0xF0, 18);
    return s;
}

// The RetroPad's buttons in the kit's names, a bit each in the order of this table.
constexpr struct {
    unsigned id;
    PadButton button;
} kPad[] = {{RETRO_DEVICE_ID_JOYPAD_A, PadButton::a},
            {RETRO_DEVICE_ID_JOYPAD_B, PadButton::b},
            {RETRO_DEVICE_ID_JOYPAD_X, PadButton::x},
            {RETRO_DEVICE_ID_JOYPAD_Y, PadButton::y},
            {RETRO_DEVICE_ID_JOYPAD_START, PadButton::start},
            {RETRO_DEVICE_ID_JOYPAD_SELECT, PadButton::back},
            {RETRO_DEVICE_ID_JOYPAD_UP, PadButton::dpad_up},
            {RETRO_DEVICE_ID_JOYPAD_DOWN, PadButton::dpad_down},
            {RETRO_DEVICE_ID_JOYPAD_LEFT, PadButton::dpad_left},
            {RETRO_DEVICE_ID_JOYPAD_RIGHT, PadButton::dpad_right}};

}  // namespace

void describe_controllers(const RetroCallbacks& cb) {
    static const retro_controller_description kTypes[] = {
        {"RetroPad", RETRO_DEVICE_JOYPAD}, {"Mouse", RETRO_DEVICE_MOUSE}, {"Keyboard", RETRO_DEVICE_KEYBOARD}};
    static const retro_controller_info kPorts[] = {{kTypes, 3}, {nullptr, 0}};
    cb.env(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, const_cast<retro_controller_info*>(kPorts));
}

void describe_input(const RetroCallbacks& cb) {
    // The kit's gamepad table, in the frontend's words.
    static const retro_input_descriptor kControls[] = {
        {0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X, "Move the funnel"},
        {0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT, "Left button"},
        {0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_RIGHT, "Right button"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Move left"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Move right"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Left button"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Right button"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Enter"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Esc"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Y (yes)"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "N (no)"},
        {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Move the funnel"},
        {0, 0, 0, 0, nullptr},
    };
    cb.env(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(kControls));
}

void RetroDevices::keyboard(bool down, unsigned keycode, std::uint32_t character, std::uint16_t mods) {
    if (!down) return;
    const KeyId id = key_id(keycode);
    keys_.push_back(KeyDown{id, kit_mods(mods), false});
    // The character typed, unless the kit gives the key a code of its own (Enter, the arrows).
    if (!key_code_for(id, kit_mods(mods)).empty()) return;
    if (character >= 32 && character != 127) {
        seen_characters_ = true;
        keys_.push_back(Text{utf8(character)});
    } else if (!seen_characters_ && character == 0 && keycode >= 32 && keycode < 127) {
        // A frontend that sends no characters at all: the key's own, as an unshifted US keyboard
        // types it (letters follow Shift).
        char c = static_cast<char>(keycode);
        if ((mods & RETROKMOD_SHIFT) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        keys_.push_back(Text{std::string(1, c)});
    }
}

void RetroDevices::assume(int buttons) {
    buttons_ = buttons;
    pad_ = 0;
}

std::vector<PlatformEvent> RetroDevices::read(const RetroCallbacks& cb) {
    std::vector<PlatformEvent> out = std::move(keys_);
    keys_.clear();
    if (cb.input_poll) cb.input_poll();
    auto state = [&](unsigned device, unsigned index, unsigned id) -> int {
        return cb.input_state ? cb.input_state(0, device, index, id) : 0;
    };
    if (!added_) out.push_back(PadAdded{0}), added_ = true;
    const int dx = state(RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X);
    if (dx != 0) out.push_back(PointerMotion{dx, state(RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_Y)});
    static constexpr unsigned kMouse[] = {RETRO_DEVICE_ID_MOUSE_LEFT, RETRO_DEVICE_ID_MOUSE_RIGHT,
                                          RETRO_DEVICE_ID_MOUSE_MIDDLE};
    for (int b = 0; b < 3; ++b) {
        const bool down = state(RETRO_DEVICE_MOUSE, 0, kMouse[b]) != 0;
        if (down != ((buttons_ >> b) & 1)) out.push_back(PointerButton{b, down});
        buttons_ = down ? buttons_ | (1 << b) : buttons_ & ~(1 << b);
    }
    for (std::size_t i = 0; i < std::size(kPad); ++i) {
        const bool down = state(RETRO_DEVICE_JOYPAD, 0, kPad[i].id) != 0;
        if (down != ((pad_ >> i) & 1)) out.push_back(PadButtonChange{0, kPad[i].button, down});
        pad_ = down ? pad_ | (1 << i) : pad_ & ~(1 << i);
    }
    const double x = state(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X) / 32767.0;
    if (x != stick_) out.push_back(PadAxisMotion{0, PadAxis::left_x, x}), stick_ = x;
    return out;
}

}  // namespace zk
