// The libretro core's entry point: the program recorded over the kit's frontend on the core's
// platform, one frame of game time per retro_run, and save states that are the recording.
#include <libretro.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "app/startup.h"
#include "host/common/fiber.h"
#include "host/common/frontend.h"
#include "host/common/script_player.h"
#include "host/common/time_of_day.h"
#include "host/libretro/core_state.h"
#include "host/libretro/libretro_platform.h"
#include "host/libretro/retro_frontend.h"

namespace zk {
namespace {

using Tell = std::function<void(const std::string&)>;
constexpr const char* kName = "ZUN KORBA";
constexpr unsigned kBaseWidth = 320, kBaseHeight = 200, kMaxWidth = 640, kMaxHeight = 400;
// After its recording's last line, a state runs on no longer than the recorder's flush, plus slack.
constexpr std::int64_t kFramesPastRecording = 600;
// What a state holds besides the recording written: the lines not written yet, the sound's.
constexpr std::size_t kRoomForTheRest = 128 * 1024;

RetroCallbacks g_cb;

// A recording has no snapshots or dumps to make.
struct NoFiles final : ScriptPlayer::Files {
    void snap(const ScriptCommand& c, const Screen*) override { throw ScriptError(c.line, "not in a state"); }
    void dump(const ScriptCommand& c, const Screen*) override { throw ScriptError(c.line, "not in a state"); }
};

// One run of the program on its fiber: the platform, the kit over it, the recorder over the kit,
// and, for a state being loaded, the recording played until the devices take over.
class Session {
public:
    Session(TimeOfDay start, std::optional<Script> replay, const Tell& tell)
        : platform_(
              start, [this] { fiber_->yield(); }, replay.has_value()),
          frontend_(platform_, FrontendOptions{100, false, Scaling::sharp, false, tell}),
          recorder_(
              frontend_, [this](const char* d, std::size_t n) { return keep(d, n); }, "",
              [this, tell](auto&) { tell("the session is longer than a state holds: saving has stopped"); }) {
        if (replay) frontend_.play_script(player_.emplace(std::move(*replay), files_, ScriptPlayer::AtEnd::live));
        fiber_ = std::make_unique<Fiber>([this, tell] { status_ = run_program(recorder_, tell); });
    }
    ~Session() {
        // The program ends as a closed window ends it: its own unwinding, on its own stack.
        platform_.quit();
        try {
            fiber_->resume();
        } catch (...) {}
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void run_frame(const std::vector<PlatformEvent>& events) {
        platform_.begin_frame(events);
        if (!fiber_->finished()) fiber_->resume();
    }
    LibretroPlatform& platform() { return platform_; }
    bool ended() const { return fiber_->finished(); }
    int status() const { return status_; }
    bool handed_over() const { return !player_ || player_->handed_over(); }
    int buttons_held() const { return player_ ? player_->buttons_held() : 0; }
    // The state now: empty when it no longer fits.
    std::string state() {
        if (recorder_.failed()) return {};
        const ToneLogHash& tones = recorder_.tone_log();
        return write_state({written_ + recorder_.cut(), platform_.frame() + 1, tones.count(), tones.value(),
                            frontend_.tone_clock().state()},
                           ZK_VERSION);
    }
    // A replay that carries the sound as it will stand renders and counts none meanwhile.
    void carry_sound(bool on) { recorder_.count_tones(!on); }
    bool restore_sound(const CoreState& s) {
        recorder_.go_on_from(ToneLogHash(s.tones, s.tone_hash));
        recorder_.count_tones(true);
        return frontend_.tone_clock().restore(s.sound);
    }

private:
    std::string keep(const char* data, std::size_t n) {
        if (written_.size() + n > kStateBytes - kRoomForTheRest) return "full";
        written_.append(data, n);
        return {};
    }

    std::string written_;
    NoFiles files_;
    LibretroPlatform platform_;
    Frontend frontend_;
    std::optional<ScriptPlayer> player_;
    SessionRecorder recorder_;
    std::unique_ptr<Fiber> fiber_;
    int status_ = 0;
};

// The core between retro_init and retro_deinit.
class Core {
public:
    Core() {
        retro_log_callback log{};
        if (g_cb.env(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)) log_ = log.log;
    }

