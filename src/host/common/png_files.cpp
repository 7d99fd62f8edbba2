// PNG files for the tools, whichever encoder the platform's build has.
#include <fstream>
#include <iterator>

#include "host/common/png.h"

namespace zk {

bool write_png(const std::string& path, const Picture& picture, PngAlpha alpha) {
    const std::vector<std::uint8_t> out = encode_png(picture, alpha);
    // Checked before the file is opened, so a picture that cannot be encoded does not truncate a
    // file already at that path.
    if (out.empty()) return false;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Closing flushes the buffered bytes, so the state returned next also covers a write that
    // fails only then.
    f.close();
    return static_cast<bool>(f);
}

bool read_png(const std::string& path, Picture& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return decode_png(bytes.data(), bytes.size(), out);
}

}  // namespace zk
