/*
 * Loads a libretro core, resolves its entry points by name and drives it frame by frame for tests.
 * libretro callbacks carry no user pointer, so the static callbacks find their object through one
 * shared static pointer, and one frontend may live at a time. A test sets the input and option
 * fields, calls load_game and then run; during run the core calls back, reading those fields and
 * leaving its picture, sound and messages in public members. A separate helper scripts a long
 * session by frame number, pressing keys and moving the mouse.
 */
#pragma once
// A small libretro frontend of our own: loads the core (dlopen, or LoadLibrary on Windows) and plays
// the frontend's part of the API (callbacks for the picture, the sound, the input and the
// environment).
#include <libretro.h>
#include <cstdarg>
#include <cstdio>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/common/os.h"

namespace zk::test {

class TestFrontend {
public:
    // A missing entry point throws before any core function has been called. The destructor does
    // not run for a half-built object, so retro_deinit is never called on a core that was not
    // initialised.
    explicit TestFrontend(const char* path = ZK_LIBRETRO_CORE) {
        library_ = std::make_unique<os::Library>(path);
        sym(init_, "retro_init");
        sym(deinit_, "retro_deinit");
        sym(api_version, "retro_api_version");
        sym(get_system_info, "retro_get_system_info");
        sym(get_av_info, "retro_get_system_av_info");
        sym(set_environment_, "retro_set_environment");
        sym(set_video_, "retro_set_video_refresh");
        sym(set_audio_, "retro_set_audio_sample");
        sym(set_audio_batch_, "retro_set_audio_sample_batch");
        sym(set_input_poll_, "retro_set_input_poll");
        sym(set_input_state_, "retro_set_input_state");
        sym(load_game_, "retro_load_game");
        sym(unload_game_, "retro_unload_game");
        sym(run_, "retro_run");
        sym(reset, "retro_reset");
        sym(serialize_size_, "retro_serialize_size");
        sym(serialize_, "retro_serialize");
        sym(unserialize_, "retro_unserialize");
        // Must come before the setters below: the environment callback dereferences this pointer,
        // and a core may call it from inside retro_set_environment.
        current() = this;
        set_environment_(&environment);
        set_video_(&video);
        set_audio_(&audio_sample);
        set_audio_batch_(&audio_batch);
        set_input_poll_(&input_poll);
        set_input_state_(&input_state);
        init_();
    }
    // The order is the reverse of setting up. The shared pointer is cleared last, because the core
    // may still log or call the environment while it unloads and deinitialises.
    ~TestFrontend() {
        if (loaded_) unload_game_();
        deinit_();
        current() = nullptr;
    }
    TestFrontend(const TestFrontend&) = delete;
    TestFrontend& operator=(const TestFrontend&) = delete;

    // Passes no content, so it suits a core that can start without a game. The result is kept so
    // that the destructor and deinit_and_init know whether there is something to unload.
    bool load_game() {
        loaded_ = load_game_(nullptr);
        return loaded_;
    }
    // Calls the core without looking at loaded_, so call it with a game loaded. Clearing the flag
    // keeps the destructor from unloading a second time.
    void unload_game() {
        unload_game_();
        loaded_ = false;
    }
    // Restarts the core inside the same loaded library, so its static data lives on and the
    // callbacks are not set again. No game is loaded afterwards: call load_game before the next
    // run.
    void deinit_and_init() {
        if (loaded_) unload_game();
        deinit_();
        init_();
    }

    // Runs frames; the input held (mouse_dx each frame, buttons) is read by the core at each.
    void run(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Both counters are per frame, so they start from zero before the core runs. A
            // repeated picture, sent as null, counts as one too; none or two in a frame throws,
            // after frames_run has counted that frame.
            video_calls_this_frame = 0;
            batches_this_frame = 0;
            run_();
            ++frames_run;
            if (video_calls_this_frame != 1) throw std::runtime_error("a frame without exactly one picture");
        }
    }

