// Picture buffers: sizes, rounding, zero fill and refusal of sizes that do not fit.
#include <gtest/gtest.h>

#include <algorithm>

#include "ConvertTestSupport.h"
#include "ZTModuleBase.h"

namespace {

// The expected rounded width and row length for one format and size.
struct BufferCase {
    uint32_t format;
    uint16_t width, height;
    // The width is rounded up to a multiple of 4, for example 82 to 84 or 5 to 8, and bytesPerLine
    // is the rounded width times the bytes per pixel, for example 84 * 3 = 252.
    uint32_t roundedWidth, bytesPerLine;
};

void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.width << 'x' << c.height; }

class AllocDisplayData : public ::testing::TestWithParam<BufferCase> {};

TEST_P(AllocDisplayData, RoundsTheWidthAndZeroFills)
{
    const BufferCase& c = GetParam();
    ProjectData pd = convert_test::project(c.format, c.width, c.height);
    ZTModuleBase base;
    DisplayData dd{};
    // Zero is success; the buffer is then expected to be non-null.
    ASSERT_EQ(base.allocDisplayData(&pd, &dd), 0);
    ASSERT_NE(dd.pixels, nullptr);
    EXPECT_EQ(dd.width, c.roundedWidth);
    EXPECT_EQ(dd.height, c.height);
    EXPECT_EQ(dd.bytesPerLine, c.bytesPerLine);
    // The size is computed in size_t, so the product of row length and height cannot wrap.
    const size_t bytes = size_t(dd.bytesPerLine) * dd.height;
    EXPECT_TRUE(std::all_of(dd.pixels, dd.pixels + bytes, [](uint8_t b) { return b == 0; }));
    base.freeDisplayData(&dd);
    // Freeing nulls the pointer and sets the width, height and row length to zero.
    EXPECT_EQ(dd.pixels, nullptr);
    EXPECT_EQ(dd.width, 0u);
    EXPECT_EQ(dd.height, 0u);
    EXPECT_EQ(dd.bytesPerLine, 0u);
}

// A format with no entry in the tables, which counts as one byte per pixel.
const uint32_t unknownFormat = ZT_FOURCC('X', 'Y', 'Z', '1');

INSTANTIATE_TEST_SUITE_P(Sizes, AllocDisplayData,
                         ::testing::Values(BufferCase{FOURCC_BGR3, 82, 10, 84, 252},
                                           BufferCase{FOURCC_LUT8, 1, 1, 4, 4},
                                           BufferCase{FOURCC_LUT8, 2, 3, 4, 4},
                                           BufferCase{FOURCC_LUT8, 3, 1, 4, 4},
                                           BufferCase{FOURCC_LUT8, 4, 1, 4, 4},
                                           BufferCase{FOURCC_LUT8, 5, 1, 8, 8},
                                           BufferCase{FOURCC_BGRA, 320, 2, 320, 1280},
                                           BufferCase{FOURCC_R555, 7, 2, 8, 16},
                                           BufferCase{FOURCC_R565, 8, 2, 8, 16},
                                           BufferCase{FOURCC_YUV9, 16, 4, 16, 32},
                                           BufferCase{FOURCC_RGB3, 4, 1, 4, 12},
                                           BufferCase{unknownFormat, 6, 1, 8, 8},
                                           BufferCase{FOURCC_LUT8, 0, 0, 0, 0}));

TEST(AllocDisplayDataLimits, SizeBeyondTheLimitIsRefusedWithoutPixels)
{
    // 65536 x 65535 x 4 bytes is 16 GiB; in 32 bits the product would wrap to a small block.
    ProjectData pd = convert_test::project(FOURCC_BGRA, 65535, 65535);
    ZTModuleBase base;
    DisplayData dd{};
    // A return of 1 means refused, and the pixel pointer stays null.
    EXPECT_EQ(base.allocDisplayData(&pd, &dd), 1);
    EXPECT_EQ(dd.pixels, nullptr);
    // Freeing a refused buffer, whose pointer is null, must also work.
    base.freeDisplayData(&dd);
}

TEST(AllocDisplayDataLimits, WidestPictureThatWrapsIn32BitsIsRefused)
{
    // 65536 x 3 x 21846 = 4295098368, which is 131072 modulo 2^32.
    ProjectData pd = convert_test::project(FOURCC_BGR3, 65535, 21846);
    ZTModuleBase base;
    DisplayData dd{};
    EXPECT_EQ(base.allocDisplayData(&pd, &dd), 1);
    EXPECT_EQ(dd.pixels, nullptr);
}

TEST(BytesPerPixel, ByFormat)
{
    ZTModuleBase base;
    // The unknown format falls back to one byte per pixel, the same as LUT8.
    const std::pair<uint32_t, int> table[] = {{FOURCC_RGB3, 3}, {FOURCC_BGR3, 3}, {FOURCC_R555, 2},
                                              {FOURCC_R565, 2}, {FOURCC_YUV9, 2}, {FOURCC_LUT8, 1},
                                              {FOURCC_BGRA, 4}, {unknownFormat, 1}};
    for (const auto& [format, bytes] : table) {
        ProjectData pd = convert_test::project(format, 1, 1);
        EXPECT_EQ(base.bytesPerPixel(&pd), bytes) << std::hex << format;
    }
}

} // namespace
