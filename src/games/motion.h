// How the games move things: 16-bit positions, and a back-and-forth run between two ends.
#pragma once
#include <cstdint>

namespace zk {

// The x range of a ball on its row and in a glide, kept inside the play field's width.
constexpr int kBallLeftmost = 1, kBallRightmost = 280;

// The games keep their positions in 16-bit integers and wrap as those do.
inline std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

// One move of `pos` by dir x step. Past either end the direction turns and the move is made
// again the other way from there (so it lands as far inside as it went out). A step of -speed
// runs against the direction. Returns whether it turned.
inline bool bounce(std::int16_t& pos, std::int16_t& dir, int step, int lowest, int highest) {
    pos = i16(pos + dir * step);
    if (pos <= highest && pos >= lowest) return false;
    dir = i16(-dir);
    pos = i16(pos + 2 * dir * step);
    return true;
}

}  // namespace zk