    // A key pressed and released through the keyboard callback, as a frontend tells it.
    void key(unsigned keycode, std::uint32_t character = 0, std::uint16_t mods = 0) {
        if (!keyboard) throw std::runtime_error("the core set no keyboard callback");
        keyboard(true, keycode, character, mods);
        keyboard(false, keycode, character, mods);
    }
    // libretro key codes for letters are the lower-case ASCII ones, so a capital goes out as the
    // small letter's key with the shift modifier and the capital as its character: 'B' becomes key
    // 98, character 66. The unsigned char keeps bytes above 127 from turning negative.
    void type(const std::string& text) {
        for (unsigned char c : text)
            key(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c, c, c >= 'A' && c <= 'Z' ? RETROKMOD_SHIFT : 0);
    }

    // Asks for the size anew at each call and throws if the core refuses. serialize_into instead
    // uses the string's present size and returns the core's answer, so a test can offer a buffer
    // of another size.
    std::string serialize() {
        std::string s(serialize_size_(), '\0');
        if (!serialize_(s.data(), s.size())) throw std::runtime_error("retro_serialize failed");
        return s;
    }
    bool unserialize(const std::string& s) { return unserialize_(s.data(), s.size()); }
    std::size_t serialize_size() { return serialize_size_(); }
    bool serialize_into(std::string& s) { return serialize_(s.data(), s.size()); }

    // --- what the core handed over
    std::vector<std::uint32_t> pixels;  // the last picture, 0x00RRGGBB
    unsigned width = 0, height = 0;
    std::vector<std::int16_t> audio;  // every sample, interleaved stereo
    std::vector<std::size_t> frames_per_batch;
    int video_calls_this_frame = 0, batches_this_frame = 0;
    long frames_run = 0;
    // Set when the core asks to shut down and not cleared here. run does not look at it, so a test
    // that should stop must check it.
    bool shutdown = false;
    bool keep_audio = true;
    unsigned pixel_format = RETRO_PIXEL_FORMAT_0RGB1555;
    // Filled by SET_GEOMETRY alone; what get_av_info reports does not land here, so it stays zero
    // until the core announces a change.
    retro_game_geometry geometry{};
    bool no_game = false;
    std::uint64_t quirks = 0;
    std::vector<std::string> messages;
    retro_keyboard_event_t keyboard = nullptr;
    // Points at the core's own array, not a copy, so it is good only as long as the core keeps
    // that array.
    const retro_input_descriptor* descriptors = nullptr;
    std::vector<std::pair<std::string, unsigned>> controllers;  // port 0's device types
    // The input the core reads.
    int mouse_dx = 0;  // each frame
    bool mouse_left = false, mouse_right = false;
    std::uint16_t pad = 0;       // joypad buttons, bit per RETRO_DEVICE_ID_JOYPAD_*
    std::int16_t stick_x = 0;    // the left stick, across
    std::int16_t pointer_x = 0;  // RETRO_DEVICE_POINTER's position, -0x7fff..0x7fff (a frontend without one says 0)
    // The core's options as the player set them (the key's value), and whether they changed since
    // the core last asked; the options the core offered.
    std::map<std::string, std::string> options;
    // Changing options does not set this: a test must set it too if the core is to be told.
    bool options_changed = false;
    std::map<std::string, std::string> offered;

