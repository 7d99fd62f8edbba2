// The game's code on a Windows fiber (CreateFiberEx): the calling thread becomes a fiber for the
// length of each resume, so a frontend's thread is left as it was found.
#include <windows.h>

#include <exception>
#include <utility>

#include "host/common/fiber.h"

namespace zk {
namespace {

// Thrown at the fiber's wait when the fiber is destroyed before its end: the stack's objects are
// destroyed on the way out to the entry, which swallows it.
struct Unwind {};

// GCC 12 takes the TEB read of GetCurrentFiber (gs:[0x20]) for an access out of bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void* current_fiber() { return GetCurrentFiber(); }
#pragma GCC diagnostic pop

}  // namespace

struct Fiber::State {
    std::function<void()> body;
    void* fiber = nullptr;
    void* caller = nullptr;  // the fiber resume() was called from
    bool started = false;
    bool finished = false;
    bool inside = false;
    bool unwinding = false;
    std::exception_ptr failure;

    static void WINAPI entry(void* self) {
        auto* s = static_cast<State*>(self);
        if (!s->unwinding) {
            try {
                s->body();
            } catch (const Unwind&) {
            } catch (...) { s->failure = std::current_exception(); }
        }
        s->finished = true;
        s->inside = false;
        // A fiber's function must not return (that ends the thread): back to the caller for good.
        SwitchToFiber(s->caller);
    }
};

Fiber::Fiber(std::function<void()> body, std::size_t stack_bytes) : state_(std::make_unique<State>()) {
    state_->body = std::move(body);
    // The stack reserved whole, committed as it grows; FLOAT_SWITCH keeps each side's x87 state.
    state_->fiber = CreateFiberEx(0, stack_bytes, FIBER_FLAG_FLOAT_SWITCH, &State::entry, state_.get());
    if (!state_->fiber) throw std::bad_alloc();
}

Fiber::~Fiber() {
    State* s = state_.get();
    if (s->started && !s->finished) {
        s->unwinding = true;
        resume();  // Unwind thrown at its wait, caught at its entry
    }
    DeleteFiber(s->fiber);
}

void Fiber::resume() {
    State* s = state_.get();
    if (s->finished || s->inside) return;
    const bool converted = !IsThreadAFiber();
    if (converted && !ConvertThreadToFiber(nullptr)) throw std::bad_alloc();
    s->caller = current_fiber();
    s->started = true;
    s->inside = true;
    SwitchToFiber(s->fiber);
    s->inside = false;
    if (converted) ConvertFiberToThread();
    if (s->failure) std::rethrow_exception(std::exchange(s->failure, nullptr));
}

void Fiber::yield() {
    State* s = state_.get();
    if (!s->inside) return;
    if (!s->unwinding) {
        s->inside = false;
        SwitchToFiber(s->caller);
        s->inside = true;
    }
    // Being destroyed: out of the body, unless an exception is already on its way out of it.
    if (s->unwinding && std::uncaught_exceptions() == 0) throw Unwind{};
}

bool Fiber::finished() const { return state_->finished; }
bool Fiber::inside() const { return state_->inside; }

}  // namespace zk
