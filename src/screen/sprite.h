#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk {

// A captured rectangle as the period layout stores it: width in bits (pixels x 8), height, then
// the indices row by row. `capacity` is the size of the array the program dimensioned for it.
class SpriteImage {
public:
    explicit SpriteImage(std::size_t capacity_bytes = 4) : bytes_(capacity_bytes < 4 ? 4 : capacity_bytes, 0) {}
    static SpriteImage for_size(int w, int h) { return SpriteImage(4 + static_cast<std::size_t>(w) * h); }

    std::size_t capacity() const { return bytes_.size(); }
    int width() const { return (bytes_[0] | (bytes_[1] << 8)) / 8; }
    int height() const { return bytes_[2] | (bytes_[3] << 8); }
    const std::uint8_t* pixels() const { return bytes_.data() + 4; }
    std::uint8_t* pixels() { return bytes_.data() + 4; }
    std::uint8_t at(int x, int y) const { return pixels()[static_cast<std::size_t>(y) * width() + x]; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

enum PutMode : int { put_or = 0, put_and = 1, put_preset = 2, put_copy = 3, put_xor = 4 };

}  // namespace zk
