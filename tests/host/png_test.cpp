/*
 * Checks that pictures come back from PNG encoding and decoding, that bad input gives an empty or
 * false result, and that the drawn icon has its shape at three sizes. Pixels are 32-bit words with
 * alpha in the top byte, stored row by row.
 */
#include <gtest/gtest.h>

#include "host/common/icon.h"
#include "host/common/png.h"

namespace zk {
namespace {

TEST(Png, RoundTripsRgbAndKeepsAlphaOnlyWhenAsked) {
    Picture p;
    p.width = 3, p.height = 2;
    p.argb = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    Picture back;
    const auto rgb = encode_png(p);
    ASSERT_TRUE(decode_png(rgb.data(), rgb.size(), back));
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    // By default alpha is dropped, so every pixel reads back opaque: 0x80FFFFFF returns as
    // 0xFFFFFFFF and 0x00000000 as 0xFF000000.
    for (std::size_t i = 0; i < p.argb.size(); ++i) EXPECT_EQ(back.argb[i], p.argb[i] | 0xFF000000u) << i;
    const auto rgba = encode_png(p, PngAlpha::keep);
    ASSERT_TRUE(decode_png(rgba.data(), rgba.size(), back));
    EXPECT_EQ(back.argb, p.argb);
}

TEST(Png, RefusesWhatIsNotAPictureAndAFileItCannotWrite) {
    Picture bad;
    bad.width = 4, bad.height = 4;
    // Three pixels where 4 x 4 needs sixteen: the encoder must refuse the mismatch.
    bad.argb.resize(3);
    EXPECT_TRUE(encode_png(bad).empty());
    EXPECT_TRUE(encode_png(Picture{}).empty());
    Picture ok;
    ok.width = ok.height = 1;
    ok.argb = {0xFF000000};
    EXPECT_FALSE(write_png("/nonexistent-folder/x.png", ok));
    const std::uint8_t junk[] = {1, 2, 3, 4};
    Picture out;
    EXPECT_FALSE(decode_png(junk, sizeof junk, out));
}

TEST(Icon, IsARoundGreyDonutOnClearCornersWithAClearHole) {
    for (int size : {16, 64, 256}) {
        const Picture icon = draw_icon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        // Fractions of the side are truncated to a column and a row: at size 16, (0.5, 0.15) reads
        // column 8, row 2. Both must stay below 1 to remain inside the picture.
        auto at = [&](double fx, double fy) {
            return icon
                .argb[static_cast<std::size_t>(static_cast<int>(fy * size) * size + static_cast<int>(fx * size))];
        };
        EXPECT_EQ(at(0, 0) >> 24, 0u) << size;      // corner
        EXPECT_EQ(at(0.5, 0.5) >> 24, 0u) << size;  // hole
        // The ring is opaque the same distance out in all four directions: round as shown.
        for (auto [fx, fy] : {std::pair{0.5, 0.15}, {0.5, 0.85}, {0.15, 0.5}, {0.85, 0.5}}) {
            const std::uint32_t c = at(fx, fy);
            EXPECT_EQ(c >> 24, 0xFFu) << size << " " << fx << "," << fy;
            EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);  // grey metal
        }
    }
}

}  // namespace
}  // namespace zk
