// The libretro core's entry point: the program, recorded, over the kit's frontend on the core's
// platform, a frame of game time per retro_run; a save state is the recording, loaded by replay.
#include <libretro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "app/recorder.h"
#include "app/startup.h"
#include "host/common/fiber.h"
#include "host/common/frontend.h"
#include "host/common/os.h"
#include "host/common/picture.h"
#include "host/common/save_state.h"
#include "host/libretro/libretro_platform.h"
#include "host/libretro/retro_frontend.h"

namespace zk {
namespace {

using Tell = std::function<void(const std::string&)>;
constexpr unsigned kBaseWidth = 320, kBaseHeight = 200;
// The picture for a frontend that shows the core's pixels square whatever aspect it is told
// (Kodi): 4:3 in its own pixels, drawn sharp by the kit's scaler. The largest picture there is.
constexpr unsigned kSquareWidth = 960, kSquareHeight = 720;
constexpr const char* kPictureOption = "zun_korba_picture";
constexpr int kSamples = LibretroPlatform::kSamplesPerFrame;
// Past its recording's last line a state runs on no longer than the recorder's flush, and slack.
constexpr std::int64_t kFramesPastRecording = 600;
// What a state holds besides the recording written: the lines not written yet, the sound's.
constexpr std::size_t kRoomForTheRest = 128 * 1024;
RetroCallbacks g_cb;

struct NoFiles final : ScriptPlayer::Files {  // a recording makes no snapshots or dumps
    void snap(const ScriptCommand& c, const Screen*) override { throw ScriptError(c.line, "not in a state"); }
    void dump(const ScriptCommand& c, const Screen*) override { throw ScriptError(c.line, "not in a state"); }
};

// One run of the program on its fiber: the platform, the kit over it, the recorder over the kit;
// for a state being loaded, its recording played until the devices take over.
class Session {
public:
    // `tell` and `full` speak to the player (nothing while a replay runs: speak() sets them after).
    Session(TimeOfDay start, std::optional<Script> replay, Tell tell, Tell full)
        : tell_(std::move(tell)),
          full_(std::move(full)),
          platform_(
              start, [this] { fiber_->yield(); }, replay.has_value()),
          frontend_(platform_, {100, false, Scaling::sharp, false, [this](const std::string& l) { tell_(l); }}),
          recorder_(
              frontend_, [this](const char* d, std::size_t n) { return keep(d, n); }, "",
              [this](const std::string& l) { full_(l); }) {
        if (replay) frontend_.play_script(player_.emplace(std::move(*replay), files_, ScriptPlayer::AtEnd::live));
        fiber_ = std::make_unique<Fiber>(
            [this] { status_ = run_program(recorder_, [this](const std::string& l) { tell_(l); }); });
    }
    ~Session() {
        platform_.quit();  // the program ends as a closed window ends it, unwinding on its own stack
        try {
            fiber_->resume();
        } catch (...) {}
    }
    void speak(Tell tell, Tell full) { tell_ = std::move(tell), full_ = std::move(full); }
    void run_frame(const std::vector<PlatformEvent>& events) {
        platform_.begin_frame(events);
        if (!fiber_->finished()) fiber_->resume();
    }
    LibretroPlatform& platform() { return platform_; }
    bool ended() const { return fiber_->finished(); }
    bool replay_failed() const { return ended() && status_ == ScriptError::kStatus; }
    bool handed_over() const { return !player_ || player_->handed_over(); }
    int buttons_held() const { return player_ ? player_->buttons_held() : 0; }
    // The state now; empty once the session is longer than a state holds.
    std::string state() {
        const ToneLogHash& t = recorder_.tone_log();
        return recorder_.failed() ? std::string()
                                  : write_state({written_ + recorder_.cut(), platform_.frame() + 1, t.count(),
                                                 t.value(), frontend_.tone_clock().state()},
                                                ZK_VERSION);
    }
    // A replay that will be given the sound as it stands renders and counts none meanwhile.
    void carry_sound(bool on) { recorder_.count_tones(!on); }
    bool restore_sound(const SaveState& s) {
        recorder_.go_on_from(ToneLogHash(s.tones, s.tone_hash));
        recorder_.count_tones(true);
        return frontend_.tone_clock().restore(s.sound);
    }

private:
    std::string keep(const char* data, std::size_t n) {
        if (written_.size() + n > kStateBytes - kRoomForTheRest) return "a state holds no more";
        written_.append(data, n);
        return {};
    }

