/*
 * Turns 0xAARRGGBB pictures into PNG bytes in memory, and back, with libpng. encode_png checks the
 * picture, creates libpng's structs and one row buffer, and passes them to encode_rows, which
 * converts and writes line by line while Writer::write appends what libpng produces to the result.
 * libpng reports errors there by a long jump, so the vectors and structs belong to encode_png,
 * which cleans up on success and failure alike. decode_png uses libpng's simplified reader, which
 * returns failure instead.
 */
#include "host/common/png.h"

#include <png.h>

#include <csetjmp>

namespace zk {
namespace {

// libpng's writer, with errors turned into a return instead of a long jump out of C++ frames.
struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t>* out = nullptr;

    static void write(png_structp p, png_bytep data, png_size_t n) {
        auto* self = static_cast<Writer*>(png_get_io_ptr(p));
        self->out->insert(self->out->end(), data, data + n);
    }
    static void flush(png_structp) {}
};

// Everything that can long-jump is kept in this one function, with no C++ object of its own.
bool encode_rows(Writer& w, const Picture& picture, bool alpha, std::vector<std::uint8_t>& row) {
    // Must come before the libpng calls below: an error in one of them comes back here with a
    // non-zero value, and the function returns false.
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &w, &Writer::write, &Writer::flush);
    // The pictures are flat colours in large runs: the best compression costs little at this size.
    png_set_compression_level(w.png, 9);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < picture.height; ++y) {
        // Rows lie in argb without padding: at width 320, row 2 starts at index 640.
        const std::uint32_t* src = &picture.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)];
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* px = &row[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels)];
            // PNG wants red, green, blue in byte order: 0xFF336699 becomes 33 66 99, then FF when
            // alpha is kept.
            px[0] = static_cast<std::uint8_t>(src[x] >> 16);
            px[1] = static_cast<std::uint8_t>(src[x] >> 8);
            px[2] = static_cast<std::uint8_t>(src[x]);
            if (alpha) px[3] = static_cast<std::uint8_t>(src[x] >> 24);
        }
        png_write_row(w.png, row.data());
    }
    png_write_end(w.png, w.info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Picture& picture, PngAlpha alpha) {
    std::vector<std::uint8_t> out;
    // The exact size match keeps encode_rows' indexing inside argb.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.argb.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        return out;
    const bool keep_alpha = alpha == PngAlpha::keep;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * (keep_alpha ? 4 : 3));
    Writer w;
    w.out = &out;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!w.png) return {};
    w.info = png_create_info_struct(w.png);
    const bool ok = w.info && encode_rows(w, picture, keep_alpha, row);
    // Reached on failure too, and it accepts a null info.
    png_destroy_write_struct(&w.png, &w.info);
    // Bytes written before an error are dropped, so a caller never gets a truncated file.
    if (!ok) out.clear();
    return out;
}

bool decode_png(const std::uint8_t* data, std::size_t size, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // out is touched only after a complete read; a failure leaves the caller's picture as it was.
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.argb = std::move(pixels);
    return true;
}

}  // namespace zk
