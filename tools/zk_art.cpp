// zk-art: pictures made from the game's own art at build time.
//   zk-art icons OUTDIR            the icon at every desktop size: OUTDIR/NxN/apps/zun-korba.png
//   zk-art scale WxH IN.png OUT.png  a runner snapshot as the player sees it (4:3, sharp pixels)
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/common/icon.h"
#include "host/common/picture.h"
#include "host/common/png.h"

namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Returns 2 so that callers can write `return usage()`; a file that can't be read or written gives
// 1 instead.
int usage() {
    std::cerr << "usage: zk-art icons OUTDIR | zk-art scale WxH IN.png OUT.png\n";
    return 2;
}

int icons(const std::filesystem::path& out) {
    for (int size : kIconSizes) {
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const auto dir = out / dim / "apps";
        std::error_code ec;
        // With `ec` passed, a failure is stored rather than thrown, and directories left from an
        // earlier run are no error.
        std::filesystem::create_directories(dir, ec);
        const auto file = dir / "zun-korba.png";
        // `ec` is tested first, so nothing is drawn or written when the directory failed; sizes
        // already done stay on disk.
        if (ec || !zk::write_png(file.string(), zk::draw_icon(size), zk::PngAlpha::keep)) {
            std::cerr << "zk-art: cannot write " << file.string() << '\n';
            return 1;
        }
    }
    return 0;
}

int scale(const std::string& size, const std::string& in, const std::string& out) {
    int w = 0, h = 0;
    // Both numbers must parse: "640x480" yields 2, "640" only 1. The cap holds the picture to 8192
    // * 8192 = 67,108,864 pixels.
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 8192 || h > 8192) return usage();
    zk::Picture src;
    if (!zk::read_png(in, src)) {
        std::cerr << "zk-art: cannot read " << in << '\n';
        return 1;
    }
    zk::Picture dst;
    dst.width = w, dst.height = h;
    // Must come before scaling, which gets only a raw pointer and can't grow the buffer; 640x480
    // needs 307,200 elements.
    dst.argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    zk::SharpScaler().scale(src, w, h, dst.argb.data(), w);
    if (!zk::write_png(out, dst)) {
        std::cerr << "zk-art: cannot write " << out << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // `argc` includes the program name, so one operand after "icons" makes 3.
    if (argc == 3 && std::string(argv[1]) == "icons") return icons(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "scale") return scale(argv[2], argv[3], argv[4]);
    return usage();
}