    void load() {
        retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
        g_cb.env(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format);
        describe_input(g_cb);
        retro_keyboard_callback keyboard{[](bool down, unsigned code, std::uint32_t ch, std::uint16_t mods) {
            if (current) current->devices_.keyboard(down, code, ch, mods);
        }};
        g_cb.env(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
        // A state is a replay from the start: too slow to load every frame (rollback netplay,
        // run-ahead), fine for a player's save and load.
        std::uint64_t quirks = RETRO_SERIALIZATION_QUIRK_INCOMPLETE;
        g_cb.env(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
        start();
    }
    void unload() { session_.reset(); }
    void start() {
        session_.reset();
        session_ = std::make_unique<Session>(local_time_of_day(), std::nullopt, teller());
        shutdown_asked_ = false;
    }

    void run() {
        session_->run_frame(devices_.read(g_cb));
        if (session_->ended() && !shutdown_asked_) {
            shutdown_asked_ = true;
            g_cb.env(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
        }
        const Picture* p = session_->platform().picture();
        if (p && (p->width != shown_w_ || p->height != shown_h_)) {
            shown_w_ = p->width, shown_h_ = p->height;
            retro_game_geometry g{static_cast<unsigned>(p->width), static_cast<unsigned>(p->height), kMaxWidth,
                                  kMaxHeight, 4.0f / 3.0f};
            g_cb.env(RETRO_ENVIRONMENT_SET_GEOMETRY, &g);
        }
        black_.resize(kBaseWidth * kBaseHeight);
        if (g_cb.video)
            g_cb.video(p ? p->argb.data() : black_.data(), p ? p->width : kBaseWidth, p ? p->height : kBaseHeight,
                       (p ? p->width : kBaseWidth) * 4);
        float mono[LibretroPlatform::kSamplesPerFrame];
        session_->platform().render_frame(mono);
        std::int16_t stereo[2 * LibretroPlatform::kSamplesPerFrame];
        for (int i = 0; i < LibretroPlatform::kSamplesPerFrame; ++i)
            stereo[2 * i] = stereo[2 * i + 1] =
                static_cast<std::int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
        if (g_cb.audio_batch) g_cb.audio_batch(stereo, LibretroPlatform::kSamplesPerFrame);
    }

    bool save(void* data, std::size_t size) {
        const std::string s = session_->state();
        if (s.empty()) {
            if (!told_full_) tell("cannot save the state: the session is longer than a state holds");
            told_full_ = true;
            return false;
        }
        if (size < kStateBytes) return false;  // the size asked, always
        std::memcpy(data, s.data(), s.size());
        std::memset(static_cast<char*>(data) + s.size(), 0, size - s.size());
        return true;
    }

    bool load_state(const void* data, std::size_t size) {
        try {
            const CoreState s = read_state(std::string_view(static_cast<const char*>(data), size), ZK_VERSION);
            Script script;
            try {
                script = parse_script(s.recording);
            } catch (const ScriptError& e) {
                throw StateRefused(std::string("the state is damaged (") + e.what() + ")");
            }
            const TimeOfDay start = script.start;
            auto replay = std::make_unique<Session>(start, std::move(script), [](const std::string&) {});
            const std::vector<PlatformEvent> none;
            float unheard[LibretroPlatform::kSamplesPerFrame];
            std::int64_t past = 0;
            const bool carried = !s.sound.empty();
            replay->carry_sound(carried);
            for (std::int64_t k = 0; k < s.frames; ++k) {
                replay->run_frame(none);
                if (!carried) replay->platform().render_frame(unheard);  // the sound goes on as it went
                if (replay->ended() && replay->status() == ScriptError::kStatus)
                    throw StateRefused("the state is damaged (its replay failed)");
                if (replay->handed_over() && !replay->ended() && ++past > kFramesPastRecording)
                    throw StateRefused("the state is damaged (its frames outrun its recording)");
            }
            if (carried && !replay->restore_sound(s)) throw StateRefused("the state is damaged (its sound)");
            devices_.assume(replay->buttons_held());
            replay->platform().tell(Visibility{true});
            session_ = std::move(replay);
            shutdown_asked_ = session_->ended();
            return true;
        } catch (const std::exception& e) { tell(std::string("cannot load the state: ") + e.what()); }
        return false;
    }

    static Core* current;

private:
    Tell teller() {
        return [this](const std::string& line) { tell(line); };
    }
    void tell(const std::string& text) {
        if (log_)
            log_(RETRO_LOG_WARN, "[%s] %s\n", kName, text.c_str());
        else
            std::fprintf(stderr, "[%s] %s\n", kName, text.c_str());
        retro_message m{text.c_str(), 240};
        g_cb.env(RETRO_ENVIRONMENT_SET_MESSAGE, &m);
    }

    retro_log_printf_t log_ = nullptr;
    RetroDevices devices_;
    std::unique_ptr<Session> session_;
    bool shutdown_asked_ = false, told_full_ = false;
    int shown_w_ = 0, shown_h_ = 0;
    std::vector<std::uint32_t> black_;
};

Core* Core::current = nullptr;
std::unique_ptr<Core> g_core;

}  // namespace
}  // namespace zk

using zk::g_cb;
using zk::g_core;

RETRO_API void retro_set_environment(retro_environment_t cb) {
    g_cb.environment = cb;
    bool no_game = true;
    cb(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
    zk::describe_controllers(g_cb);
}
RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { g_cb.video = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { g_cb.audio_batch = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { g_cb.input_poll = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { g_cb.input_state = cb; }
RETRO_API void retro_init(void) { zk::Core::current = (g_core = std::make_unique<zk::Core>()).get(); }
RETRO_API void retro_deinit(void) {
    zk::Core::current = nullptr;
    g_core.reset();
}
RETRO_API unsigned retro_api_version(void) { return RETRO_API_VERSION; }
RETRO_API void retro_get_system_info(retro_system_info* info) { *info = {zk::kName, ZK_VERSION, "", false, false}; }
RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    *info = {{zk::kBaseWidth, zk::kBaseHeight, zk::kMaxWidth, zk::kMaxHeight, 4.0f / 3.0f},
             {zk::LibretroPlatform::kFramesPerSecond, zk::LibretroPlatform::kSampleRate}};
}
RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}
RETRO_API void retro_reset(void) {
    if (g_core) g_core->start();
}
RETRO_API void retro_run(void) {
    if (g_core) g_core->run();
}
RETRO_API size_t retro_serialize_size(void) { return zk::kStateBytes; }
RETRO_API bool retro_serialize(void* data, size_t size) { return g_core && g_core->save(data, size); }
RETRO_API bool retro_unserialize(const void* data, size_t size) { return g_core && g_core->load_state(data, size); }
RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
RETRO_API bool retro_load_game(const retro_game_info*) {
    if (g_core) g_core->load();
    return g_core != nullptr;
}
RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }
RETRO_API void retro_unload_game(void) {
    if (g_core) g_core->unload();
}
RETRO_API unsigned retro_get_region(void) { return RETRO_REGION_NTSC; }
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
