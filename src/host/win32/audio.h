// The default sound device through WASAPI (shared mode, woken by its event) as the kit's sound
// stream: a thread of its own pulls the kit's samples a device period at a time, at most two
// periods ahead, telling the platform's time at each pull. COM is the caller's (multithreaded).
#pragma once
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "host/common/platform.h"

struct IAudioClient;
struct IAudioRenderClient;

namespace zk {

class WasapiAudio {
public:
    explicit WasapiAudio(std::function<double()> clock) : clock_(std::move(clock)) {}
    ~WasapiAudio() { close(); }
    WasapiAudio(const WasapiAudio&) = delete;
    WasapiAudio& operator=(const WasapiAudio&) = delete;

    AudioOpened open(AudioSource& source);
    void run(bool on);
    void close();
    // The device went away since the last call (unplugged, the sound service stopped): true once.
    bool take_lost() { return lost_.exchange(false); }

private:
    void pull_loop();
    bool fill();  // false: the device is gone
    void gone();

    std::function<double()> clock_;
    AudioSource* source_ = nullptr;
    IAudioClient* client_ = nullptr;
    IAudioRenderClient* render_ = nullptr;
    void* wake_ = nullptr;  // the device's event
    void* stop_ = nullptr;  // tells the thread to end
    std::thread thread_;
    std::vector<float> mono_;  // the thread's: one period of the kit's samples
    unsigned buffer_frames_ = 0, period_frames_ = 0, channels_ = 1, bits_ = 32;
    bool is_float_ = true;
    std::atomic<bool> lost_{false};
    std::atomic<bool> pulling_{false};  // false: silence, the kit not asked
    bool dead_ = false;                 // the thread's: the device failed, nothing more is asked of it
};

}  // namespace zk
