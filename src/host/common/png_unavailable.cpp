// PNG files where no PNG library is built in (WebAssembly): nothing can be encoded or read.
#include "host/common/png.h"

namespace zk {

std::vector<std::uint8_t> encode_png(const Picture&, PngAlpha) { return {}; }
bool write_png(const std::string&, const Picture&, PngAlpha) { return false; }
bool decode_png(const std::uint8_t*, std::size_t, Picture&) { return false; }
bool read_png(const std::string&, Picture&) { return false; }

}  // namespace zk
