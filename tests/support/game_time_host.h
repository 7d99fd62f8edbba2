// The host every test, benchmark and the soak run the game on when no script and no window is
// wanted: game time is the only time (nothing sleeps), keys typed ahead wait for room in the
// keyboard buffer, and the tones and pictures the game sends are kept to be looked at. A host
// that plays along (a rough player, a watcher of the screen) derives from it and calls its pump.
#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/keys.h"

namespace zk::testing {

class GameTimeHost : public Host {
public:
    double monotonic_seconds() override { return t_; }
    TimeOfDay time_of_day() override { return time_of_day_; }
    void sleep_until(double) override {}
    bool real_time() const override { return false; }
    void game_time(double t) override { t_ = t; }
    void present(const Screen& screen) override {
        screen_ = &screen;
        ++presents_;
    }
    void speaker(const ToneSchedule& tone) override {
        if (keep_tones_) tones_.push_back(tone);
    }
    // Hands over the keys typed ahead, then stops a run past its time limit.
    void pump(InputSink& sink, PumpReason) override {
        feed_keys(sink);
        if (limit_ >= 0 && t_ > limit_) throw QuitRequested();
    }

    // Keys typed ahead: one poll_key code each, or UTF-8 text one character a key.
    void queue_key(const std::string& code) { queued_.push_back(code); }
    void queue_text(const std::string& utf8) {
        for (auto& code : key_codes_for_text(utf8)) queued_.push_back(code);
    }
    std::size_t keys_queued() const { return queued_.size(); }
    void drop_queued_keys() { queued_.clear(); }
    // Keys the game's buffer took from the queue since the host was made.
    std::size_t keys_delivered() const { return delivered_; }

    void set_time_of_day(TimeOfDay t) { time_of_day_ = t; }
    // A test's guard: a pump past this game time throws QuitRequested (negative: no limit).
    void set_time_limit(double seconds) { limit_ = seconds; }
    // Every tone so far; a long run that only counts them turns keeping off.
    const std::vector<ToneSchedule>& tones() const { return tones_; }
    void keep_tones(bool on) { keep_tones_ = on; }
    std::size_t presents() const { return presents_; }
    // The screen last presented (the Machine's own, live), null before the first picture.
    const Screen* screen() const { return screen_; }
    // The game time the pacer last told.
    double now() const { return t_; }

    // Ready for a fresh Machine: its clock starts again at 0, and nothing typed or shown is left.
    void restart() {
        t_ = 0;
        queued_.clear();
        screen_ = nullptr;
    }

protected:
    // A typist waits for room in the keyboard buffer rather than losing keys.
    void feed_keys(InputSink& sink) {
        while (!queued_.empty() && sink.key(queued_.front())) {
            queued_.pop_front();
            ++delivered_;
        }
    }

private:
    double t_ = 0;
    TimeOfDay time_of_day_;
    double limit_ = -1;
    std::deque<std::string> queued_;
    std::size_t delivered_ = 0;
    const Screen* screen_ = nullptr;
    std::size_t presents_ = 0;
    bool keep_tones_ = true;
    std::vector<ToneSchedule> tones_;
};

}  // namespace zk::testing