    void (*api_version_dummy)() = nullptr;
    unsigned (*api_version)() = nullptr;
    void (*get_system_info)(retro_system_info*) = nullptr;
    void (*get_av_info)(retro_system_av_info*) = nullptr;
    void (*reset)() = nullptr;

private:
    template <typename F>
    void sym(F& f, const char* name) {
        f = reinterpret_cast<F>(library_->symbol(name));
        if (!f) throw std::runtime_error(std::string("missing ") + name);
    }
    static TestFrontend*& current() {
        // The core may speak before retro_init (retro_set_environment), to the frontend being made.
        static TestFrontend* f = nullptr;
        return f;
    }
    static bool environment(unsigned cmd, void* data) {
        TestFrontend& f = *current();
        switch (cmd) {
            case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME: f.no_game = *static_cast<bool*>(data); return true;
            case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: f.pixel_format = *static_cast<unsigned*>(data); return true;
            case RETRO_ENVIRONMENT_SET_GEOMETRY: f.geometry = *static_cast<retro_game_geometry*>(data); return true;
            case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
                f.descriptors = static_cast<const retro_input_descriptor*>(data);
                return true;
            case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
                f.keyboard = static_cast<retro_keyboard_callback*>(data)->callback;
                return true;
            case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO: {
                // A later call replaces the list. Just the first entry of the core's array, port
                // 0, is read.
                f.controllers.clear();
                const auto* port = static_cast<const retro_controller_info*>(data);
                for (unsigned i = 0; i < port->num_types; ++i)
                    f.controllers.emplace_back(port->types[i].desc, port->types[i].id);
                return true;
            }
            case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS: f.quirks = *static_cast<std::uint64_t*>(data); return true;
            case RETRO_ENVIRONMENT_SET_MESSAGE:
                f.messages.push_back(static_cast<retro_message*>(data)->msg);
                return true;
            case RETRO_ENVIRONMENT_SHUTDOWN: f.shutdown = true; return true;
            case RETRO_ENVIRONMENT_GET_LOG_INTERFACE: static_cast<retro_log_callback*>(data)->log = &log; return true;
            case RETRO_ENVIRONMENT_SET_VARIABLES:
                // The array ends at an entry with a null key. The value is kept whole, as the core
                // wrote it, description and choices together.
                for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v) f.offered[v->key] = v->value;
                return true;
            case RETRO_ENVIRONMENT_GET_VARIABLE: {
                auto* v = static_cast<retro_variable*>(data);
                auto it = f.options.find(v->key);
                // The core gets a pointer into the options map, which holds until the test changes
                // or erases that entry. An option the test has not set gives null and false, even
                // if the core offered it.
                v->value = it == f.options.end() ? nullptr : it->second.c_str();
                return it != f.options.end();
            }
            // Reading clears the flag, so one change is reported once: the first question gets
            // true, the next false.
            case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
                *static_cast<bool*>(data) = std::exchange(f.options_changed, false);
                return true;
            default: return false;
        }
    }
    // Lines longer than 511 characters are cut to fit the buffer.
    static void log(retro_log_level, const char* fmt, ...) {
        char buf[512];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        current()->log_lines.push_back(buf);
    }
    // Pixels are read as 32 bits whatever pixel_format says. The pitch is in bytes and may exceed
    // the width: with w 320 and pitch 1536, row 2 starts at byte 3072, not 2560, hence the step
    // through char*. The copy is packed without padding, and the mask drops the unused top byte. A
    // null picture leaves the last pixels and size standing.
    static void video(const void* data, unsigned w, unsigned h, std::size_t pitch) {
        TestFrontend& f = *current();
        ++f.video_calls_this_frame;
        if (!data) return;  // the same picture again
        f.width = w, f.height = h;
        f.pixels.resize(static_cast<std::size_t>(w) * h);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                f.pixels[y * w + x] = static_cast<const std::uint32_t*>(
                                          static_cast<const void*>(static_cast<const char*>(data) + y * pitch))[x] &
                                      0xFFFFFFu;
    }
    static void audio_sample(std::int16_t, std::int16_t) {
        throw std::runtime_error("single samples are not expected");
    }
    // A frame is a left and right pair, so 735 frames are 1470 values. Returning the full count
    // tells the core that everything was taken. With keep_audio off the samples are dropped, which
    // saves memory in long runs, but batch sizes are still recorded.
    static std::size_t audio_batch(const std::int16_t* data, std::size_t frames) {
        TestFrontend& f = *current();
        ++f.batches_this_frame;
        f.frames_per_batch.push_back(frames);
        if (f.keep_audio) f.audio.insert(f.audio.end(), data, data + frames * 2);
        return frames;
    }
    // Nothing to fetch: input_state reads the fields the test has set.
    static void input_poll() {}
    static std::int16_t input_state(unsigned port, unsigned device, unsigned, unsigned id) {
        TestFrontend& f = *current();
        if (port != 0) return 0;
        if (device == RETRO_DEVICE_MOUSE) {
            // The movement is not used up by reading: it is the same at each question and in each
            // frame until the test changes it.
            if (id == RETRO_DEVICE_ID_MOUSE_X) return static_cast<std::int16_t>(f.mouse_dx);
            if (id == RETRO_DEVICE_ID_MOUSE_LEFT) return f.mouse_left;
            if (id == RETRO_DEVICE_ID_MOUSE_RIGHT) return f.mouse_right;
            return 0;
        }
        // With pad 0x0081, ids 0 and 7 answer 1 and the others 0. Ids from 16 up answer 0 and
        // never reach the shift.
        if (device == RETRO_DEVICE_JOYPAD) return static_cast<std::int16_t>(id < 16 ? (f.pad >> id) & 1 : 0);
        if (device == RETRO_DEVICE_ANALOG && id == RETRO_DEVICE_ID_ANALOG_X) return f.stick_x;
        if (device == RETRO_DEVICE_POINTER && id == RETRO_DEVICE_ID_POINTER_X) return f.pointer_x;
        return 0;
    }

