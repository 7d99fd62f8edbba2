#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/picture.h"

namespace zk {

// Pictures are opaque; an icon keeps its transparent corners.
enum class PngAlpha { drop, keep };

// A picture as the bytes of an 8-bit RGB (or RGBA) PNG file; empty if it cannot be encoded.
std::vector<std::uint8_t> encode_png(const Picture& picture, PngAlpha alpha = PngAlpha::drop);
// Writes it to a file; false when the file cannot be written whole.
bool write_png(const std::string& path, const Picture& picture, PngAlpha alpha = PngAlpha::drop);

// Reads a PNG of any kind back into 0xAARRGGBB (for the tools and tests); false if it is not one.
bool decode_png(const std::uint8_t* data, std::size_t size, Picture& out);
bool read_png(const std::string& path, Picture& out);

}  // namespace zk
