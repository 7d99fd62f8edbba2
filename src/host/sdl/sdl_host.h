#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/host.h"
#include "host/common/picture.h"

namespace zk {

class AudioOut;

// No window can be opened: the message names the cause in one line.
class DisplayUnavailable : public HostError {
public:
    explicit DisplayUnavailable(const std::string& why) : HostError(why, 1) {}
};

struct SdlHostOptions {
    int width = 960, height = 720;    // the window at start
    std::ostream* notices = nullptr;  // one-line notices (no sound); standard error when null
};

// The real window, keyboard, mouse and speaker.
class SdlHost final : public Host {
public:
    static constexpr const char* kTitle = "ZUN KORBA";

    explicit SdlHost(const SdlHostOptions& options = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    double monotonic_seconds() override;
    TimeOfDay time_of_day() override;
    void sleep_until(double t) override;
    bool real_time() const override { return true; }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override;
    void speaker(const ToneSchedule& tone) override;
    void playing(bool on) override;

    // --- state, for tests and measurements
    bool pointer_captured() const { return captured_; }
    bool fullscreen() const;
    bool sound_active() const;
    const AudioOut* audio() const { return audio_.get(); }
    std::uint64_t pictures_drawn() const { return pictures_; }
    double first_picture_at() const { return first_picture_at_; }  // monotonic seconds, -1 before
    double largest_present_gap() const { return largest_gap_; }
    // Called after each picture reaches the window, with the time it did.
    void set_picture_observer(std::function<void(const Screen&, double)> f) { observer_ = std::move(f); }
    SDL_Window* window() const { return window_; }

private:
    struct Input {
        enum Kind { key, motion, button } kind;
        std::string code;
        int value = 0;  // motion: dx; button: number
        bool down = false;
    };

    void handle(const SDL_Event& e);
    void poll_events();
    void capture_pointer();
    void release_pointer();
    void push_button(int button, bool down);
    bool mouse_reaches_game() const { return !playing_ || captured_; }
    Phases phases_at(double t) const;
    void choose_scaling();
    SDL_Texture* texture(SDL_Texture*& tex, int& w, int& h, int want_w, int want_h, int access, SDL_ScaleMode mode);
    void draw_picture();

    std::chrono::steady_clock::time_point origin_;
    std::ostream* notices_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool gpu_scaling_ = false;
    Uint32 texture_format_ = SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* source_ = nullptr;  // GPU: the picture at its own size
    SDL_Texture* scaled_ = nullptr;  // GPU: the picture blown up by whole numbers, for sharp smoothing
    SDL_Texture* sized_ = nullptr;   // otherwise: the picture scaled here to the window's size
    int source_w_ = 0, source_h_ = 0, scaled_w_ = 0, scaled_h_ = 0, sized_w_ = 0, sized_h_ = 0;
    SharpScaler scaler_;
    std::unique_ptr<AudioOut> audio_;

    std::deque<Input> input_;
    bool quit_ = false;
    bool playing_ = false;
    bool captured_ = false;
    int delivered_buttons_ = 0;  // buttons the game was told are down
    int swallowed_buttons_ = 0;  // clicks that recaptured the pointer: their release is kept too

    Picture picture_;
    PictureKey key_;
    bool has_blinking_ = false;
    bool dirty_ = true;
    std::uint64_t pictures_ = 0;
    double first_picture_at_ = -1;
    double last_present_ = -1;
    double largest_gap_ = 0;
    std::function<void(const Screen&, double)> observer_;
};

}  // namespace zk