public:
    std::vector<std::string> log_lines;

private:
    // Released after the destructor's body has run, so the function pointers below still stand
    // while the core deinitialises.
    std::unique_ptr<os::Library> library_;
    bool loaded_ = false;
    void (*init_)() = nullptr;
    void (*deinit_)() = nullptr;
    void (*set_environment_)(retro_environment_t) = nullptr;
    void (*set_video_)(retro_video_refresh_t) = nullptr;
    void (*set_audio_)(retro_audio_sample_t) = nullptr;
    void (*set_audio_batch_)(retro_audio_sample_batch_t) = nullptr;
    void (*set_input_poll_)(retro_input_poll_t) = nullptr;
    void (*set_input_state_)(retro_input_state_t) = nullptr;
    bool (*load_game_)(const retro_game_info*) = nullptr;
    void (*unload_game_)() = nullptr;
    void (*run_)() = nullptr;
    std::size_t (*serialize_size_)() = nullptr;
    bool (*serialize_)(void*, std::size_t) = nullptr;
    bool (*unserialize_)(const void*, std::size_t) = nullptr;
};

// The busiest play a session sees, round after round, as a player at the keyboard and the mouse
// gives it: the screens into a game, the game played to its end with the mouse always moving and
// the button going down and up, and "y" to play again. A round lasts about 92 seconds.
inline void busy_player(TestFrontend& f, long frame) {
    constexpr long kPlay = 3960;  // 66 s: the game's minute and its ending
    constexpr long kRound = 240 + 120 + 120 + 6 + 60 + 2 + 60 + 2 + 180 + 120 + kPlay + 360 + 120 + 120;
    // The terms add up to 5470, so frame 5470 is round 1, k 0. The steps below count the same
    // sums, and a changed length must be changed in both.
    const long round = frame / kRound, k = frame % kRound;
    f.mouse_dx = 0;
    f.mouse_left = false;
    if (k == 240 || k == 360) f.key(RETROK_SPACE, ' ');  // the title, the introduction
    if (k >= 480 && k < 485) f.type(std::string(1, "Bench"[k - 480]));
    if (k == 485) f.key(RETROK_RETURN);
    if (k == 546) f.type("y");  // sound
    if (k == 547) f.key(RETROK_RETURN);
    // Takes the games in turn: round 0 types 1, round 1 types 2, round 2 types 3, then 1 again.
    if (k == 608) f.type(std::string(1, "123"[round % 3]));
    if (k == 609) f.key(RETROK_RETURN);
    if (k == 790 || k == 910) f.key(RETROK_SPACE, ' ');  // the demo, the points
    if (k > 910 && k < 910 + kPlay) {
        const long p = k - 910;
        // Steps through the values -6 to 6 in a scattered order, 5, 3, 1 for p 1, 2, 3. Every 13
        // frames each value comes once and they sum to zero, so the mouse does not drift to one
        // side.
        f.mouse_dx = static_cast<int>((p * 37) % 13) - 6;
        // Down for 20 frames of every 45, so the button is pressed afresh each time round.
        f.mouse_left = p % 45 < 20;
    }
    if (k == 910 + kPlay + 360 || k == 910 + kPlay + 480) f.key(RETROK_SPACE, ' ');  // the end, the points
    // This is k 5469, the last frame of the round, so the next frame begins the next round.
    if (k == 910 + kPlay + 599) f.type("y");                                         // again
}

}  // namespace zk::test
