/*
 * Opens the default sound device and keeps it fed from one dedicated thread. open() reads the
 * device's format, sizes a period, makes the two events and starts the thread; each wake-up then
 * has pull_loop() call fill(), which takes mono samples from the source and writes them in that
 * format. The caller reaches the running thread through the atomics pulling_ and lost_ and the
 * stop event. The stream's pointers and format are set before the thread starts and released only
 * after close() has joined it.
 */
#include "host/win32/audio.h"

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zk {
namespace {

// Nulling the caller's own pointer makes a second release do nothing, so close() can follow a
// failed open().
template <class T>
void release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

std::string hresult(const char* what, HRESULT hr) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (0x%08lx)", what, static_cast<unsigned long>(hr));
    return buf;
}

// Errors that end this stream for good, so that only a new open() brings sound back. After other
// errors fill() still answers true and the next wake-up tries again.
bool device_gone(HRESULT hr) {
    return hr == AUDCLNT_E_DEVICE_INVALIDATED || hr == AUDCLNT_E_SERVICE_NOT_RUNNING ||
           hr == AUDCLNT_E_RESOURCES_INVALIDATED;
}

}  // namespace

// Closes an earlier stream first, so it can be called again after a loss. The source is kept by
// address and called from the thread, so it must live until close(). On failure why_not names the
// step that failed.
AudioOpened WasapiAudio::open(AudioSource& source) {
    close();
    AudioOpened out;
    IMMDeviceEnumerator* devices = nullptr;
    IMMDevice* device = nullptr;
    WAVEFORMATEX* format = nullptr;
    auto fail = [&](const std::string& why) {
        out = {};
        out.why_not = why;
        release(render_);
        release(client_);
        return out;
    };
    // Runs on success and failure alike: GetMixFormat's block is the caller's to free, and the
    // stream needs neither the device nor the enumerator once the client exists.
    auto done = [&] {
        if (format) CoTaskMemFree(format);
        release(device);
        release(devices);
    };
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                  reinterpret_cast<void**>(&devices));
    if (FAILED(hr)) {
        fail(hresult("the sound devices' list", hr));
    } else if (FAILED(hr = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device))) {
        fail(hr == static_cast<HRESULT>(0x80070490) ? "no sound device" : hresult("the default sound device", hr));
    } else if (FAILED(hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                            reinterpret_cast<void**>(&client_)))) {
        fail(hresult("opening the sound device", hr));
    } else if (FAILED(hr = client_->GetMixFormat(&format))) {
        fail(hresult("the sound device's format", hr));
    } else {
        // The device's own format (shared mode takes no other): mono is copied to each channel.
        is_float_ = format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
        if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE)
            // The subtype's first field is the format's tag (KSDATAFORMAT_SUBTYPE_IEEE_FLOAT's is 3).
            is_float_ = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(format)->SubFormat.Data1 == WAVE_FORMAT_IEEE_FLOAT;
        bits_ = format->wBitsPerSample;
        channels_ = format->nChannels;
        // fill() picks its sample layout from these fields alone, so 32-bit float and 16- or
        // 32-bit integers are the only ones let through; packed 24-bit is refused here.
        const bool usable = channels_ > 0 && (is_float_ ? bits_ == 32 : bits_ == 16 || bits_ == 32);
        REFERENCE_TIME default_period = 0, least = 0;
        if (!usable) {
            fail("the sound device's format is not one this program writes");
        } else if (FAILED(hr = client_->GetDevicePeriod(&default_period, &least))) {
            fail(hresult("the sound device's period", hr));
        } else if (FAILED(hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                                   AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST,
                                                   4 * default_period, 0, format, nullptr))) {
            fail(hresult("starting the sound stream", hr));
        } else if (FAILED(hr = client_->GetBufferSize(&buffer_frames_))) {
            fail(hresult("the sound buffer", hr));
        } else if (FAILED(hr = client_->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render_)))) {
            fail(hresult("the sound stream's writer", hr));
        } else {
            // The period is in 100 ns units: 100000 (10 ms) at 48000 Hz gives 480 frames.
            period_frames_ =
                static_cast<unsigned>(std::llround(static_cast<double>(default_period) * format->nSamplesPerSec / 1e7));
            // Half the buffer is the upper limit so that two periods fit in it.
            period_frames_ = std::clamp(period_frames_, 32u, std::max(32u, buffer_frames_ / 2));
            // The wake event resets itself after each wait; the stop event is manual and stays set
            // once signalled.
            wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            if (!wake_ || !stop_ || FAILED(hr = client_->SetEventHandle(wake_))) {
                fail(hresult("the sound stream's event", hr));
            } else {
                out.rate = static_cast<int>(format->nSamplesPerSec);
                out.buffer = static_cast<int>(period_frames_);
            }
        }
    }
    done();
    if (out.rate <= 0) {
        if (wake_) CloseHandle(wake_);
        if (stop_) CloseHandle(stop_);
        wake_ = stop_ = nullptr;
        return out;
    }
    // Everything the thread reads is set before it is created, which is why the plain dead_ needs
    // no lock.
    source_ = &source;
    dead_ = false;
    lost_ = false;
    pulling_ = true;
    thread_ = std::thread([this] { pull_loop(); });
    // The event handle must already be set, or an event-driven stream refuses to start. By now the
    // thread is running, so a failure has to go through close() to join it.
    if (FAILED(hr = client_->Start())) {
        close();
        out = {};
        out.why_not = hresult("starting the sound device", hr);
    }
    return out;
}

