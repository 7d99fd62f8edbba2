#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/picture.h"

namespace zk {

// A picture as the bytes of an 8-bit RGB PNG file.
std::vector<std::uint8_t> encode_png(const Picture& picture);
// Writes it to a file; false when the file cannot be written whole.
bool write_png(const std::string& path, const Picture& picture);

}  // namespace zk
