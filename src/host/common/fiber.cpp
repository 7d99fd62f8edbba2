// The game's code on a Boost.Context fiber, with the stack switches told to AddressSanitizer.
#include "host/common/fiber.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define ZK_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK_ASAN_FIBERS 1
#endif
#endif

#ifdef ZK_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

namespace zk {

namespace ctx = boost::context;

struct Fiber::State {
    std::function<void()> body;
    ctx::fiber fiber;  // the suspended side: the body while resume() is not running, else the caller
    bool started = false;
    bool finished = false;
    bool inside = false;
    bool unwinding = false;  // the destructor is ending a fiber that has not finished
    std::exception_ptr failure;
    // The fiber's stack and the caller's, for the sanitizer's view of the switches.
    const void* stack_bottom = nullptr;
    std::size_t stack_size = 0;
    const void* caller_bottom = nullptr;
    std::size_t caller_size = 0;
    void* fake_stack = nullptr;
};

namespace {

// Boost's guarded stack, noting where it lies.
class NotedStack {
public:
    NotedStack(std::size_t size, const void** bottom, std::size_t* noted)
        : inner_(size),
          bottom_(bottom),
          noted_(noted) {}
    ctx::stack_context allocate() {
        ctx::stack_context sc = inner_.allocate();
        *bottom_ = static_cast<char*>(sc.sp) - sc.size;
        *noted_ = sc.size;
        return sc;
    }
    void deallocate(ctx::stack_context& sc) noexcept { inner_.deallocate(sc); }

private:
    ctx::protected_fixedsize_stack inner_;
    const void** bottom_;
    std::size_t* noted_;
};

// Before a switch to the other stack, and after arriving on one.
void leaving(void** fake, const void* bottom, std::size_t size) {
#ifdef ZK_ASAN_FIBERS
    __sanitizer_start_switch_fiber(fake, bottom, size);
#else
    (void)fake, (void)bottom, (void)size;
#endif
}
void arrived(void* fake, const void** from_bottom, std::size_t* from_size) {
#ifdef ZK_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(fake, from_bottom, from_size);
#else
    (void)fake, (void)from_bottom, (void)from_size;
#endif
}

}  // namespace

Fiber::Fiber(std::function<void()> body, std::size_t stack_bytes) : state_(std::make_unique<State>()) {
    State* s = state_.get();
    s->body = std::move(body);
    s->fiber = ctx::fiber(std::allocator_arg, NotedStack(stack_bytes, &s->stack_bottom, &s->stack_size),
                          [s](ctx::fiber&& caller) {
                              arrived(nullptr, &s->caller_bottom, &s->caller_size);
                              s->fiber = std::move(caller);
                              if (!s->unwinding) {
                                  try {
                                      s->body();
                                  } catch (const ctx::detail::forced_unwind&) {
                                      throw;  // the destructor's unwinding goes on to Boost
                                  } catch (...) { s->failure = std::current_exception(); }
                              }
                              s->finished = true;
                              s->inside = false;
                              leaving(nullptr, s->caller_bottom, s->caller_size);  // this stack ends
                              return std::move(s->fiber);
                          });
}

Fiber::~Fiber() {
    State* s = state_.get();
    if (!s->fiber || s->finished) return;
    // Boost unwinds a suspended fiber's stack when it is destroyed; one never started simply
    // runs to its end without its body.
    s->unwinding = true;
    if (s->started) {
        ctx::fiber f = std::move(s->fiber);
        leaving(&s->fake_stack, s->stack_bottom, s->stack_size);
        f = {};  // throws forced_unwind inside the fiber, which returns here
        arrived(s->fake_stack, nullptr, nullptr);
    } else {
        resume();
    }
}

void Fiber::resume() {
    State* s = state_.get();
    if (s->finished || s->inside) return;
    s->started = true;
    s->inside = true;
    leaving(&s->fake_stack, s->stack_bottom, s->stack_size);
    s->fiber = std::move(s->fiber).resume();
    arrived(s->fake_stack, nullptr, nullptr);
    s->inside = false;
    if (s->failure) std::rethrow_exception(std::exchange(s->failure, nullptr));
}

void Fiber::yield() {
    State* s = state_.get();
    if (!s->inside) return;
    void* fake = nullptr;
    leaving(&fake, s->caller_bottom, s->caller_size);
    s->fiber = std::move(s->fiber).resume();
    arrived(fake, &s->caller_bottom, &s->caller_size);
    s->inside = true;
}

bool Fiber::finished() const { return state_->finished; }
bool Fiber::inside() const { return state_->inside; }

}  // namespace zk
