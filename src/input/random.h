#pragma once
#include <cstdint>

namespace zk {

// The period's 24-bit linear congruential generator.
class Random {
public:
    static constexpr std::uint32_t kStartState = 0x50000;
    void seed(double value);
    float next_unit();
    std::uint32_t state() const { return state_; }
    void set_state(std::uint32_t s) { state_ = s & 0xFFFFFF; }

private:
    std::uint32_t state_ = kStartState;
};

}  // namespace zk
