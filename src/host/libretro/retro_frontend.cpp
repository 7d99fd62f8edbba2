// The libretro frontend's keyboard, mouse and RetroPad as the kit's raw events.
#include "host/libretro/retro_frontend.h"

#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "host/common/frontend.h"

namespace zk {
namespace {

// The frontend's keys by their place on a PC keyboard, as the kit names them.
KeyId key_id(unsigned k) {
    using K = KeyId;
    // The offset sum needs KeyId to number F1 to F12, and keypad 0 to 9, consecutively: RETROK_F3
    // lies two past RETROK_F1, so it becomes the id two past K::f1.
    auto from = [&](unsigned first, KeyId id) { return static_cast<KeyId>(static_cast<int>(id) + k - first); };
    if (k >= RETROK_F1 && k <= RETROK_F12) return from(RETROK_F1, K::f1);
    if (k >= RETROK_KP0 && k <= RETROK_KP9) return from(RETROK_KP0, K::kp_0);
    if (k >= RETROK_UP && k <= RETROK_PAGEDOWN) {  // in the frontend's order
        // Indexed by distance from RETROK_UP, so the nine entries must keep libretro's order:
        // RETROK_LEFT is three past RETROK_UP and picks kBlock[3], K::left.
        constexpr KeyId kBlock[] = {K::up,   K::down, K::right,   K::left,     K::insert,
                                    K::home, K::end,  K::page_up, K::page_down};
        return kBlock[k - RETROK_UP];
    }
    switch (k) {
        case RETROK_ESCAPE: return K::escape;
        case RETROK_RETURN: return K::enter;
        case RETROK_KP_ENTER: return K::kp_enter;
        case RETROK_BACKSPACE: return K::backspace;
        case RETROK_TAB: return K::tab;
        case RETROK_SPACE: return K::space;
        case RETROK_DELETE: return K::del;
        case RETROK_KP_PERIOD: return K::kp_period;
        case RETROK_PRINT: return K::print_screen;
        case RETROK_PAUSE: return K::pause;
        case RETROK_UNKNOWN: return K::unknown;
        // Letters, digits and the rest share this id; which of them was pressed can only be told
        // from the Text event that keyboard() may add.
        default: return K::other;
    }
}

// Caps Lock and Scroll Lock, which libretro also reports, have no bit here and are dropped.
unsigned kit_mods(std::uint16_t m) {
    return ((m & RETROKMOD_SHIFT) ? kModShift : 0u) | ((m & RETROKMOD_CTRL) ? kModCtrl : 0u) |
           ((m & RETROKMOD_ALT) ? kModAlt : 0u) | ((m & RETROKMOD_META) ? kModGui : 0u) |
           ((m & RETROKMOD_NUMLOCK) ? kModNumLock : 0u);
}

// The caller must keep c below 0x110000, as three tail bytes are the longest form built. U+20AC
// has tail 2: the lead byte is 0xE0 | 2, then six bits at a time give 0x82 and 0xAC, so E2 82 AC.
std::string utf8(std::uint32_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    const int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
    std::string s(1, static_cast<char>(((0xFF00u >> (tail + 1)) & 0xFF) | (c >> (6 * tail))));
    for (int i = tail - 1; i >= 0; --i) s += static_cast<char>(0x80 | ((c >> (6 * i)) & 0x3F));
    return s;
}

// The RetroPad's buttons in the kit's names, a bit each in the order of this table.
constexpr std::pair<unsigned, PadButton> kPad[] = {{RETRO_DEVICE_ID_JOYPAD_A, PadButton::a},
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
    // Static, so the pointers handed to the frontend stay valid after the return.
    static const retro_controller_description kTypes[] = {
        {"RetroPad", RETRO_DEVICE_JOYPAD}, {"Mouse", RETRO_DEVICE_MOUSE}, {"Keyboard", RETRO_DEVICE_KEYBOARD}};
    // The 3 must match the length of kTypes; the null entry ends the list of ports.
    static const retro_controller_info kPorts[] = {{kTypes, 3}, {nullptr, 0}};
    cb.env(RETRO_ENVIRONMENT_SET_CONTROLLER_INFO, const_cast<retro_controller_info*>(kPorts));
}

void describe_input(const RetroCallbacks& cb) {
    // The entry with a null description ends the list, so new controls go before it.
    static const retro_input_descriptor kControls[] = {
        {0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X, "Move the funnel"},
        {0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT, "Left button"},
        {0, RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_RIGHT, "Right button"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Move left / type 1"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Type 2 (the game's number)"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Move right / type 3"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Erase (Backspace)"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Left button"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Right button"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Enter (go on)"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Esc (end the game)"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_X, "Y (yes: sound, play more)"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "N (no sound)"},
        {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Move the funnel"},
        {0, 0, 0, 0, nullptr}};
    cb.env(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(kControls));
}

void RetroDevices::keyboard(bool down, unsigned keycode, std::uint32_t character, std::uint16_t mods) {
    // Releases make no event: the game hears of a key only when it goes down.
    if (!down) return;
    const KeyId id = key_id(keycode);
    // The key goes in ahead of its text, so a reader of the queue meets KeyDown first and Text, if
    // there is one, right after.
    keys_.push_back(KeyDown{id, kit_mods(mods), false});
    // The character typed, unless the kit gives the key a code of its own (Enter, the arrows).
    if (!key_code_for(id, kit_mods(mods)).empty()) return;
    // Control characters and DEL are not text, and the upper bound is the one utf8() relies on.
    if (character >= 32 && character != 127 && character < 0x110000) {
        // Never cleared: after one real character, a key that arrives with character 0 is taken to
        // type nothing and the guess below stays off.
        seen_characters_ = true;
        keys_.push_back(Text{utf8(character)});
    } else if (!seen_characters_ && character == 0 && keycode >= 32 && keycode < 127) {
        // A frontend that sends no characters at all: the key's own, as an unshifted US keyboard
        // types it (letters follow Shift).
        const bool upper = (mods & RETROKMOD_SHIFT) && keycode >= 'a' && keycode <= 'z';
        // Shift with 'q' gives 113 - 97 + 65 = 81, 'Q'; Shift with '1' still gives '1'.
        keys_.push_back(Text{std::string(1, static_cast<char>(upper ? keycode - 'a' + 'A' : keycode))});
    }
}

std::vector<PlatformEvent> RetroDevices::read(const RetroCallbacks& cb) {
    // Emptied before the poll, so a key that the frontend reports during input_poll waits for the
    // next read.
    std::vector<PlatformEvent> out = std::exchange(keys_, {});
    if (cb.input_poll) cb.input_poll();
    auto state = [&](unsigned device, unsigned index, unsigned id) -> int {
        // Without a callback every control reads 0: buttons up, stick centred.
        return cb.input_state ? cb.input_state(0, device, index, id) : 0;
    };
    // Makes an event only when the state differs from the held bit. Bit 2 going down turns held
    // from 0 to 4 and reports; while it stays down, later frames find the bit set and add nothing.
    auto change = [&](int& held, int bit, bool down, PlatformEvent e) {
        if (down != ((held >> bit) & 1)) out.push_back(e);
        held = down ? held | (1 << bit) : held & ~(1 << bit);
    };
    // The pointer's place too: a frontend whose mouse never moves tells only that (-0x8000: off
    // the picture).
    const int px = state(RETRO_DEVICE_POINTER, 0, RETRO_DEVICE_ID_POINTER_X);
    const std::optional<double> at = px == -0x8000 ? std::nullopt : std::optional<double>(px / 32767.0);
    // Only a nonzero horizontal step makes an event; the vertical movement travels with it.
    if (const int dx = pointer_.step(state(RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X), at, 320))
        out.push_back(PointerMotion{dx, state(RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_Y)});
    static constexpr unsigned kMouse[] = {RETRO_DEVICE_ID_MOUSE_LEFT, RETRO_DEVICE_ID_MOUSE_RIGHT,
                                          RETRO_DEVICE_ID_MOUSE_MIDDLE};
    // The index is both the button's number in the event and its bit in buttons_, the layout
    // assume() must be given: left 1, right 2, middle 4.
    for (int b = 0; b < 3; ++b) {
        const bool down = state(RETRO_DEVICE_MOUSE, 0, kMouse[b]) != 0;
        change(buttons_, b, down, PointerButton{b, down});
    }
    // The place in kPad is the bit in pad_, so the table can't outgrow an int's bits.
    for (int i = 0; i < static_cast<int>(std::size(kPad)); ++i) {
        const bool down = state(RETRO_DEVICE_JOYPAD, 0, kPad[i].first) != 0;
        change(pad_, i, down, PadButtonChange{0, kPad[i].second, down});
    }
    const double x = state(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X) / 32767.0;
    // Compared exactly, with no dead zone, so the smallest change is sent and a stick at rest is
    // silent. A raw -32768 comes out slightly below -1.
    if (x != stick_) out.push_back(PadAxisMotion{0, PadAxis::left_x, stick_ = x});
    return out;
}

}  // namespace zk
