/*
 * Steps a 24-bit state into floats from 0 to below 1.
 */
#include "input/random.h"

#include <cstring>

namespace zk {

void Random::seed(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto w3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
    const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
    // The old low byte survives, so reseeding with the same value can start a different sequence.
    state_ = (state_ & 0xFF) | ((w2 ^ w3) << 8);
}

float Random::next_unit() {
    state_ = (state_ * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(state_) / 16777216.0f;
}

}  // namespace zk
