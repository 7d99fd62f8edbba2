// The frontend's sound: the game's tones laid on the tone clock a latency after their time, the
// stream stopped while nothing sounds, and a lost device looked for again.
#pragma once
#include <string>

#include "boundary/host.h"
#include "host/common/notice.h"
#include "host/common/platform.h"
#include "host/common/tone_clock.h"

namespace zk {

class SoundOutput {
public:
    SoundOutput(Platform& platform, float gain, TellPlayer tell)
        : platform_(platform),
          clock_(gain),
          tell_(std::move(tell)) {}

    // Opens the platform's stream (once at the start, and again after it is lost).
    void open();
    // At the end: the stream closed before the clock it pulls from goes.
    void close();
    // The game's tone, whose host time is `platform_start` on the platform's clock.
    void speaker(const ToneSchedule& t, double platform_start);
    // The speaker falls silent at the platform's time `now` (paused).
    void silence(double now);
    void set_gain(float gain) { clock_.set_gain(gain); }
    // The device went away: silent, with the same timing, until it is found again.
    void lost();
    // Stops the stream once the last tone has long ended; looks for a lost device again.
    void housekeeping(double now);
    // When housekeeping has something to do next (the stream to stop); infinity when never.
    double next_change() const;

    bool open_now() const { return open_; }
    double latency() const { return latency_; }
    double largest_lead() const { return clock_.largest_lead(); }
    ToneClock& tone_clock() { return clock_; }

private:
    void tell(const std::string& line);  // on the terminal and over the picture

    Platform& platform_;
    ToneClock clock_;
    TellPlayer tell_;
    bool open_ = false, running_ = false, told_no_sound_ = false;
    double retry_at_ = -1;
    double latency_ = 0.0233;
    double sounding_until_ = -1;      // the platform time at which the last tone queued ends
    double last_tone_game_end_ = -1;  // the game time the last tone ends; -1 after a silence
};

}  // namespace zk
