#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "screen/screen.h"

namespace zk {

HeadlessHost::HeadlessHost(Script script, std::string out_dir, std::ostream* log)
    : log_(log),
      files_(std::move(out_dir)),
      player_(std::move(script), files_) {}

void HeadlessHost::pump(InputSink& sink, PumpReason why) { (void)player_.pump(sink, why, t_, screen_); }

void HeadlessHost::finished(const Screen& screen) {
    finished_ = true;
    finished_at_ = t_;
    final_screen_hash_ = screen_hash(screen);
}

void HeadlessHost::speaker(const ToneSchedule& tone) {
    // Logged and hashed, not kept: a long script does not hold every tone it ever played.
    const std::string line = tone_log_line(tone);
    tones_.add(line);
    if (log_) *log_ << line;
}

void HeadlessHost::event(const HostEvent& e) {
    if (log_) *log_ << event_line(e) << '\n';
}

}  // namespace zk
