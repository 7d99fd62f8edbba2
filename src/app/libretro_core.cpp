// The libretro core: the whole program inside RetroArch and every frontend of that API, one
// frame of game time per retro_run, save states by replay of the session's input.
#include <libretro.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "host/common/fiber.h"
#include "host/common/frontend.h"
#include "host/common/keys.h"
#include "host/common/os.h"
#include "host/libretro/core_state.h"
#include "host/libretro/frame_host.h"

namespace zk {
namespace {

constexpr const char* kName = "ZUN KORBA";
constexpr int kBaseWidth = 320, kBaseHeight = 200, kMaxWidth = 640, kMaxHeight = 400;
constexpr unsigned kMessageFrames = 240;

// What the frontend hands over before retro_init: its callbacks, nothing of the core's own.
struct Frontend {
    retro_environment_t environment = nullptr;
    retro_video_refresh_t video = nullptr;
    retro_audio_sample_t audio_sample = nullptr;
    retro_audio_sample_batch_t audio_batch = nullptr;
    retro_input_poll_t input_poll = nullptr;
    retro_input_state_t input_state = nullptr;
};
Frontend g_frontend;

TimeOfDay local_time_of_day() { return os::time_of_day_now(); }

// One run of the program: its host, its fiber, and the input queued at each frame.
class Session {
public:
    explicit Session(TimeOfDay start)
        : start_(start),
          host_(start, [this] { fiber_->yield(); }),
          fiber_(std::make_unique<Fiber>([this] {
              status_ = run_program(host_, [this](const std::string& line) { messages_.push_back(line); });
          })) {}

    ~Session() {
        // The program ends as a closed window ends it: its own unwinding, on its own stack.
        host_.quit();
        try {
            fiber_->resume();
        } catch (...) {}
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the next frame with this input queued for it.
    void run_frame(const std::vector<CoreInput>& inputs) {
        host_.begin_frame(frame_, inputs);
        if (!inputs.empty()) log_.push_back({frame_, inputs});
        ++frame_;
        fiber_->resume();
    }

    CoreState state() const { return {start_, frame_, log_}; }
    FrameHost& host() { return host_; }
    bool ended() const { return fiber_->finished(); }
    int status() const { return status_; }
    std::vector<std::string> take_messages() { return std::exchange(messages_, {}); }

private:
    TimeOfDay start_;
    FrameHost host_;
    std::unique_ptr<Fiber> fiber_;
    std::int64_t frame_ = 0;
    std::vector<FrameInputs> log_;
    int status_ = 0;
    std::vector<std::string> messages_;
};

// The core between retro_init and retro_deinit: everything it keeps.
class Core {
public:
    Core() {
        retro_log_callback log{};
        if (g_frontend.environment && g_frontend.environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)) log_ = log.log;
    }

