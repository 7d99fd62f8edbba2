// The browser host: the kit's Frontend over the page, and the page's own state beside the picture.
#include "host/web/web_host.h"

#include <utility>

#include "screen/screen.h"

// The page side (page.js).
extern "C" {
void zk_web_state(int mode, double version, double pictures, int waiting, int playing, int locked, int audio, int line,
                  double presses, double motion, int muted, int paused);
void zk_web_say(const char* words);
void zk_web_event(const char* line);
void zk_web_error(const char* line);
void zk_web_game_time(double t, double audio_latency, double audio_lead);
void zk_web_notice(const char* line);
}

namespace zk {

namespace {
FrontendOptions with_notices(FrontendOptions options) {
    if (!options.notices) options.notices = [](const std::string& line) { zk_web_notice(line.c_str()); };
    return options;
}
}  // namespace

WebHost::WebHost(WebPlatform& platform, FrontendOptions options)
    : Frontend(platform, with_notices(std::move(options))),
      platform_(platform) {
    platform_.set_before_yield(&WebHost::publish, this);
}

bool WebHost::CountingSink::key(const std::string& code) {
    host_.waiting_for_key_ = false;
    return to_.key(code);
}

void WebHost::CountingSink::mouse_motion(int dx) {
    host_.motion_ += dx;
    to_.mouse_motion(dx);
}

void WebHost::CountingSink::mouse_button(int button, bool down) {
    if (down) ++host_.presses_;
    to_.mouse_button(button, down);
}

void WebHost::pump(InputSink& sink, PumpReason why) {
    // The program waits for a key from its first pump that says so until a key reaches it: the
    // pumps at the requests in between (its poll_key) do not end the wait.
    if (why == PumpReason::waiting_for_key) waiting_for_key_ = true;
    if (end_run_) {
        end_run_ = false;
        throw QuitRequested();
    }
    platform_.breathe();
    CountingSink counting(sink, *this);
    Frontend::pump(counting, why);
}

void WebHost::present(const Screen& s) {
    // Line entry shows its cursor: on a touch screen the soft keyboard comes up.
    line_entry_ = s.show_cursor;
    platform_.set_line_entry(line_entry_);
    Frontend::present(s);
    screen_ = &s;
    screen_version_ = s.version();
    screen_mode_ = s.screen_mode();
}

void WebHost::playing(bool on) {
    if (playing_ && !on && screen_) words_.game_over(*screen_);
    playing_ = on;
    Frontend::playing(on);
    publish_state();
}

void WebHost::event(const HostEvent& e) {
    zk_web_event(event_line(e).c_str());
    if (const auto* error = std::get_if<GameError>(&e)) zk_web_error(error->message.c_str());
}

// What the page shows of the host's state is published once per hand-over: the page's scripts run
// only then.
void WebHost::publish_state() {
    // The sound's latency, and the furthest its pulls have run ahead (what comes later than the
    // latency would cut a tone's start).
    zk_web_game_time(game_time_, sound_active() ? audio_latency() : 0, sound_active() ? largest_lead() : 0);
    zk_web_state(screen_mode_, static_cast<double>(screen_version_), static_cast<double>(pictures_drawn()),
                 waiting_for_key_, playing_, platform_.locked(), sound_active() ? platform_.audio_state() : 0,
                 line_entry_, static_cast<double>(presses_), static_cast<double>(motion_), volume().muted(), paused());
    // What the screen asks, in words, told when it changes.
    if (!screen_) return;
    const std::string& words = words_.say(*screen_, {playing_, waiting_for_key_, paused()});
    if (words == said_) return;
    said_ = words;
    zk_web_say(said_.c_str());
}

}  // namespace zk
