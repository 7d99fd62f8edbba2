// The frontend's sound: the tone join rule, zero-length silences, the idle stream and the lost
// device.
#include "host/common/sound_output.h"

#include <algorithm>
#include <limits>

namespace zk {
namespace {

// Tones are laid this far after their host time: two of the device's pulls (one in steady play,
// two when it catches up after a late one) and a margin for the pull's jitter, at most 28 ms.
constexpr int kLatencyBuffers = 2;
constexpr double kJitterMargin = 0.002;
constexpr double kMaxLatency = 0.028;
// The stream stops this long after the last tone has ended (the filters' tail long gone), and
// starts again with the next tone: an idle program costs nothing.
constexpr double kAudioIdleSeconds = 0.5;
// A lost sound device is looked for again this often.
constexpr double kAudioRetrySeconds = 3;

}  // namespace

void SoundOutput::tell(const std::string& line) { tell_("zun-korba: " + line, line); }

void SoundOutput::open() {
    const AudioOpened a = platform_.open_audio(clock_);
    if (a.rate <= 0) {
        if (!told_no_sound_) tell_("zun-korba: no sound (" + a.why_not + "); playing silently", "");
        told_no_sound_ = true;
        return;
    }
    clock_.open(a.rate, a.exact);
    latency_ = a.exact ? 0.0
                       : std::min(kMaxLatency, static_cast<double>(kLatencyBuffers * std::max(a.buffer, 1)) / a.rate +
                                                   kJitterMargin);
    last_tone_game_end_ = -1;
    open_ = true;
    running_ = true;
}

void SoundOutput::close() {
    if (open_) platform_.close_audio();
}

void SoundOutput::lost() {
    if (!open_) return;
    platform_.close_audio();
    clock_.close();
    open_ = running_ = false;
    retry_at_ = platform_.now() + kAudioRetrySeconds;
    tell("the sound device is gone; playing silently");
    told_no_sound_ = true;  // the looks for it that fail say nothing more
}

void SoundOutput::housekeeping(double now) {
    if (open_ && running_ && now > sounding_until_ + kAudioIdleSeconds) {
        platform_.run_audio(false);
        running_ = false;
    }
    if (!open_ && retry_at_ >= 0 && now >= retry_at_) {
        retry_at_ = now + kAudioRetrySeconds;
        open();
        if (open_) {
            retry_at_ = -1;
            tell("sound is back");
        }
    }
}

double SoundOutput::next_change() const {
    return running_ ? sounding_until_ + kAudioIdleSeconds + 0.001 : std::numeric_limits<double>::infinity();
}

void SoundOutput::silence(double now) {
    if (open_) clock_.queue({now, now, 0, true, false});
    last_tone_game_end_ = -1;
}

void SoundOutput::speaker(const ToneSchedule& t, double platform_start) {
    if (!open_) return;
    const double start = platform_start + latency_;
    if (t.length <= 0) {
        if (t.ticks == 0) silence(start);  // a zero duration stops the speaker
        return;
    }
    const bool follows = last_tone_game_end_ >= 0 && t.start == last_tone_game_end_;
    clock_.queue({start, start + t.length, t.frequency, false, follows});
    last_tone_game_end_ = t.start + t.length;
    sounding_until_ = std::max(sounding_until_, start + t.length);
    if (!running_) {
        // Started ahead of the tone, which lies a latency after its time: the first pull takes
        // the clock afresh, so nothing of it is lost.
        platform_.run_audio(true);
        running_ = true;
    }
}

}  // namespace zk
