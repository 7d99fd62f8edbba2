#include "host/headless/headless_platform.h"

#include <ostream>

namespace zk {

Saved HeadlessPlatform::save_file(const std::string&, const std::vector<std::uint8_t>&) {
    // The runner's files are its script's `snap` and `dump` lines, written inside its folder.
    return {false, {}, "the headless runner writes only its script's files"};
}

void HeadlessPlatform::tone(const ToneSchedule& tone) {
    // Logged and hashed, not kept: a long script does not hold every tone it ever played.
    const std::string line = tone_log_line(tone);
    tones_.add(line);
    if (log_) *log_ << line;
}

void HeadlessPlatform::event(const HostEvent& e) {
    if (log_) *log_ << event_line(e) << '\n';
}

void HeadlessPlatform::finished(const Screen& screen) {
    finished_ = true;
    finished_at_ = t_;
    final_screen_hash_ = screen_hash(screen);
}

}  // namespace zk
