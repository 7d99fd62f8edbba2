#include "host/win32/pump.h"

namespace zk {
namespace {

// A slice of the game inside Windows' loop lasts until its next wait, or this long at most.
constexpr double kLongestSlice = 0.02;
// The pump's stack: window procedures and Windows' own loop (reserved, committed as used).
constexpr SIZE_T kPumpStack = 1u << 20;

double seconds(const LARGE_INTEGER& frequency) {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

MessagePump::MessagePump() {
    QueryPerformanceFrequency(&frequency_);
    // A thread made a fiber by someone else keeps its way: messages are taken plainly there.
    if (!IsThreadAFiber()) game_ = ConvertThreadToFiber(nullptr);
    converted_ = game_ != nullptr;
    if (game_) pump_fiber_ = CreateFiberEx(64 * 1024, kPumpStack, 0, &MessagePump::run, this);
}

MessagePump::~MessagePump() {
    // A pump left inside Windows' loop (the program ended meanwhile) is left as it is.
    if (pump_fiber_ && !in_loop_) DeleteFiber(pump_fiber_);
    if (converted_) ConvertFiberToThread();
}

void MessagePump::take_messages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            quit_ = true;
            continue;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void CALLBACK MessagePump::run(void* self) {
    auto* p = static_cast<MessagePump*>(self);
    for (;;) {
        p->take_messages();
        p->to_game();
    }
}

void MessagePump::to_pump() {
    on_pump_ = true;
    SwitchToFiber(pump_fiber_);
}

void MessagePump::to_game() {
    on_pump_ = false;
    SwitchToFiber(game_);
}

void MessagePump::pump(bool& quit) {
    if (!pump_fiber_) {
        take_messages();
    } else if (!in_loop_) {
        to_pump();
    } else if (seconds(frequency_) - slice_started_ > kLongestSlice) {
        to_pump();  // a game that does not wait still lets the window move
    }
    quit = quit || quit_;
    quit_ = false;
}

bool MessagePump::yield_to_loop() {
    if (!in_loop_ || on_pump_) return false;
    to_pump();
    return true;
}

void MessagePump::loop_began(HWND hwnd) {
    if (!on_pump_) return;
    in_loop_ = true;
    SetTimer(hwnd, kTimer, USER_TIMER_MINIMUM, nullptr);
}

void MessagePump::loop_ended(HWND hwnd) {
    if (!in_loop_) return;
    KillTimer(hwnd, kTimer);
    in_loop_ = false;
}

void MessagePump::tick() {
    if (!in_loop_ || !on_pump_) return;
    slice_started_ = seconds(frequency_);
    to_game();
}

}  // namespace zk