    Tell tell_, full_;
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
        static const retro_variable options[] = {{kPictureOption, "Picture; 320x200|960x720"}, {nullptr, nullptr}};
        g_cb.env(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(options));
        read_options();
        // A load replays the session: fine for a player's save, too slow for every frame (rewind
        // past the first minutes, run-ahead, rollback netplay).
        std::uint64_t quirks = RETRO_SERIALIZATION_QUIRK_INCOMPLETE;
        g_cb.env(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
        start();
    }
    void unload() { session_.reset(); }
    void start() { begin(std::make_unique<Session>(os::time_of_day_now(), std::nullopt, tell_, full_)); }

    void run() {
        if (!session_) return;
        bool options_changed = false;
        if (g_cb.env(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &options_changed) && options_changed) read_options();
        session_->run_frame(devices_.read(g_cb));
        if (session_->ended() && !std::exchange(shutdown_asked_, true)) g_cb.env(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
        const Picture* p = output(session_->platform().picture());
        if (p && (p->width != shown_w_ || p->height != shown_h_)) {
            shown_w_ = p->width, shown_h_ = p->height;
            retro_game_geometry g{unsigned(shown_w_), unsigned(shown_h_), kSquareWidth, kSquareHeight, 4.0f / 3.0f};
            g_cb.env(RETRO_ENVIRONMENT_SET_GEOMETRY, &g);
        }
        // Before the first picture, none: the frontend shows its black.
        const unsigned w = p ? unsigned(p->width) : kBaseWidth, h = p ? unsigned(p->height) : kBaseHeight;
        if (g_cb.video) g_cb.video(p ? p->argb.data() : nullptr, w, h, w * 4);
        float mono[kSamples];
        std::int16_t stereo[2 * kSamples];
        session_->platform().render_frame(mono);
        for (int i = 0; i < kSamples; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = std::int16_t(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767));
        if (g_cb.audio_batch) g_cb.audio_batch(stereo, kSamples);
    }

    bool save(void* data, std::size_t size) {
        if (!session_) return false;  // no game loaded yet
        const std::string s = session_->state();
        if (s.empty()) full_("the session is longer than a state holds");
        if (s.empty() || size < kStateBytes) return false;  // the size asked, always
        std::memcpy(data, s.data(), s.size());
        std::memset(static_cast<char*>(data) + s.size(), 0, size - s.size());
        return true;
    }

    bool load_state(const void* data, std::size_t size) {
        try {
            const SaveState s = read_state(std::string_view(static_cast<const char*>(data), size), ZK_VERSION);
            Script script;
            try {
                script = parse_script(s.recording);
            } catch (const ScriptError& e) {
                throw StateRefused(std::string("the state is damaged (") + e.what() + ")");
            }
            const Tell quiet = [](const std::string&) {};
            auto replay = std::make_unique<Session>(script.start, std::move(script), quiet, quiet);
            const bool carried = !s.sound.empty();
            replay->carry_sound(carried);
            float unheard[kSamples];
            for (std::int64_t k = 0, past = 0; k < s.frames; ++k) {
                replay->run_frame({});
                if (!carried) replay->platform().render_frame(unheard);  // the sound goes on as it went
                if (replay->replay_failed()) throw StateRefused("the state is damaged (its replay failed)");
                if (replay->handed_over() && !replay->ended() && ++past > kFramesPastRecording)
                    throw StateRefused("the state is damaged (its frames outrun its recording)");
            }
            if (carried && !replay->restore_sound(s)) throw StateRefused("the state is damaged (its sound)");
            devices_.assume(replay->buttons_held());
            replay->platform().tell(Visibility{true});
            replay->speak(tell_, full_);
            begin(std::move(replay));
            return true;
        } catch (const std::exception& e) { tell_(std::string("cannot load the state: ") + e.what()); }
        return false;
    }

    bool square_pixels() const { return square_; }

    // The core the frontend's keyboard reaches.
    static Core* current;

private:
    void read_options() {
        retro_variable v{kPictureOption, nullptr};
        square_ = g_cb.env(RETRO_ENVIRONMENT_GET_VARIABLE, &v) && v.value && std::strcmp(v.value, "960x720") == 0;
    }
    // The picture as the frontend gets it: the program's own pixels, or 4:3 in square pixels
    // (scaled again only when the program's picture changed).
    const Picture* output(const Picture* p) {
        if (!p || !square_) return p;
        if (p->width != scaled_from_.width || p->height != scaled_from_.height || p->argb != scaled_from_.argb) {
            scaled_from_ = *p;
            square_picture_.width = kSquareWidth, square_picture_.height = kSquareHeight;
            square_picture_.argb.resize(std::size_t(kSquareWidth) * kSquareHeight);
            scaler_.scale(*p, kSquareWidth, kSquareHeight, square_picture_.argb.data(), kSquareWidth);
        }
        return &square_picture_;
    }

    void begin(std::unique_ptr<Session> s) {
        session_ = std::move(s);
        shutdown_asked_ = session_->ended();
        told_full_ = false;
    }
    void tell(const std::string& text) {
        if (log_)
            log_(RETRO_LOG_WARN, "[ZUN KORBA] %s\n", text.c_str());
        else
            std::fprintf(stderr, "[ZUN KORBA] %s\n", text.c_str());
        retro_message m{text.c_str(), 240};
        g_cb.env(RETRO_ENVIRONMENT_SET_MESSAGE, &m);
    }

    retro_log_printf_t log_ = nullptr;
    const Tell tell_ = [this](const std::string& line) { tell(line); };
    // Once a session: its states can hold no more, saving has stopped.
    const Tell full_ = [this](const std::string&) {
        if (!std::exchange(told_full_, true)) tell("the session is longer than a state holds: saving has stopped");
    };
    RetroDevices devices_;
    std::unique_ptr<Session> session_;
    bool shutdown_asked_ = false, told_full_ = false;
    int shown_w_ = 0, shown_h_ = 0;
    bool square_ = false;
    Picture scaled_from_, square_picture_;
    SharpScaler scaler_;
};

Core* Core::current = nullptr;
// Exists from retro_init to retro_deinit. The entry points that need it test it and otherwise do
// nothing or report failure.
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
RETRO_API void retro_deinit(void) { zk::Core::current = nullptr, g_core.reset(); }
RETRO_API unsigned retro_api_version(void) { return RETRO_API_VERSION; }
RETRO_API void retro_get_system_info(retro_system_info* info) { *info = {"ZUN KORBA", ZK_VERSION, "", false, false}; }
RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    const bool square = g_core && g_core->square_pixels();
    *info = {{square ? zk::kSquareWidth : zk::kBaseWidth, square ? zk::kSquareHeight : zk::kBaseHeight,
              zk::kSquareWidth, zk::kSquareHeight, 4.0f / 3.0f},
             {zk::LibretroPlatform::kFramesPerSecond, zk::LibretroPlatform::kSampleRate}};
}
RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}  // port 0 reads every device
RETRO_API void retro_reset(void) { g_core ? g_core->start() : void(); }
RETRO_API void retro_run(void) { g_core ? g_core->run() : void(); }
RETRO_API size_t retro_serialize_size(void) { return zk::kStateBytes; }
RETRO_API bool retro_serialize(void* data, size_t size) { return g_core && g_core->save(data, size); }
RETRO_API bool retro_unserialize(const void* data, size_t size) { return g_core && g_core->load_state(data, size); }
RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
RETRO_API bool retro_load_game(const retro_game_info*) { return g_core && (g_core->load(), true); }
RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }
RETRO_API void retro_unload_game(void) { g_core ? g_core->unload() : void(); }
RETRO_API unsigned retro_get_region(void) { return RETRO_REGION_NTSC; }
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
