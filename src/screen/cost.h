#pragma once
#include <cstdint>

namespace zk {

// Every screen operation reports what it cost on the reference machine; the pacer (machine/pacer)
// turns that into game time. The screen itself knows nothing about time.
enum class Op : std::uint8_t {
    sprite,     // put_sprite / capture_sprite: count = pixels of the image
    line,       // draw_line / draw_circle: count = pixels set (or tested)
    fill,       // fill_box / clear_screen / scroll: count = pixels written
    character,  // one printed character: count = characters
};

class CostMeter {
public:
    virtual ~CostMeter() = default;
    virtual void charge(Op op, std::int64_t count) = 0;
};

// A meter that ignores everything (tests of pure drawing).
class NullMeter final : public CostMeter {
public:
    void charge(Op, std::int64_t) override {}
};

}  // namespace zk
