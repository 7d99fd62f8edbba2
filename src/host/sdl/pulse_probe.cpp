// Asking a PulseAudio server for its default devices before SDL's driver does.
#include "host/sdl/pulse_probe.h"

#include <SDL.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <type_traits>

namespace zk {
namespace {

constexpr double kLongestProbe = 1.0;  // seconds: a server that answers slower is left to SDL

// Whether the driver SDL starts first is PulseAudio (SDL 2 lists it first of the compiled ones).
bool pulse_first() {
    const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if (!hint || !*hint) return SDL_GetNumAudioDrivers() > 0 && std::strcmp(SDL_GetAudioDriver(0), "pulseaudio") == 0;
    // The first of a list ("pulseaudio,alsa"), by its name or the older one SDL takes too.
    const std::size_t length = std::strcspn(hint, ",");
    for (const char* name : {"pulseaudio", "pulse"})
        if (length == std::strlen(name) && SDL_strncasecmp(hint, name, length) == 0) return true;
    return false;
}

// libpulse's calls, loaded at run time as SDL loads them: nothing is linked.
struct Pulse {
    void* lib = nullptr;
    decltype(&pa_mainloop_new) mainloop_new = nullptr;
    decltype(&pa_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&pa_mainloop_prepare) mainloop_prepare = nullptr;
    decltype(&pa_mainloop_poll) mainloop_poll = nullptr;
    decltype(&pa_mainloop_dispatch) mainloop_dispatch = nullptr;
    decltype(&pa_mainloop_free) mainloop_free = nullptr;
    decltype(&pa_context_new) context_new = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_get_server_info) context_get_server_info = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;

    Pulse() {
        lib = SDL_LoadObject("libpulse.so.0");
        if (!lib) return;
        bool all = true;
        auto get = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(SDL_LoadFunction(lib, name));
            all = all && f;
        };
        get(mainloop_new, "pa_mainloop_new");
        get(mainloop_get_api, "pa_mainloop_get_api");
        get(mainloop_prepare, "pa_mainloop_prepare");
        get(mainloop_poll, "pa_mainloop_poll");
        get(mainloop_dispatch, "pa_mainloop_dispatch");
        get(mainloop_free, "pa_mainloop_free");
        get(context_new, "pa_context_new");
        get(context_connect, "pa_context_connect");
        get(context_get_state, "pa_context_get_state");
        get(context_get_server_info, "pa_context_get_server_info");
        get(context_disconnect, "pa_context_disconnect");
        get(context_unref, "pa_context_unref");
        get(operation_unref, "pa_operation_unref");
        if (!all) lib = nullptr;
    }
    // Left loaded: SDL's driver loads it next, and a library unloaded under it may leave handlers
    // of its own behind.
};

struct Answer {
    bool got = false;
    bool sink = false, source = false;
};

void on_server_info(pa_context*, const pa_server_info* i, void* data) {
    auto* a = static_cast<Answer*>(data);
    a->got = true;
    a->sink = i && i->default_sink_name;
    a->source = i && i->default_source_name;
}

PulseProbe ask(const Pulse& pa) {
    PulseProbe out;
    pa_mainloop* loop = pa.mainloop_new();
    if (!loop) return out;
    pa_context* c = pa.context_new(pa.mainloop_get_api(loop), "ZUN KORBA");
    Answer a;  // outlives the connection: nothing can call back into it after
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLongestProbe);
    // One round of the loop, waiting at most 50 ms; false when the time is up or the loop failed.
    auto round = [&] {
        if (std::chrono::steady_clock::now() >= until) return false;
        return pa.mainloop_prepare(loop, 50000) >= 0 && pa.mainloop_poll(loop) >= 0 && pa.mainloop_dispatch(loop) >= 0;
    };
    // No server to be started for this: SDL's own connection decides what happens then.
    if (c && pa.context_connect(c, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pa_context_state_t state = pa.context_get_state(c);
        while (PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY && round()) state = pa.context_get_state(c);
        if (state == PA_CONTEXT_READY) {
            if (pa_operation* op = pa.context_get_server_info(c, on_server_info, &a)) {
                while (!a.got && round()) {}
                pa.operation_unref(op);
            }
            if (a.got && !(a.sink && a.source)) {
                out.safe = false;
                out.why = a.sink ? "the sound server has no input device" : "the sound server has no output device";
            }
        }
        pa.context_disconnect(c);
    }
    if (c) pa.context_unref(c);
    pa.mainloop_free(loop);
    return out;
}

}  // namespace

PulseProbe probe_pulse_server() {
    if (!pulse_first()) return {};
    static const Pulse pa;
    if (!pa.lib) return {};
    return ask(pa);
}

}  // namespace zk
