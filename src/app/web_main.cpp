// The program in a browser page (emscripten): the same start-up as every host, on the web host.
// Messages go to the page's line and the browser's console; the kit's notices to the page's live
// region.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/recorder.h"
#include "app/startup.h"
#include "boundary/forwarding_host.h"
#include "host/common/picture.h"
#include "host/common/script.h"
#include "host/common/script_player.h"
#include "host/common/session_hash.h"
#include "host/headless/run_log.h"
#include "host/web/web_host.h"

extern "C" {
void zk_web_error(const char* line);
void zk_web_ended(int status);
void zk_web_record(const char* data, int size);
void zk_web_replay_started();
void zk_web_replay_line(const char* line);
void zk_web_replay_file(const char* name, const std::uint8_t* data, int size);
void zk_web_replay_snap(const char* name, const std::uint32_t* argb, int width, int height);
void zk_web_replay_refused(const char* why);
}

namespace {

zk::WebHost* g_host = nullptr;
#ifndef ZK_WEB_NO_REPLAY
std::optional<zk::Script> g_replay;  // a recording chosen on the page, waiting for the run to end
#endif

void error_line(const std::string& line) { zk_web_error(line.c_str()); }

#ifndef ZK_WEB_NO_REPLAY
// A replay's snap and dump lines, handed to the page, which offers them as downloads: a dump's
// bytes as the runner writes them, a snapshot's pixels (the page makes the PNG).
class PageFiles final : public zk::ScriptPlayer::Files {
public:
    void snap(const zk::ScriptCommand& c, const zk::Screen* screen) override {
        if (!screen) throw zk::ScriptError(c.line, "snap: nothing has been shown yet");
        // The stored screen, as the runner's snapshots hold it: blinking characters shown, no cursor.
        zk::Picture picture;
        zk::render_picture(*screen, zk::Phases{true, false}, picture);
        zk_web_replay_snap(c.file.c_str(), picture.argb.data(), picture.width, picture.height);
    }
    void dump(const zk::ScriptCommand& c, const zk::Screen* screen) override {
        if (!screen) throw zk::ScriptError(c.line, "dump: nothing has been shown yet");
        const std::vector<std::uint8_t> bytes = zk::screen_dump(*screen);
        zk_web_replay_file(c.file.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    }
};

#endif

}  // namespace

#ifndef ZK_WEB_NO_REPLAY
namespace zk {
// The page playing a recording, watched as the runner watches its platform: a line per tone and
// event to the page's replay log, and the run's end kept for the check. (Named, so that the
// list of functions ASYNCIFY instruments can name its pump and its wait.)
class PageReplayLog final : public zk::ForwardingHost {
public:
    explicit PageReplayLog(zk::Host& inner) : ForwardingHost(inner) {}
    void speaker(const zk::ToneSchedule& tone) override {
        std::string line = zk::tone_log_line(tone);
        tones_.add(line);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        zk_web_replay_line(line.c_str());
        ForwardingHost::speaker(tone);
    }
    void event(const zk::HostEvent& e) override {
        zk_web_replay_line(zk::event_line(e).c_str());
        ForwardingHost::event(e);
    }
    void game_time(double t) override {
        t_ = t;
        ForwardingHost::game_time(t);
    }
    void finished(const zk::Screen& screen) override {
        finished_at_ = t_;
        screen_hash_ = zk::screen_hash(screen);
        ForwardingHost::finished(screen);
    }

    // The window's replay ends its log the same way: "check same" or the first difference (and
    // status 1), then "end STATUS".
    int end(const std::optional<zk::ExpectedEnd>& expect, int status) const {
        if (expect && status != zk::exit_code(zk::ExitStatus::bad_use)) {
            const std::string diff = zk::first_difference(*expect, finished_at_, tones_, screen_hash_);
            if (diff.empty()) {
                zk_web_replay_line("check same");
            } else {
                zk_web_replay_line(("check differs: " + diff).c_str());
                error_line("zun-korba: line " + std::to_string(expect->line) + ": " + diff);
                status = zk::exit_code(zk::ExitStatus::game_error);
            }
        }
        zk_web_replay_line(("end " + std::to_string(status)).c_str());
        return status;
    }

private:
    zk::ToneLogHash tones_;
    double t_ = 0, finished_at_ = 0;
    std::uint64_t screen_hash_ = 0;
};
}  // namespace zk

namespace {

// A recording played through the kit's script player on the page's frontend, at real speed: its
// keys, motion and buttons are the game's, the devices give only the host's keys and quitting.
int replay(zk::WebHost& host, zk::Script script) {
    // Kept after the run: the frontend holds on to the player it was last given.
    static PageFiles files;
    static std::optional<zk::ScriptPlayer> player;
    const std::optional<zk::ExpectedEnd> expect = script.expect;
    player.emplace(std::move(script), files);
    host.play_script(*player);
    zk_web_replay_started();
    zk::PageReplayLog logged(host);
    return logged.end(expect, zk::run_program(logged, error_line));
}

}  // namespace

// A recording the page was given (its file control, a drop, the test's hook): read now, and
// played once the program's run ends, which it is asked to do at once. A recording that cannot
// be read is refused with its reason, and the game goes on.
extern "C" EMSCRIPTEN_KEEPALIVE int zk_web_replay(const char* text, int size) {
    if (size < 0) return 1;  // the page asks whether it can offer replays
    if (!g_host) return 0;
    try {
        g_replay = zk::parse_script(std::string_view(text, static_cast<std::size_t>(size)));
    } catch (const std::exception& e) {
        zk_web_replay_refused(e.what());
        return 0;
    }
    g_host->end_run();
    return 1;
}
#else
// The one-file page leaves replaying out (the page served with its own files has it): it says so
// when asked, and the page shows no control for it.
extern "C" EMSCRIPTEN_KEEPALIVE int zk_web_replay(const char*, int) { return 0; }
#endif

int main() {
    // Both outlive main: the page's callbacks may still arrive.
    static zk::WebPlatform platform;
    static zk::WebHost host(platform, zk::FrontendOptions{});
    // The session is recorded into the page, which offers it as a download when the program ends.
    static zk::SessionRecorder recorder(
        host,
        [](const char* data, std::size_t size) {
            zk_web_record(data, static_cast<int>(size));
            return std::string();
        },
        "in the page", error_line);
    g_host = &host;
    int status = zk::run_program(recorder, error_line);
#ifndef ZK_WEB_NO_REPLAY
    while (g_replay) {
        zk::Script script = std::move(*g_replay);
        g_replay.reset();
        status = replay(host, std::move(script));
    }
#endif
    g_host = nullptr;
    zk_web_ended(status);
    return status;
}
