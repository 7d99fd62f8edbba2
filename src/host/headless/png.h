#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

// Writes an 8-bit RGB image as a PNG (stored deflate blocks: no compression library needed).
bool write_png_rgb(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace zk
