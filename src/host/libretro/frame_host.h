#pragma once
// The libretro core's host of one session, in frame time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary/host.h"
#include "host/common/input_queue.h"
#include "host/common/picture.h"
#include "host/common/tone_synth.h"
#include "host/libretro/core_state.h"

namespace zk {

// The host of one session inside a libretro core, where the frontend owns the loop: game time is
// frame time. Frame k is the k-th sixtieth of a second of game time from the program's first
// request; the program runs on a fiber that the core resumes once per frame, and gives control
// back at the wait that reaches the next frame. Real time stands at the frame's start meanwhile,
// so every wait inside the frame returns at once. Input queued at frame k reaches the program at
// its first pump at or after frame k's time, added up as the runner adds up `run` lines: a
// session is a pure function of its start time and its input log, and its state, read as a
// runner script, replays to the same screens. Pausing, fast-forward and slow motion in the
// frontend do what a player expects.
class FrameHost final : public Host {
public:
    static constexpr double kFramesPerSecond = 60.0;
    static constexpr double kSampleRate = 48000.0;
    // A speaker silent this long starts afresh (the filters' tail has long gone below a 16-bit
    // sample), so that a state's replay renders only the sound since the last silence.
    static constexpr double kQuietSeconds = 0.5;
    static constexpr double kEarly = 1e-9;

    // `yield` hands control back to the core (the fiber's yield).
    FrameHost(TimeOfDay start, std::function<void()> yield);

    // --- the core's side, between frames
    // Frame k begins, with this input queued for it.
    void begin_frame(std::int64_t k, const std::vector<CoreInput>& inputs);
    std::int64_t frame() const { return frame_; }
    // The core ends the session: the wait and the pumps throw QuitRequested from now on.
    void quit() { quitting_ = true; }
    // The picture as the frame ends (the blink phases at its time); nullptr before any picture.
    const Picture* picture();
    // Whether the picture's size differs from the last one taken.
    bool picture_size_changed() const { return size_changed_; }
    // The frame's samples as interleaved 16-bit stereo: samples_in_frame(k) of them. Frames run
    // without taking their samples (a state's replay) are rendered unheard first, so that the
    // sound goes on exactly as if they had been taken.
    const std::vector<std::int16_t>& render_audio();
    static int samples_in_frame(std::int64_t k);

    // --- Host
    double monotonic_seconds() override { return clock_; }
    TimeOfDay time_of_day() override { return start_; }
    void sleep_until(double t) override;
    bool real_time() const override { return true; }
    void pump(InputSink& sink, PumpReason why) override;
    void present(const Screen& screen) override;
    void speaker(const ToneSchedule& tone) override;
    // Game time and frame time agree here: the budget is the game's own minute.
    double play_clock(double game_seconds) override { return game_seconds; }
    void game_time(double t) override;
    void finished(const Screen& screen) override;
    void playing(bool on) override { playing_ = on; }
    // Whether a game is being played (the gamepad's d-pad then steers and types nothing).
    bool playing() const { return playing_; }

private:
    // Where the next frame begins: in host time (frame time), and in game time. A nanosecond
    // early, so that rounding never lets a pump at frame k+1's time run within frame k.
    double next_frame_host() const;
    double next_frame_game() const;
    void yield_once();
    std::int64_t frame_start_sample() const;
    void rest_quiet_speaker();
    // Renders unheard the samples of frames that were run without taking them.
    void settle_audio();

    TimeOfDay start_;
    std::function<void()> yield_;
    bool quitting_ = false;
    bool playing_ = false;
    std::int64_t frame_ = 0;
    double clock_ = 0;
    bool started_ = false;  // the first pump has come, at game time first_
    double first_ = 0;
    double game_t_ = 0;
    // Input waiting for its frame's time, and how the stamps add up so far.
    struct Waiting {
        std::int64_t frame;
        std::vector<CoreInput> inputs;
    };
    std::vector<Waiting> waiting_;
    std::int64_t stamp_frame_ = 0;
    double stamp_ = 0;  // the game time at which stamp_frame_'s input was due
    InputQueue input_;

    const Screen* screen_ = nullptr;
    PictureRenderer renderer_;
    Picture last_;  // the program's last screen, kept once it has ended
    bool ended_ = false;
    int last_width_ = 0, last_height_ = 0;
    bool size_changed_ = false;

    // Sound: sample s of the session is sample s - synth_base_ of the synthesiser, made at the
    // first tone after a silence.
    std::unique_ptr<ToneSynth> synth_;
    std::int64_t synth_base_ = 0;
    std::int64_t last_end_ = -1;  // the sample at which the last tone ends
    double last_game_end_ = -1;   // and its game time
    std::vector<float> mono_;
    std::vector<std::int16_t> stereo_;
};

}  // namespace zk
