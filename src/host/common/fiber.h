#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace zk {

// Runs a function on a stack of its own, a step at a time: resume() runs it until it calls
// yield() or returns. A platform that owns the loop (a libretro frontend's retro_run) drives the
// game's sequential code this way, one frame per resume, the game giving control back at its
// one wait.
class Fiber {
public:
    static constexpr std::size_t kDefaultStack = 2u << 20;

    explicit Fiber(std::function<void()> body, std::size_t stack_bytes = kDefaultStack);
    // A fiber that has not ended is unwound (its stack's objects destroyed) before it goes.
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs the body until it yields or ends. An exception that escaped the body is thrown here,
    // once. Does nothing once the body has ended.
    void resume();
    // From inside the body: hands control back to resume()'s caller.
    void yield();

    bool finished() const;
    // Whether the calling code runs on this fiber.
    bool inside() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zk
