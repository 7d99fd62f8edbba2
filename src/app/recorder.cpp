#include "app/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/common/keys.h"
#include "host/headless/script.h"
#include "machine/machine.h"

namespace zk {
namespace {

// Enough digits that the runner reads back the very same double.
std::string exact(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

}  // namespace

int SessionRecorder::open_file(const std::string& path, std::string& why) {
    // O_NONBLOCK: a FIFO with no reader is refused at once instead of holding the start.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

SessionRecorder::SessionRecorder(Host& inner, int fd, std::string name, Notice notice)
    : SessionRecorder(inner, Writer(), std::move(name), std::move(notice)) {
    fd_ = fd;
    write_ = [fd](const char* data, std::size_t size) -> std::string {
        std::size_t at = 0;
        while (at < size) {
            const ssize_t n = ::write(fd, data + at, size - at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::strerror(errno);
            if (n == 0) return "nothing written";
            at += static_cast<std::size_t>(n);
        }
        return {};
    };
}

SessionRecorder::SessionRecorder(Host& inner, Writer write, std::string name, Notice notice)
    : inner_(inner),
      write_(std::move(write)),
      name_(std::move(name)),
      notice_(std::move(notice)),
      last_flush_(std::chrono::steady_clock::now()) {
    line("# ZUN KORBA session, recorded by zun-korba " ZK_VERSION
         ": replay it with zun-korba-headless --check FILE OUTDIR");
}

SessionRecorder::~SessionRecorder() {
    flush();
    if (fd_ >= 0) ::close(fd_);
}

TimeOfDay SessionRecorder::time_of_day() {
    const TimeOfDay tod = inner_.time_of_day();
    if (!started_) {
        started_ = true;
        char buf[32];
        std::snprintf(buf, sizeof buf, "time %02d:%02d:%02d.%02d", tod.hours, tod.minutes, tod.seconds, tod.hundredths);
        line(buf);
    }
    return tod;
}

void SessionRecorder::game_time(double t) {
    // The runner's first line begins at the first pump.
    if (!have_time_) reached_ = t;
    have_time_ = true;
    t_ = t;
    inner_.game_time(t);
}

void SessionRecorder::reach(double t) {
    if (!(t > reached_)) return;
    // The runner ends a run when a pump's game time reaches its start plus its seconds, and starts
    // the next line there; so the sum, added up as it adds it, must land on t itself (or a hair
    // before it, after the pump before).
    while (t - reached_ > kWaitLimitSeconds / 2) {
        const double s = kWaitLimitSeconds / 2;
        reached_ += s;
        line("run " + exact(s));
    }
    double s = t - reached_;
    while (s > 0 && reached_ + s > t) s = std::nextafter(s, 0.0);
    reached_ += s;
    line("run " + exact(s));
}

void SessionRecorder::put_input() {
    if (keys_.empty() && motion_ == 0) return;
    reach(t_);
    // The driver saturates its counter: motions of one sign add up the same in any number of
    // steps, so a line holds one sign only, cut to what a `mouse` line takes.
    constexpr long long kMostALine = 1000000000;
    while (motion_ != 0) {
        const long long step = std::clamp(motion_, -kMostALine, kMostALine);
        line("mouse " + std::to_string(step));
        motion_ -= step;
    }
    if (!keys_.empty()) line("key" + keys_);
    motion_ = 0;
    keys_.clear();
}

void SessionRecorder::pump(InputSink& sink, PumpReason why) {
    sink_ = &sink;
    try {
        inner_.pump(*this, why);
    } catch (const QuitRequested&) {
        put_input();
        reach(t_);
        line("quit");
        quit_ = true;
        flush();
        throw;
    } catch (...) {
        // The host failed: the replay ends at this pump too, at the end of the script.
        host_failed();
        throw;
    }
    put_input();
    if (buffer_.size() >= kFlushBytes ||
        std::chrono::steady_clock::now() - last_flush_ >= std::chrono::duration<double>(kFlushSeconds)) {
        reach(t_);  // a file cut short after this replays up to here
        flush();
    }
}

void SessionRecorder::host_failed() {
    put_input();
    reach(t_);
    quit_ = true;
    flush();
}

void SessionRecorder::sleep_until(double t) {
    try {
        inner_.sleep_until(t);
    } catch (...) {
        host_failed();
        throw;
    }
}

void SessionRecorder::present(const Screen& screen) {
    try {
        inner_.present(screen);
    } catch (...) {
        host_failed();
        throw;
    }
}

bool SessionRecorder::key(const std::string& code) {
    if (!sink_->key(code)) return false;  // lost, as on a PC: the replay loses it too
    const std::string name = key_name_for_code(code);
    if (name.empty()) return true;  // nothing a host sends; the program sees nothing of it either
    if (motion_ != 0) put_input();  // in the order taken
    keys_ += ' ';
    keys_ += name;
    return true;
}

void SessionRecorder::mouse_motion(int dx) {
    sink_->mouse_motion(dx);
    if (!keys_.empty() || (motion_ > 0 && dx < 0) || (motion_ < 0 && dx > 0)) put_input();
    motion_ += dx;
}

void SessionRecorder::mouse_button(int button, bool down) {
    sink_->mouse_button(button, down);
    static const char* const kNames[] = {"left", "right", "middle"};
    if (button < 0 || button > 2) return;
    put_input();
    reach(t_);
    line(std::string(down ? "press " : "release ") + kNames[button]);
}

double SessionRecorder::play_clock(double game_seconds) {
    const double v = inner_.play_clock(game_seconds);
    // Only a new tick changes what the program makes of it.
    const double ticks = std::floor(v * kTicksPerSecond);
    if (!clock_read_ || ticks != clock_ticks_) {
        clock_read_ = true;
        clock_ticks_ = ticks;
        put_input();
        reach(t_);
        line("clock " + exact(v));
    }
    return v;
}

void SessionRecorder::speaker(const ToneSchedule& tone) {
    tones_.add(tone_log_line(tone));
    inner_.speaker(tone);
}

void SessionRecorder::finished(const Screen& screen) {
    if (!ended_) {
        ended_ = true;
        put_input();
        if (!quit_) {
            // The program ended by itself after the last request: the replay must not stop there.
            line("# the program ended by itself");
            line("run " + exact(kWaitLimitSeconds));
        }
        line("expect end " + exact(t_) + " tones " + std::to_string(tones_.count()) + " " + hex64(tones_.value()) +
             " screen " + hex64(screen_hash(screen)));
        flush();
    }
    inner_.finished(screen);
}

void SessionRecorder::line(const std::string& text) {
    if (failed_) return;
    buffer_ += text;
    buffer_ += '\n';
}

void SessionRecorder::flush() {
    last_flush_ = std::chrono::steady_clock::now();
    if (failed_ || buffer_.empty() || !write_) return;
    const std::string why = write_(buffer_.data(), buffer_.size());
    if (why.empty()) {
        written_ += buffer_.size();
    } else {
        failed_ = true;
        if (notice_) notice_("cannot write the recording " + name_ + ": " + why + "; recording stopped");
    }
    buffer_.clear();
}

}  // namespace zk
