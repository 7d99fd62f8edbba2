// The libretro core driven by the test frontend.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

#include "libretro/test_frontend.h"

namespace zk::test {
namespace {

TEST(LibretroCore, LoadsWithoutContentAndShowsFrames) {
    TestFrontend f;
    EXPECT_EQ(f.api_version(), RETRO_API_VERSION);
    EXPECT_TRUE(f.no_game);
    ASSERT_TRUE(f.load_game());
    EXPECT_EQ(f.pixel_format, RETRO_PIXEL_FORMAT_XRGB8888);
    f.run(120);
    EXPECT_GT(f.width, 0u);
}

}  // namespace
}  // namespace zk::test
