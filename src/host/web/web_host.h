#pragma once
#include <cstdint>
#include <string>

#include "host/common/frontend.h"
#include "host/common/screen_words.h"
#include "host/web/web_platform.h"

namespace zk {

// The game in a browser page: the kit's Frontend over the page's platform, and what only a page
// shows besides the picture: the state that its scripts, tests and measurements read, line
// entry for the soft keyboard, errors in the hint line.
class WebHost final : public Frontend {
public:
    // The kit's one-line notices (sound, volume) go to the page's live region and the console,
    // unless `options` sends them elsewhere.
    WebHost(WebPlatform& platform, FrontendOptions options);

    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override;
    void playing(bool on) override;
    void event(const HostEvent& e) override;
    // The kit's frontend keeps the game time too: a recording played in the page runs by it.
    void game_time(double t) override {
        game_time_ = t;
        Frontend::game_time(t);
    }
    // Ends the program's run at its next pump, as a closed window would: a recording chosen on
    // the page is played in its place.
    void end_run() { end_run_ = true; }

private:
    // Counts what reaches the game (for tests), passing it on.
    class CountingSink final : public InputSink {
    public:
        CountingSink(InputSink& to, WebHost& host) : to_(to), host_(host) {}
        bool key(const std::string& code) override;
        bool keys_waiting() const override { return to_.keys_waiting(); }
        void mouse_motion(int dx) override;
        void mouse_button(int button, bool down) override;
        bool mouse_button_seen(int button) const override { return to_.mouse_button_seen(button); }
        std::uint64_t mouse_motion_taken() const override { return to_.mouse_motion_taken(); }

    private:
        InputSink& to_;
        WebHost& host_;
    };

    static void publish(void* self) { static_cast<WebHost*>(self)->publish_state(); }
    void publish_state();

    WebPlatform& platform_;
    const Screen* screen_ = nullptr;  // as last presented
    ScreenWords words_;
    std::string said_;  // what the page was last told the screen asks
    bool playing_ = false;
    bool waiting_for_key_ = false;
    bool line_entry_ = false;
    std::uint64_t presses_ = 0;
    long long motion_ = 0;
    std::uint64_t screen_version_ = 0;
    int screen_mode_ = -1;
    double game_time_ = 0;
    bool end_run_ = false;
};

}  // namespace zk
