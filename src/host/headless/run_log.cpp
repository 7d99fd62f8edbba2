/*
 * Gathers what a run's end is judged by and names the first way it differs from a recording's.
 * Tones are folded in as they arrive, while the time and screen hash are set by finished, so a
 * comparison before that call would use their initial zeros.
 */
#include "host/headless/run_log.h"

#include <ostream>

namespace zk {

void RunLog::tone(const ToneSchedule& tone) {
    const std::string line = tone_log_line(tone);
    // Hashed even without a stream, so logging does not affect the comparison.
    tones_.add(line);
    if (log_) *log_ << line;
}

void RunLog::event(const HostEvent& e) {
    if (log_) *log_ << event_line(e) << '\n';
}

void RunLog::finished(const Screen& screen, double t) {
    finished_ = true;
    finished_at_ = t;
    final_screen_hash_ = screen_hash(screen);
}

std::string first_difference(const ExpectedEnd& e, const RunLog& run) {
    return first_difference(e, run.finished_at(), run.tone_log(), run.final_screen_hash());
}

std::string first_difference(const ExpectedEnd& e, double finished_at, const ToneLogHash& tones,
                             std::uint64_t final_screen_hash) {
    // An exact comparison with no tolerance: the expected time must be the very same double.
    if (finished_at != e.game_seconds)
        return "the replay ended at game time " + format_real(finished_at) + " s, the recording at " +
               format_real(e.game_seconds) + " s";
    if (tones.count() != e.tones)
        return "the replay sounded " + std::to_string(tones.count()) + " tones, the recording " +
               std::to_string(e.tones);
    // The counts are equal by here, so e.tones speaks for both runs.
    if (tones.value() != e.tone_hash)
        return "the tones differ (" + std::to_string(e.tones) + " of them; hash " + hex64(tones.value()) +
               ", the recording's " + hex64(e.tone_hash) + ")";
    if (final_screen_hash != e.screen_hash)
        return "the last screen differs (hash " + hex64(final_screen_hash) + ", the recording's " +
               hex64(e.screen_hash) + ")";
    return {};
}

}  // namespace zk