    void load() {
        retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
        env(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format);
        static const retro_input_descriptor descriptors[] = {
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
        env(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(descriptors));
        retro_keyboard_callback keyboard{&Core::keyboard_event};
        env(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
        // A state is a replay from the start: variable in size, too slow to load every frame
        // (rollback netplay, run-ahead), fine for a player's save and load.
        std::uint64_t quirks = RETRO_SERIALIZATION_QUIRK_INCOMPLETE | RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE;
        env(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
        start(local_time_of_day());
    }

    void unload() { session_.reset(); }
    void reset() { start(local_time_of_day()); }

    void run() {
        if (g_frontend.input_poll) g_frontend.input_poll();
        std::vector<CoreInput> inputs = std::exchange(keys_, {});
        read_pointer(inputs);
        if (session_ && !session_->ended()) {
            session_->run_frame(inputs);
            tell_messages();
            if (session_->ended() && !shutdown_asked_) {
                shutdown_asked_ = true;
                env(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
            }
        }
        show_frame();
    }

    std::size_t state_size() {
        if (!session_) return 0;
        refresh_state();
        return state_text_.size();
    }

    bool save(void* data, std::size_t size) {
        if (!session_) return false;
        refresh_state();
        // What this core would refuse to load is not saved: the player is told instead.
        if (state_frames_ > kStateMaxFrames || state_text_.size() > kStateMaxBytes) {
            tell("cannot save the state: the session is longer than a state holds (12 hours)", RETRO_LOG_ERROR);
            return false;
        }
        if (size < state_text_.size()) return false;
        std::memcpy(data, state_text_.data(), state_text_.size());
        std::memset(static_cast<char*>(data) + state_text_.size(), 0, size - state_text_.size());
        return true;
    }

    bool load_state(const void* data, std::size_t size) {
        try {
            const CoreState s = read_state(std::string_view(static_cast<const char*>(data), size), ZK_VERSION);
            auto replay = std::make_unique<Session>(s.start);
            std::size_t next = 0;
            static const std::vector<CoreInput> none;
            for (std::int64_t k = 0; k < s.frames && !replay->ended(); ++k) {
                const bool has = next < s.log.size() && s.log[next].frame == k;
                replay->run_frame(has ? s.log[next++].inputs : none);
            }
            replay->take_messages();
            // The buttons stand as the log leaves them: the next change is told against that.
            buttons_ = 0;
            for (const FrameInputs& f : s.log)
                for (const CoreInput& in : f.inputs)
                    if (in.kind == CoreInput::Kind::button && in.value < 2)
                        buttons_ = in.down ? buttons_ | (1 << in.value) : buttons_ & ~(1 << in.value);
            session_ = std::move(replay);
            shutdown_asked_ = session_->ended();
            return true;
        } catch (const StateRefused& e) {
            tell(std::string("cannot load the state: ") + e.what(), RETRO_LOG_ERROR);
        } catch (const std::exception& e) { tell(std::string("cannot load the state: ") + e.what(), RETRO_LOG_ERROR); }
        return false;
    }

    static void keyboard_event(bool down, unsigned keycode, std::uint32_t character, std::uint16_t mods);

    // The core the frontend's keyboard reaches.
    static Core* current;

private:
    bool env(unsigned cmd, void* data) const { return g_frontend.environment && g_frontend.environment(cmd, data); }

    void start(TimeOfDay t) {
        session_.reset();
        session_ = std::make_unique<Session>(t);
        shutdown_asked_ = false;
        keys_.clear();
        buttons_ = 0;
    }

    void refresh_state() {
        const CoreState s = session_->state();
        if (state_frames_ == s.frames && state_session_ == session_.get() && !state_text_.empty()) return;
        state_text_ = write_state(s, ZK_VERSION);
        state_frames_ = s.frames;
        state_session_ = session_.get();
    }

    // The mouse, and the RetroPad through the kit's gamepad table, as the one pointer, its buttons
    // and a few keys.
    void read_pointer(std::vector<CoreInput>& inputs) {
        auto state = [](unsigned device, unsigned index, unsigned id) -> int {
            return g_frontend.input_state ? g_frontend.input_state(0, device, index, id) : 0;
        };
        int dx = state(RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_X);
        dx +=
            pad_motion(state(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT) != 0,
                       state(RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT) != 0,
                       state(RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X) / 32767.0);
        if (dx != 0) inputs.push_back({CoreInput::Kind::motion, {}, dx, false});
        static const struct {
            unsigned id;
            PadButton button;
        } pad[] = {{RETRO_DEVICE_ID_JOYPAD_A, PadButton::a},         {RETRO_DEVICE_ID_JOYPAD_B, PadButton::b},
                   {RETRO_DEVICE_ID_JOYPAD_X, PadButton::x},         {RETRO_DEVICE_ID_JOYPAD_Y, PadButton::y},
                   {RETRO_DEVICE_ID_JOYPAD_START, PadButton::start}, {RETRO_DEVICE_ID_JOYPAD_SELECT, PadButton::back}};
        int held = 0, pad_held = 0;
        if (state(RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_LEFT)) held |= 1;
        if (state(RETRO_DEVICE_MOUSE, 0, RETRO_DEVICE_ID_MOUSE_RIGHT)) held |= 2;
        for (std::size_t i = 0; i < std::size(pad); ++i) {
            if (!state(RETRO_DEVICE_JOYPAD, 0, pad[i].id)) continue;
            pad_held |= 1 << i;
            const PadAction a = pad_action(pad[i].button);
            if (a.button >= 0) held |= 1 << a.button;
            // A key once per press.
            if (!a.key.empty() && !(pad_keys_ & (1 << i))) inputs.push_back({CoreInput::Kind::key, a.key, 0, false});
        }
        pad_keys_ = pad_held;
        for (int b = 0; b < 2; ++b)
            if (((held ^ buttons_) >> b) & 1)
                inputs.push_back({CoreInput::Kind::button, {}, b, ((held >> b) & 1) != 0});
        buttons_ = held;
    }

    // The pointer's motion this frame from the d-pad or the stick, by the kit's rule.
    int pad_motion(bool left, bool right, double stick) {
        const double now = static_cast<double>(frames_seen_++) / FrameHost::kFramesPerSecond;
        return pad_pointer_.step(right ? 1 : left ? -1 : 0, stick, now, 1.0 / FrameHost::kFramesPerSecond);
    }

    void show_frame() {
        const Picture* p = session_ ? session_->host().picture() : nullptr;
        if (p && session_->host().picture_size_changed()) {
            retro_game_geometry g{static_cast<unsigned>(p->width), static_cast<unsigned>(p->height), kMaxWidth,
                                  kMaxHeight, 4.0f / 3.0f};
            env(RETRO_ENVIRONMENT_SET_GEOMETRY, &g);
        }
        if (g_frontend.video) {
            if (p) {
                g_frontend.video(p->argb.data(), static_cast<unsigned>(p->width), static_cast<unsigned>(p->height),
                                 static_cast<std::size_t>(p->width) * 4);
            } else {
                black_.assign(static_cast<std::size_t>(kBaseWidth) * kBaseHeight, 0);
                g_frontend.video(black_.data(), kBaseWidth, kBaseHeight, kBaseWidth * 4);
            }
        }
        const std::vector<std::int16_t>* samples = nullptr;
        if (session_) samples = &session_->host().render_audio();
        if (g_frontend.audio_batch) {
            if (samples) {
                g_frontend.audio_batch(samples->data(), samples->size() / 2);
            } else {
                silence_.assign(static_cast<std::size_t>(FrameHost::samples_in_frame(0)) * 2, 0);
                g_frontend.audio_batch(silence_.data(), silence_.size() / 2);
            }
        }
    }

    void tell(const std::string& text, retro_log_level level) {
        if (log_)
            log_(level, "[%s] %s\n", kName, text.c_str());
        else
            std::fprintf(stderr, "[%s] %s\n", kName, text.c_str());
        retro_message m{text.c_str(), kMessageFrames};
        env(RETRO_ENVIRONMENT_SET_MESSAGE, &m);
    }

    void tell_messages() {
        for (const std::string& line : session_->take_messages()) tell(line, RETRO_LOG_ERROR);
    }

    retro_log_printf_t log_ = nullptr;
    std::unique_ptr<Session> session_;
    bool shutdown_asked_ = false;
    std::vector<CoreInput> keys_;  // from the keyboard callback, for the next frame
    bool seen_characters_ = false;
    int buttons_ = 0, pad_keys_ = 0;
    std::int64_t frames_seen_ = 0;
    PadPointer pad_pointer_;
    std::string state_text_;
    std::int64_t state_frames_ = -1;
    const Session* state_session_ = nullptr;
    std::vector<std::uint32_t> black_;
    std::vector<std::int16_t> silence_;
};

Core* Core::current = nullptr;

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
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

void Core::keyboard_event(bool down, unsigned keycode, std::uint32_t character, std::uint16_t mods) {
    Core* core = current;
    if (!core || !down) return;
    auto add = [core](std::string code) { core->keys_.push_back({CoreInput::Kind::key, std::move(code), 0, false}); };
    const KeyId id = key_id(keycode);
    const unsigned m = kit_mods(mods);
    // The host's own keys never reach the game (here the frontend acts on them, or not).
    if (host_key(id, m) != HostKey::none) return;
    if (std::string code = key_code_for(id, m); !code.empty()) {
        add(std::move(code));
        return;
    }
    if (character >= 32 && character != 127) {
        core->seen_characters_ = true;
        for (auto& code : key_codes_for_text(utf8(character))) add(std::move(code));
        return;
    }
    // A frontend that sends no characters at all: the key's own, as an unshifted US keyboard
    // types it (letters follow Shift).
    if (!core->seen_characters_ && character == 0 && keycode >= 32 && keycode < 127) {
        char c = static_cast<char>(keycode);
        if ((mods & RETROKMOD_SHIFT) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        add(std::string(1, c));
    }
}

std::unique_ptr<Core> g_core;

}  // namespace
}  // namespace zk

using zk::g_core;
using zk::g_frontend;

RETRO_API void retro_set_environment(retro_environment_t cb) {
    g_frontend.environment = cb;
    bool no_game = true;
    cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { g_frontend.video = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t cb) { g_frontend.audio_sample = cb; }
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { g_frontend.audio_batch = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { g_frontend.input_poll = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { g_frontend.input_state = cb; }

RETRO_API void retro_init(void) {
    g_core = std::make_unique<zk::Core>();
    zk::Core::current = g_core.get();
}

RETRO_API void retro_deinit(void) {
    zk::Core::current = nullptr;
    g_core.reset();
}

RETRO_API unsigned retro_api_version(void) { return RETRO_API_VERSION; }

RETRO_API void retro_get_system_info(retro_system_info* info) {
    std::memset(info, 0, sizeof *info);
    info->library_name = zk::kName;
    info->library_version = ZK_VERSION;
    info->valid_extensions = "";
    info->need_fullpath = false;
    info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    std::memset(info, 0, sizeof *info);
    info->geometry = {zk::kBaseWidth, zk::kBaseHeight, zk::kMaxWidth, zk::kMaxHeight, 4.0f / 3.0f};
    info->timing.fps = zk::FrameHost::kFramesPerSecond;
    info->timing.sample_rate = zk::FrameHost::kSampleRate;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_reset(void) {
    if (g_core) g_core->reset();
}

RETRO_API void retro_run(void) {
    if (g_core) g_core->run();
}

RETRO_API size_t retro_serialize_size(void) { return g_core ? g_core->state_size() : 0; }
RETRO_API bool retro_serialize(void* data, size_t size) { return g_core && g_core->save(data, size); }
RETRO_API bool retro_unserialize(const void* data, size_t size) { return g_core && g_core->load_state(data, size); }

RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API bool retro_load_game(const retro_game_info*) {
    if (!g_core) return false;
    g_core->load();
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game(void) {
    if (g_core) g_core->unload();
}

RETRO_API unsigned retro_get_region(void) { return RETRO_REGION_NTSC; }
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