void WasapiAudio::run(bool on) {
    // Stopped, the stream plays silence rather than stopping the device: a device started again
    // takes a time of its own to play (a few milliseconds that vary), and the next tone would be
    // off by that much. What it costs is a wake-up a period, as SDL's paused device has.
    pulling_ = on;
}

// The thread uses client_, render_ and both events, so it is joined before any of them goes.
// Calling this twice, or with nothing open, does no harm.
void WasapiAudio::close() {
    if (thread_.joinable()) {
        SetEvent(stop_);
        thread_.join();
    }
    if (client_) client_->Stop();
    release(render_);
    release(client_);
    if (wake_) CloseHandle(wake_);
    if (stop_) CloseHandle(stop_);
    wake_ = stop_ = nullptr;
    source_ = nullptr;
}

void WasapiAudio::pull_loop() {
    const bool co = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // Sound is what a player notices first when it is late.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    HANDLE handles[] = {stop_, wake_};
    for (;;) {
        // Woken by the device each period; the timeout covers a device that stops telling.
        const DWORD w = WaitForMultipleObjects(2, handles, FALSE, 200);
        // When both events are set the lowest index is reported, so stop wins over a pending
        // wake-up.
        if (w == WAIT_OBJECT_0) break;
        // Once dead_ is set the thread only waits for the stop event.
        if (!dead_ && !fill()) gone();
    }
    if (co) CoUninitialize();
}

void WasapiAudio::gone() {
    dead_ = true;
    lost_ = true;
}

// Tops the device up to two periods. With 480-frame periods and 480 frames queued, one period is
// written (480 + 480 <= 960), and then the loop ends.
bool WasapiAudio::fill() {
    UINT32 padding = 0;
    HRESULT hr = client_->GetCurrentPadding(&padding);
    if (FAILED(hr)) return !device_gone(hr);
    // At most two periods ahead of what plays: the kit's latency is laid out for that.
    mono_.resize(period_frames_);
    float* mono = mono_.data();
    while (padding + period_frames_ <= std::min(buffer_frames_, 2 * period_frames_)) {
        BYTE* data = nullptr;
        hr = render_->GetBuffer(period_frames_, &data);
        if (FAILED(hr)) return !device_gone(hr);
        // Read anew for each period, so run() takes effect at the next one. The silent flag makes
        // the device ignore the buffer's contents, so nothing is written to it.
        if (!pulling_) {
            hr = render_->ReleaseBuffer(period_frames_, AUDCLNT_BUFFERFLAGS_SILENT);
            if (FAILED(hr)) return !device_gone(hr);
            padding += period_frames_;
            continue;
        }
        source_->render(mono, static_cast<int>(period_frames_), clock_());
        for (unsigned i = 0; i < period_frames_; ++i) {
            const float v = std::clamp(mono[i], -1.0f, 1.0f);
            for (unsigned c = 0; c < channels_; ++c) {
                // Frames are interleaved: frame 2, channel 1 of a stereo stream is sample 5, at
                // byte 20 in 32-bit formats and byte 10 in 16-bit.
                const std::size_t at = static_cast<std::size_t>(i) * channels_ + c;
                if (is_float_) {
                    std::memcpy(data + at * 4, &v, 4);
                } else if (bits_ == 16) {
                    const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
                    std::memcpy(data + at * 2, &s, 2);
                } else {
                    // The product is taken in double because a float rounds 2147483647 up to
                    // 2147483648, which does not fit the integer.
                    const auto s = static_cast<std::int32_t>(std::llround(static_cast<double>(v) * 2147483647.0));
                    std::memcpy(data + at * 4, &s, 4);
                }
            }
        }
        hr = render_->ReleaseBuffer(period_frames_, 0);
        if (FAILED(hr)) return !device_gone(hr);
        padding += period_frames_;
    }
    return true;
}

}  // namespace zk
