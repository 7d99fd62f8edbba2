// Draws the page's icons at build time (run under node): the program's icon at each SIZE as raw
// RGBA bytes in OUTDIR/icon-SIZE.rgba, which pack.mjs turns into the page's favicon and the
// installed app's icons.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/icon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: zk-web-icons OUTDIR SIZE...\n", stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "zk-web-icons: bad size %s\n", argv[i]);
            return 2;
        }
        const zk::Picture icon = zk::draw_icon(size);
        std::vector<unsigned char> rgba(icon.argb.size() * 4);
        for (std::size_t p = 0; p < icon.argb.size(); ++p) {
            const std::uint32_t c = icon.argb[p];
            rgba[p * 4 + 0] = static_cast<unsigned char>(c >> 16);
            rgba[p * 4 + 1] = static_cast<unsigned char>(c >> 8);
            rgba[p * 4 + 2] = static_cast<unsigned char>(c);
            rgba[p * 4 + 3] = static_cast<unsigned char>(c >> 24);
        }
        const std::string file = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".rgba";
        std::FILE* f = std::fopen(file.c_str(), "wb");
        const bool ok = f && std::fwrite(rgba.data(), 1, rgba.size(), f) == rgba.size();
        if (!f || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "zk-web-icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
