// Floyd-Steinberg error diffusion into a palette, watched on the intermediate picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ConvertTestSupport.h"
#include "ZTCSpaceConverter.h"

using namespace convert_test;

namespace {

// A 2 x 2 BGR3 picture (buffer 4 x 2) against a palette whose every entry is grey 100.
struct Grey100 {
    ProjectData sp = project(FOURCC_BGR3, 2, 2);
    ProjectData dp = project(FOURCC_LUT8, 2, 2);
    ZTCSpaceConverter converter;

    explicit Grey100(int diffusion = 1)
    {
        for (int i = 0; i < 256; ++i)
            setPalette(dp, i, {100, 100, 100});
        EXPECT_EQ(converter.setupConverter(&sp, &dp, diffusion, 0, nullptr), 0);
    }
    void set(uint32_t x, uint32_t y, RGB c)
    {
        uint8_t* p = pixelAt(converter.sourcePicture, x, y, 3);
        p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
    }
    RGB diffused(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = pixelAt(converter.intermediatePicture, x, y, 3);
        return {p[2], p[1], p[0]};
    }
};

TEST(ErrorDiffusion, ErrorOf32IsSpreadToTheRightAndBelow)
{
    Grey100 t;
    t.set(0, 0, {132, 100, 100});
    t.converter.convertFrame();
    // 32 x 7/16 = 14 to the right, 32 x 5/16 = 10 below, 32 x 1/16 = 2 below right.
    EXPECT_EQ(t.diffused(1, 0), (RGB{14, 0, 0}));
    EXPECT_EQ(t.diffused(0, 1), (RGB{10, 0, 0}));
    EXPECT_EQ(t.diffused(1, 1), (RGB{2, 0, 0}));
    EXPECT_EQ(t.diffused(0, 0), (RGB{132, 100, 100})); // the pixel itself stays
}

TEST(ErrorDiffusion, ErrorOfMinus32IsNotSpread)
{
    Grey100 t;
    t.set(0, 0, {68, 100, 100});
    t.set(1, 0, {50, 50, 50});
    t.converter.convertFrame();
    EXPECT_EQ(t.diffused(1, 0), (RGB{50, 50, 50}));
    EXPECT_EQ(t.diffused(0, 1), (RGB{0, 0, 0}));
}

TEST(ErrorDiffusion, NeighbourThatWouldLeaveTheByteRangeIsLeftWhole)
{
    Grey100 t;
    t.set(0, 0, {132, 120, 100}); // errors 32, 20, 0
    t.set(1, 0, {250, 10, 10});   // red would become 264
    t.set(0, 1, {100, 10, 10});   // fits: 100 + 10, 10 + 6
    t.converter.convertFrame();
    EXPECT_EQ(t.diffused(1, 0), (RGB{250, 10, 10}));
    EXPECT_EQ(t.diffused(0, 1), (RGB{110, 16, 10}));
}

TEST(ErrorDiffusion, EachShareIsTruncatedBeforeItIsAdded)
{
    Grey100 t;
    t.set(1, 0, {92, 100, 100}); // error -8: below left gets -1.5, below gets -2.5
    t.set(0, 1, {10, 50, 50});
    t.set(1, 1, {10, 50, 50});
    t.converter.convertFrame();
    EXPECT_EQ(t.diffused(0, 1), (RGB{9, 50, 50})); // 10 + trunc(-1.5), not trunc(8.5)
    EXPECT_EQ(t.diffused(1, 1), (RGB{8, 50, 50})); // 10 + trunc(-2.5)
}

TEST(ErrorDiffusion, CoversThePictureWidthNotThePadding)
{
    Grey100 t;
    t.set(1, 0, {120, 100, 100}); // the last column of a 2-wide picture in a 4-wide buffer
    t.converter.convertFrame();
    EXPECT_EQ(t.diffused(2, 0), (RGB{0, 0, 0}));
    EXPECT_EQ(t.diffused(2, 1), (RGB{0, 0, 0}));
    EXPECT_EQ(t.diffused(1, 1), (RGB{6, 0, 0}));
    EXPECT_EQ(t.diffused(0, 1), (RGB{3, 0, 0}));
}

TEST(ErrorDiffusion, OnlyWithTheArgumentExactlyOne)
{
    for (int argument : {0, 2, -1}) {
        Grey100 t(argument);
        EXPECT_EQ(t.converter.errorDiffusion, 0u) << argument;
    }
    ProjectData sp = project(FOURCC_BGR3, 2, 2), dp = project(FOURCC_BGRA, 2, 2);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 1, 0, nullptr), 0);
    EXPECT_EQ(converter.errorDiffusion, 0u); // only into a palette
}

TEST(ErrorDiffusion, DitheringARampAveragesToTheRampsColour)
{
    // Grey 118 against greys 100 and 124: plain mapping gives 124 everywhere; the spread
    // errors darken neighbours until some of them map to 100.
    ProjectData sp = project(FOURCC_BGR3, 64, 16);
    ProjectData dp = project(FOURCC_LUT8, 64, 16);
    for (int i = 0; i < 256; ++i)
        setPalette(dp, i, {0, 0, 0});
    setPalette(dp, 0, {100, 100, 100});
    setPalette(dp, 1, {124, 124, 124});
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 1, 0, nullptr), 0);
    std::memset(converter.sourcePicture.pixels, 118, size_t(converter.sourcePicture.bytesPerLine) * 16);
    converter.convertFrame();
    int ones = 0;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            ones += converter.destPicture.pixels[y * 64 + x];
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 64 * 16);
}

TEST(ErrorDiffusion, OnePixelPictureAndYUV9Source)
{
    {
        ProjectData sp = project(FOURCC_BGR3, 1, 1), dp = project(FOURCC_LUT8, 1, 1);
        setPalette(dp, 0, {10, 10, 10});
        setPalette(dp, 1, {200, 200, 200});
        ZTCSpaceConverter converter;
        ASSERT_EQ(converter.setupConverter(&sp, &dp, 1, 0, nullptr), 0);
        std::memset(converter.sourcePicture.pixels, 190, 3);
        converter.convertFrame();
        EXPECT_EQ(converter.destPicture.pixels[0], 1);
    }
    {
        ProjectData sp = project(FOURCC_YUV9, 8, 4), dp = project(FOURCC_LUT8, 8, 4);
        for (int i = 0; i < 256; ++i)
            setPalette(dp, i, {i, i, i});
        ZTCSpaceConverter converter;
        ASSERT_EQ(converter.setupConverter(&sp, &dp, 1, 0, nullptr), 0);
        std::memset(converter.sourcePicture.pixels, 60, 32);      // luma
        std::memset(converter.sourcePicture.pixels + 32, 128, 4); // V and U near neutral
        converter.convertFrame();
        // Luma 60 with chroma 128 is (61, 59, 61); grey 60 is within reach of every pixel.
        for (int i = 0; i < 32; ++i)
            EXPECT_NEAR(converter.destPicture.pixels[i], 60, 2) << i;
    }
}

} // namespace
