#include "app/recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "host/common/keys.h"
#include "host/common/recording_format.h"
#include "host/common/script.h"
#include "machine/machine.h"

namespace zk {

os::WriteFile SessionRecorder::open_file(const std::string& path, std::string& why, bool* created) {
    // Not emptied here: an existing file is replaced only once the session is being recorded (at
    // the first write), so a start that fails (no display) leaves it as it was.
    bool exists = false;
    os::WriteFile file = os::create_new(path, why, &exists);
    if (created) *created = file.is_open();
    if (!file.is_open() && exists) {
        why.clear();
        file = os::open_for_writing(path, why);
    }
    if (!file.is_open()) return file;
    // A regular file is the recording of one program at a time: a second one writing into it at
    // its own offsets would leave neither's session whole. The lock lasts while the file is open;
    // where the file system keeps no locks, the file is recorded into all the same.
    if (file.regular() && !file.lock_exclusively(why)) {
        why = "another program is recording into it";
        if (created) *created = false;  // the other program's file now, whoever made it
        return {};
    }
    return file;
}

SessionRecorder::Writer SessionRecorder::file_writer(std::shared_ptr<os::WriteFile> file) {
    const bool regular = file->regular();
    // What the file holds of the recording: whole lines only, as every write is of whole lines.
    auto kept = std::make_shared<std::uint64_t>(0);
    auto first = std::make_shared<bool>(true);
    return [file, regular, kept, first](const char* data, std::size_t size) -> std::string {
        if (*first && regular) {
            *first = false;
            // The old contents go now, with the recording's first lines.
            if (std::string why = file->cut_to(0); !why.empty()) return why;
        }
        std::size_t at = 0;
        const std::string why = file->write_all(data, size, &at);
        if (why.empty()) {
            *kept += size;
            return {};
        }
        // A full disk took part of a line: cut the file back to its last whole line, so that it
        // still replays (a device or a pipe keeps what it took).
        if (regular && at > 0) (void)file->cut_to(*kept);
        return why;
    };
}

SessionRecorder::SessionRecorder(Host& inner, os::WriteFile file, std::string name, Notice notice)
    : SessionRecorder(inner, nullptr, std::move(name), std::move(notice)) {
    file_ = std::make_shared<os::WriteFile>(std::move(file));
    write_ = file_writer(file_);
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
    if (file_) (void)file_->close();
}

TimeOfDay SessionRecorder::time_of_day() {
    const TimeOfDay tod = inner_.time_of_day();
    if (!started_) {
        started_ = true;
        line(time_line(tod));
    }
    return tod;
}

void SessionRecorder::game_time(double t) {
    put_takes();  // at the pump before, the last one before those takes
    // The runner's first line begins at the first pump.
    if (!have_time_) reached_ = ends_at_ = t;
    if (!have_time_ || t != t_) before_ = have_time_ ? t_ : -std::numeric_limits<double>::infinity();
    have_time_ = true;
    t_ = t;
    inner_.game_time(t);
}

void SessionRecorder::reach(double t) {
    const std::string runs = runs_to(reached_, ends_at_, before_, t);
    if (!runs.empty() && !failed_) buffer_ += runs, moves_open_ = false;
}

std::string SessionRecorder::runs_to(double& reached, double& ends_at, double before, double t) {
    // Nothing to add when the last run already ends at this pump (it may end a little before t).
    if (!(t > reached) || t == ends_at) return {};
    ends_at = t;
    // The runner ends a run when a pump's game time reaches its start plus its seconds, and starts
    // the next line there; so the sum, added up as it adds it, must land after the pump before
    // this one and not after this one: the length with the fewest digits that does. (The lines
    // before it were carried out at the pump where the last run ended: an earlier one, unless
    // that run ends after the one before this.)
    std::string out;
    while (t - reached > kWaitLimitSeconds / 2) {
        const double s = kWaitLimitSeconds / 2;
        reached += s;
        out += run_line(s) + '\n';
    }
    const double after = reached <= before ? before : -std::numeric_limits<double>::infinity();
    const double s = run_seconds(reached, after, t);
    reached += s;
    return out + run_line(s) + '\n';
}

std::string SessionRecorder::cut() const {
    if (failed_) return {};
    // Between pumps, the takes so far written: only motion given since the last take, which the
    // next take finds, is in the program and not in the lines. It is given at the pump to come.
    std::string out = buffer_;
    if (counter_ != 0) {
        double reached = reached_, ends_at = ends_at_;
        out += runs_to(reached, ends_at, before_, t_) + mouse_line(counter_) + '\n';
    }
    return out;
}

void SessionRecorder::put_input() {
    if (keys_.empty()) return;
    reach(t_);
    line("key" + keys_);
    keys_.clear();
}

void SessionRecorder::put_takes() {
    if (!sink_) return;
    const std::uint64_t taken = sink_->mouse_motion_taken();
    // The replay gives a `moves` value at the first pump after the take before it: the counter
    // then holds at the take what the session's did (saturation included), however the motion
    // came between. The first take since the last pump found counter_, any more found nothing.
    constexpr long long kMostAValue = 1000000000;  // as a `mouse` line; more reads the same
    constexpr int kZerosKept = 8;                  // takes that found nothing, kept as 0 in a line
    constexpr int kValuesALine = 40;
    for (; taken_ != taken; ++taken_) {
        const long long v = std::clamp(counter_, -kMostAValue, kMostAValue);
        counter_ = 0;
        if (v == 0) {
            if (zero_takes_ <= kZerosKept) ++zero_takes_;
            continue;
        }
        if (moves_open_ && zero_takes_ <= kZerosKept) {
            // Appended: the line is taken at a pump before, and gives one value a take. A full
            // line goes on in the next, taken at the same pump.
            if (moves_values_ + zero_takes_ >= kValuesALine) {
                buffer_ += "moves";
                moves_values_ = 0;
            } else {
                buffer_.pop_back();
            }
            for (; zero_takes_ > 0; --zero_takes_, ++moves_values_) buffer_ += " 0";
            buffer_ += ' ' + std::to_string(v) + '\n';
            ++moves_values_;
        } else {
            // The takes before it have had their values: it is given at the pump it comes to.
            reach(t_);
            line("moves " + std::to_string(v));
            moves_open_ = !failed_;
            moves_values_ = 1;
        }
        zero_takes_ = 0;
    }
}

void SessionRecorder::pump(InputSink& sink, PumpReason why) {
    if (sink_ != &sink) {
        sink_ = &sink;
        taken_ = sink.mouse_motion_taken();
        counter_ = 0;
    } else {
        put_takes();  // when no game time was told before this pump
    }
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
    // Once a second of game time, which keeps up with the clock while the program runs; reading
    // the clock at every pump would cost a call out of the page's wasm each time, thousands a
    // second. On a screen waiting for a key game time may stand still: the clock says there.
    if (buffer_.size() >= kFlushBytes || t_ - flushed_at_ >= kFlushSeconds ||
        (why == PumpReason::waiting_for_key &&
         std::chrono::steady_clock::now() - last_flush_ >= std::chrono::duration<double>(kFlushSeconds))) {
        reach(t_);  // a file cut short after this replays up to here
        flush();
    }
}

void SessionRecorder::host_failed() {
    put_takes();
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
    keys_ += ' ';
    keys_ += name;
    return true;
}

void SessionRecorder::mouse_motion(int dx) {
    sink_->mouse_motion(dx);
    constexpr long long kLimit = MouseDriver::kCountLimit;  // saturating as the driver does
    counter_ = std::clamp(counter_ + dx, -kLimit, kLimit);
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
    // The clock as the program counts it, in the fewest digits of the same tick: the replay counts
    // the same from it (a step back already dropped, nothing negative or beyond the bound), and
    // only a new tick changes what the program makes of it.
    const double ticks = clock_ticks_.read(v);
    if (!clock_read_ || ticks != clock_written_) {
        clock_read_ = true;
        clock_written_ = ticks;
        put_input();
        // With no reading since the pump where the runs written so far end, the new value may
        // take effect there: the program sees it at this reading all the same, and no `run` is
        // needed to reach it.
        if (!(last_read_at_ < ends_at_)) reach(t_);
        line(clock_line(clock_seconds(ticks, kTicksPerSecond)));
    }
    last_read_at_ = t_;
    return v;
}

void SessionRecorder::speaker(const ToneSchedule& tone) {
    if (count_tones_) tones_.add(tone_log_line(tone));
    inner_.speaker(tone);
}

void SessionRecorder::finished(const Screen& screen) {
    if (!ended_) {
        ended_ = true;
        put_takes();  // the last takes' motion shows on the last screen
        put_input();
        if (!quit_) {
            // The program ended by itself after the last request: the replay must not stop there.
            line("# the program ended by itself");
            line(run_line(kWaitLimitSeconds));
        }
        ExpectedEnd e;
        e.game_seconds = t_;
        e.tones = tones_.count();
        e.tone_hash = tones_.value();
        e.screen_hash = screen_hash(screen);
        line(expect_line(e));
        flush();
    }
    inner_.finished(screen);
}

void SessionRecorder::line(const std::string& text) {
    moves_open_ = false;
    if (failed_) return;
    buffer_ += text;
    buffer_ += '\n';
}

void SessionRecorder::flush() {
    moves_open_ = false;  // what is written stays as it is
    last_flush_ = std::chrono::steady_clock::now();
    flushed_at_ = t_;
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
