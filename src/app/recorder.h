#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "boundary/host.h"
#include "host/common/os.h"
#include "host/common/session_hash.h"
#include "input/play_clock.h"
#include "machine/machine.h"

namespace zk {

// Records a session on another host as a script of the headless runner: the time of day at
// start, then every key and button as the program took it and every play clock value it read,
// each at the game time of the request that took it (`run` lines between them), the motion each
// take of the mouse's counter found (`moves` lines, which need no `run` of their own), and at the
// end an `expect` line with the game time, the tones' count and hash and the last screen's hash,
// which `zun-korba-headless --check` compares the replay with. Only input passes through it: the
// host it wraps sees the same calls as without it.
//
// Lines are written whole through a buffer, at least once a second of game time (with a `run` up
// to the request then; on a screen waiting for a key, once a second of the clock), when the buffer is large, on quitting and when the program ends; so a file cut short by
// a crash replays up to the last request written, and every line in it parses. A write that fails
// stops the recording with one notice; failed() tells it.
class SessionRecorder final : public Host, private InputSink {
public:
    using Notice = std::function<void(const std::string&)>;
    // Writes the bytes out: nothing, or why they could not be written.
    using Writer = std::function<std::string(const char* data, std::size_t size)>;
    static constexpr double kFlushSeconds = 1.0;
    static constexpr std::size_t kFlushBytes = 64 * 1024;

    // Opens (creates) the file to record into: a closed file and the reason in `why` when it cannot
    // be written. An existing file is not emptied until the recording's first lines are written to
    // it; a write that fails cuts a regular file back to its last whole line.
    // A regular file is locked while it is recorded into: a second program is refused ("another
    // program is recording into it"). `created` (when given) tells whether the file is a new one.
    static os::WriteFile open_file(const std::string& path, std::string& why, bool* created = nullptr);

    // Writes into `file` (open for writing) and closes it; `name` is the file's name in the notice.
    SessionRecorder(Host& inner, os::WriteFile file, std::string name, Notice notice);
    // Writes through `write` instead (the web page keeps the recording in the page).
    SessionRecorder(Host& inner, Writer write, std::string name, Notice notice);
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    bool failed() const { return failed_; }
    std::uint64_t bytes_written() const { return written_; }
    // The tones' count and hash for the `expect` line. A replay that carries them (a libretro
    // core's state) goes on from there, and counts none meanwhile.
    const ToneLogHash& tone_log() const { return tones_; }
    void count_tones(bool on) { count_tones_ = on; }
    void go_on_from(const ToneLogHash& tones) { tones_ = tones; }
    // What a replay that is to go on live from here needs after the lines written: those not
    // written yet, and the motion the program holds that no take has found, at the pump to come
    // (a libretro core's state, while the program waits between pumps).
    std::string cut() const;

    // Host
    double monotonic_seconds() override { return inner_.monotonic_seconds(); }
    TimeOfDay time_of_day() override;
    void sleep_until(double t) override;
    bool real_time() const override { return inner_.real_time(); }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override;
    void speaker(const ToneSchedule& tone) override;
    void playing(bool on) override { inner_.playing(on); }
    void event(const HostEvent& e) override { inner_.event(e); }
    void game_time(double t) override;
    double play_clock(double game_seconds) override;
    void finished(const Screen& screen) override;

private:
    // InputSink: what the wrapped host delivers, passed on to the program's sink and noted when
    // taken.
    bool key(const std::string& code) override;
    bool keys_waiting() const override { return sink_->keys_waiting(); }
    void mouse_motion(int dx) override;
    void mouse_button(int button, bool down) override;
    bool mouse_button_seen(int button) const override { return sink_->mouse_button_seen(button); }
    std::uint64_t mouse_motion_taken() const override { return sink_->mouse_motion_taken(); }

    // `run` lines so that the lines after them take effect at the pump at game time t.
    void reach(double t);
    // The `run` lines from `reached` (where the runs so far end, at the pump at `ends_at`) to the
    // pump at game time t, the pump before it at `before`.
    static std::string runs_to(double& reached, double& ends_at, double before, double t);
    // The keys noted at this pump, as a line.
    void put_input();
    // The takes of the motion counter since the last pump (which was at game time t_), each with
    // the motion it found.
    void put_takes();
    void line(const std::string& text);
    void flush();
    // The wrapped host failed (or quit) between pumps: the replay ends at the last one.
    void host_failed();
    static Writer file_writer(std::shared_ptr<os::WriteFile> file);

    Host& inner_;
    std::shared_ptr<os::WriteFile> file_;
    Writer write_;
    std::string name_;
    Notice notice_;
    InputSink* sink_ = nullptr;
    std::string buffer_;
    bool failed_ = false;
    std::uint64_t written_ = 0;
    std::chrono::steady_clock::time_point last_flush_;
    double flushed_at_ = 0;  // the game time of the last flush

    bool started_ = false;     // the `time` line is written
    bool have_time_ = false;   // a game time has been told
    double t_ = 0;             // the game time of the last pump
    double before_ = 0;        // the game time of the pump before it (an earlier one), or -inf
    double reached_ = 0;       // where the runs written so far end, as the runner adds them up
    double ends_at_ = 0;       // the game time of the pump at which they end
    std::string keys_;         // key names taken at this pump, not yet written
    long long counter_ = 0;    // the driver's motion counter as the program's sink counts it
    std::uint64_t taken_ = 0;  // the takes of it written
    bool moves_open_ = false;  // the last line in the buffer is a `moves` line, which takes more
    int moves_values_ = 0;     // its values
    int zero_takes_ = 0;       // takes that found nothing since its last value
    bool clock_read_ = false;  // a play clock value has been written
    double last_read_at_ = -std::numeric_limits<double>::infinity();  // the pump of the last reading
    double clock_written_ = 0;                                        // its whole ticks
    PlayClockTicks clock_ticks_{kTicksPerSecond};                     // the clock as the program counts it
    bool quit_ = false;   // the session ended by QuitRequested or a host failure
    bool ended_ = false;  // the `expect` line is written
    ToneLogHash tones_;
    bool count_tones_ = true;
};

}  // namespace zk
