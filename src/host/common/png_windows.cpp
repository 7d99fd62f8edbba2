// PNG on Windows, where no libpng is built: stb_image_write's encoder over zlib's deflate (the
// compression libpng would use), and stb_image's reader for the tools.
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "host/common/png.h"

namespace {

// stb's own deflate compresses less; zlib's at its best level, as the Linux build's libpng does.
unsigned char* zlib_compress(unsigned char* data, int size, int* out_size, int) {
    // compressBound gives the worst case, so even data that does not shrink fits. compress2 then
    // replaces room with the length actually written.
    uLongf room = compressBound(static_cast<uLong>(size));
    auto* out = static_cast<unsigned char*>(std::malloc(room));
    if (!out) return nullptr;
    if (compress2(out, &room, data, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *out_size = static_cast<int>(room);
    // The caller owns this buffer. stb_image_write releases it with free, its default, which is
    // why it comes from malloc.
    return out;
}

}  // namespace

// These macros configure the headers and must precede their includes, and zlib_compress must
// already be declared here. The static ones keep stb's functions private to this translation unit.
#define STBIW_ZLIB_COMPRESS zlib_compress
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace zk {

std::vector<std::uint8_t> encode_png(const Picture& picture, PngAlpha alpha) {
    std::vector<std::uint8_t> out;
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.argb.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        return out;
    const int channels = alpha == PngAlpha::keep ? 4 : 3;
    // stb takes the whole image at once as packed bytes, so every pixel is converted first: 320 x
    // 200 in RGB needs 192,000 bytes.
    std::vector<std::uint8_t> rgb(picture.argb.size() * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < picture.argb.size(); ++i) {
        const std::uint32_t c = picture.argb[i];
        std::uint8_t* px = &rgb[i * static_cast<std::size_t>(channels)];
        px[0] = static_cast<std::uint8_t>(c >> 16);
        px[1] = static_cast<std::uint8_t>(c >> 8);
        px[2] = static_cast<std::uint8_t>(c);
        if (channels == 4) px[3] = static_cast<std::uint8_t>(c >> 24);
    }
    // Captures nothing, so that it converts to the plain function pointer stb expects; the output
    // vector travels through context instead.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(append, &out, picture.width, picture.height, channels, rgb.data(),
                                picture.width * channels))
        out.clear();
    return out;
}

bool decode_png(const std::uint8_t* data, std::size_t size, Picture& out) {
    // stb takes the length as an int, so a larger size is refused before the cast below could
    // change it.
    if (size > static_cast<std::size_t>(INT32_MAX)) return false;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever channels the file has, so the loop can step four bytes
    // per pixel; n only receives the file's own count.
    stbi_uc* rgba = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!rgba) return false;
    out.width = w;
    out.height = h;
    out.argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < out.argb.size(); ++i) {
        const stbi_uc* px = &rgba[i * 4];
        // Packs by shifts, the reverse of encoding: bytes 33 66 99 FF become 0xFF336699.
        out.argb[i] = std::uint32_t{px[3]} << 24 | std::uint32_t{px[0]} << 16 | std::uint32_t{px[1]} << 8 | px[2];
    }
    stbi_image_free(rgba);
    return true;
}

}  // namespace zk
