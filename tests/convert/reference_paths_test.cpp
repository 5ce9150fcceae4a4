// The converter's fast paths against the plain per-pixel loops (tests/pixelref) on random
// pictures: every pair of formats, scaling in every mode, and error diffusion, at random
// sizes with odd widths, odd row strides and one-pixel pictures, both set-up forms. Each test
// runs at every vector level the processor has (AVX2, SSSE3, SSE2, none), so that the paths a
// machine without AVX2 or SSSE3 takes are checked on one that has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "ConvertTestSupport.h"
#include "PixelReference.h"
#include "VectorLevel.h"
#include "ZTCSpaceConverter.h"

using namespace convert_test;

namespace {

using pixelref::Pair;
const auto& pairs = pixelref::supportedPairs;

std::string name(uint32_t fourcc) { return std::string(reinterpret_cast<const char*>(&fourcc), 4); }

void randomBytes(uint8_t* p, size_t n, std::mt19937& rng)
{
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(rng());
}

// Palettes with repeated colours, so that ties between entries occur.
void randomPalette(PaletteEntry* palette, std::mt19937& rng)
{
    for (int i = 0; i < 256; ++i) {
        palette[i] = PaletteEntry{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
        if (i > 0 && rng() % 8 == 0)
            palette[i] = palette[rng() % i];
    }
}

// Widths around the vector blocks (4, 8, 16 pixels and their tails), odd ones and 1.
uint16_t randomWidth(std::mt19937& rng, int round)
{
    const uint16_t fixed[] = {1, 2, 3, 5, 7, 15, 16, 17, 33, 63, 64, 65, 97};
    return round < int(std::size(fixed)) ? fixed[round] : uint16_t(1 + rng() % 130);
}

// Converts what the converter holds and compares the destination with the plain loops'.
void expectSameAsPlainLoops(ZTCSpaceConverter& c, ProjectData& sp, ProjectData* dp, uint32_t from, uint32_t to,
                            pixelref::Scale scale, bool diffusion, std::mt19937& rng)
{
    const DisplayData& d = c.destPicture;
    const size_t destBytes = size_t(d.bytesPerLine) * d.height;
    for (int frame = 0; frame < 2; ++frame) { // the second frame starts from used buffers and caches
        randomBytes(c.sourcePicture.pixels, size_t(c.sourcePicture.bytesPerLine) * c.sourcePicture.height, rng);
        randomBytes(d.pixels, destBytes, rng);
        pixelref::Frame f;
        f.from = from;
        f.to = to;
        f.source = c.sourcePicture;
        f.dest = d;
        f.sourcePalette = sp.palette;
        f.destPalette = dp ? dp->palette : nullptr;
        f.scale = scale;
        f.diffusion = diffusion;
        f.diffusionWidth = dp ? dp->width : d.width;
        // Each frame answers colours afresh: a cached answer from the previous frame could
        // differ from the plain loops' first answer in a cell.
        if (frame == 1 && to == FOURCC_LUT8)
            std::memset(c.cacheValid, 0, ZTCSpaceConverter::cellTotal);
        const std::vector<uint8_t> want = pixelref::convertFrame(f);
        c.convertFrame();
        for (uint32_t y = 0; y < d.height; ++y)
            ASSERT_EQ(std::memcmp(d.pixels + size_t(y) * d.bytesPerLine, want.data() + size_t(y) * d.bytesPerLine,
                                  d.bytesPerLine),
                      0)
                << name(from) << " -> " << name(to) << " row " << y << " of " << c.sourcePicture.width << "x"
                << c.sourcePicture.height << " -> " << d.width << "x" << d.height << " frame " << frame;
    }
}

class FastPaths : public ::testing::TestWithParam<VectorLevel> {
protected:
    void SetUp() override
    {
        if (int(GetParam()) > int(machineVectorLevel()))
            GTEST_SKIP() << "the processor lacks these instructions";
        ASSERT_EQ(limitVectorLevel(GetParam()), GetParam());
    }
    void TearDown() override { limitVectorLevel(VectorLevel::avx2); }
};

std::string levelName(const ::testing::TestParamInfo<VectorLevel>& info)
{
    static const char* const names[] = {"plain", "SSE2", "SSSE3", "AVX2"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Levels, FastPaths,
                         ::testing::Values(VectorLevel::avx2, VectorLevel::ssse3, VectorLevel::sse2,
                                           VectorLevel::scalar),
                         levelName);

TEST(VectorLevels, ALimitNeverRaisesTheLevelAboveTheMachines)
{
    const VectorLevel machine = machineVectorLevel();
    EXPECT_EQ(limitVectorLevel(VectorLevel::scalar), VectorLevel::scalar);
    EXPECT_EQ(vectorLevel(), VectorLevel::scalar);
    EXPECT_EQ(limitVectorLevel(VectorLevel::avx2), machine);
    EXPECT_EQ(vectorLevel(), machine);
}

TEST_P(FastPaths, EveryPairMatchesThePlainLoopsAtRandomSizes)
{
    std::mt19937 rng(2024);
    for (const Pair& pair : pairs)
        for (int round = 0; round < 24; ++round) {
            const uint16_t w = randomWidth(rng, round), h = uint16_t(1 + rng() % 9);
            ProjectData sp = project(pair.from, w, h), dp = project(pair.to, w, h);
            randomPalette(sp.palette, rng);
            randomPalette(dp.palette, rng);
            ZTCSpaceConverter c;
            ASSERT_EQ(c.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
            expectSameAsPlainLoops(c, sp, &dp, pair.from, pair.to, pixelref::Scale::nearest, false, rng);
        }
}

// Caller buffers whose rows are longer than their pixels by an odd number of bytes, so no row
// starts aligned and no plane is one block.
TEST_P(FastPaths, OddRowStridesOfCallerBuffers)
{
    std::mt19937 rng(77);
    for (const Pair& pair : pairs) {
        if (pair.to == FOURCC_LUT8 || pair.from == FOURCC_YUV9)
            continue; // the second form has no palette to map to; YUV9 needs packed rows
        for (int round = 0; round < 16; ++round) {
            const uint32_t w = randomWidth(rng, round), h = 1 + rng() % 6;
            const uint32_t sb = ZTModuleBase::bytesPerPixelOf(pair.from), db = ZTModuleBase::bytesPerPixelOf(pair.to);
            std::vector<uint8_t> src((w * sb + 3) * h + 64), dst((w * db + 5) * h + 64);
            DisplayData s{src.data() + 1, w, h, w * sb + 1 + 2 * uint32_t(rng() % 2)};
            DisplayData d{dst.data() + 3, w, h, w * db + 1 + 2 * uint32_t(rng() % 3)};
            ProjectData sp = project(pair.from, uint16_t(w), uint16_t(h));
            randomPalette(sp.palette, rng);
            ZTCSpaceConverter c;
            ASSERT_EQ(c.setupConverter(pair.from, pair.to, 0, 0, &s, &d, &sp), 0);
            expectSameAsPlainLoops(c, sp, nullptr, pair.from, pair.to, pixelref::Scale::nearest, false, rng);
        }
    }
}

TEST_P(FastPaths, ScalingInEveryModeMatchesThePlainLoops)
{
    std::mt19937 rng(9);
    const Pair scaled[] = {{FOURCC_LUT8, FOURCC_BGRA}, {FOURCC_LUT8, FOURCC_R565}, {FOURCC_BGR3, FOURCC_BGR3},
                           {FOURCC_R555, FOURCC_LUT8}, {FOURCC_BGRA, FOURCC_R565}, {FOURCC_BGR3, FOURCC_R555}};
    struct Size {
        uint16_t sw, sh, dw, dh;
    };
    std::vector<Size> sizes = {{1, 1, 1, 2},   {1, 1, 7, 5},      {320, 200, 640, 400}, {320, 200, 1024, 768},
                               {3, 2, 7, 5},   {9, 7, 3, 2},      {5, 7, 5, 1},         {4, 4, 4, 9},
                               {17, 3, 33, 3}, {318, 13, 640, 27}};
    for (int k = 0; k < 20; ++k)
        sizes.push_back({uint16_t(1 + rng() % 40), uint16_t(1 + rng() % 20), uint16_t(1 + rng() % 90),
                         uint16_t(1 + rng() % 50)});
    for (const Pair& pair : scaled)
        for (const Size& size : sizes)
            for (int mode : {0, 1, 2}) {
                if (mode == 2 && (size.dw < size.sw || size.dh < size.sh))
                    continue; // centring needs a destination at least as large
                ProjectData sp = project(pair.from, size.sw, size.sh), dp = project(pair.to, size.dw, size.dh);
                randomPalette(sp.palette, rng);
                randomPalette(dp.palette, rng);
                ZTCSpaceConverter c;
                ASSERT_EQ(c.setupConverter(&sp, &dp, 0, mode, nullptr), 0);
                if (c.destPicture.width == c.sourcePicture.width && c.destPicture.height == c.sourcePicture.height)
                    continue; // the rounded buffers are the same size: no scaling
                SCOPED_TRACE(testing::Message() << "mode " << mode);
                expectSameAsPlainLoops(c, sp, &dp, pair.from, pair.to, pixelref::Scale(mode), false, rng);
            }
}

// Scaling between caller buffers with odd strides (the full-screen display's case).
TEST_P(FastPaths, ScalingIntoOddStridesMatchesThePlainLoops)
{
    std::mt19937 rng(31);
    for (int k = 0; k < 30; ++k) {
        const uint32_t sw = 1 + rng() % 50, sh = 1 + rng() % 20, dw = 1 + rng() % 120, dh = 1 + rng() % 60;
        std::vector<uint8_t> src(sw * sh + sh * 3 + 16), dst((dw * 2 + 3) * dh + 16);
        DisplayData s{src.data() + 1, sw, sh, sw + 3};
        DisplayData d{dst.data() + 1, dw, dh, dw * 2 + 3};
        ProjectData sp = project(FOURCC_LUT8, uint16_t(sw), uint16_t(sh));
        randomPalette(sp.palette, rng);
        ZTCSpaceConverter c;
        const int mode = int(rng() % 2);
        ASSERT_EQ(c.setupConverter(FOURCC_LUT8, FOURCC_R565, 0, mode, &s, &d, &sp), 0);
        if (sw == dw && sh == dh)
            continue;
        expectSameAsPlainLoops(c, sp, nullptr, FOURCC_LUT8, FOURCC_R565, pixelref::Scale(mode), false, rng);
    }
}

TEST_P(FastPaths, ErrorDiffusionMatchesThePlainLoops)
{
    std::mt19937 rng(5);
    for (uint32_t from : {FOURCC_BGR3, FOURCC_BGRA, FOURCC_R555, FOURCC_LUT8, FOURCC_YUV9})
        for (int round = 0; round < 12; ++round) {
            const uint16_t w = randomWidth(rng, round), h = uint16_t(1 + rng() % 12);
            ProjectData sp = project(from, w, h), dp = project(FOURCC_LUT8, w, h);
            randomPalette(sp.palette, rng);
            // Near colours make small errors, which are the ones spread.
            for (int i = 0; i < 256; ++i)
                dp.palette[i] = PaletteEntry{uint8_t(i / 4 * 4 + rng() % 4), uint8_t(255 - i), uint8_t(i * 3), 0};
            ZTCSpaceConverter c;
            ASSERT_EQ(c.setupConverter(&sp, &dp, 1, 0, nullptr), 0);
            expectSameAsPlainLoops(c, sp, &dp, from, FOURCC_LUT8, pixelref::Scale::nearest, true, rng);
        }
}

// The nearest-colour search against the plain one on palettes made for ties: a few colours
// repeated over all 256 entries, groups of entries at one distance around a colour that is
// then asked for, colours farther than 140 from every entry, and fourth bytes that are not 0.
TEST_P(FastPaths, NearestColourMatchesThePlainSearchWithTies)
{
    std::mt19937 rng(404);
    const auto byte = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
    // Offsets of squared length 25, 50 and 0: entries at one distance from the centre.
    const int offsets[][3] = {{3, 4, 0}, {0, 0, 5}, {-5, 0, 0}, {0, -4, -3}, {5, 5, 0}, {-1, 7, 0}, {0, 0, 0}};
    for (int round = 0; round < 40; ++round) {
        ProjectData sp = project(FOURCC_BGR3, 1, 1), dp = project(FOURCC_LUT8, 1, 1);
        const int distinct = 1 + int(rng() % (round % 2 ? 6 : 200));
        std::vector<PaletteEntry> colours(static_cast<size_t>(distinct));
        for (PaletteEntry& e : colours)
            e = PaletteEntry{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
        for (int i = 0; i < 256; ++i)
            dp.palette[i] = colours[rng() % colours.size()];
        struct RGB {
            int r, g, b;
        };
        std::vector<RGB> asked;
        for (int group = 0; group < 6; ++group) {
            const RGB centre{int(8 + rng() % 240), int(8 + rng() % 240), int(8 + rng() % 240)};
            for (const auto& o : offsets)
                if (rng() % 3 != 0 && (o[0] | o[1] | o[2]) != 0)
                    dp.palette[rng() % 256] = PaletteEntry{byte(centre.r + o[0]), byte(centre.g + o[1]),
                                                           byte(centre.b + o[2]), 0};
            asked.push_back(centre);
        }
        for (int i = 0; i < 256; ++i)
            dp.palette[i].zero = uint8_t(rng());
        for (int k = 0; k < 400; ++k)
            asked.push_back({int(rng() % 256), int(rng() % 256), int(rng() % 256)});
        ZTCSpaceConverter c;
        ASSERT_EQ(c.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
        pixelref::CellNearest want(dp.palette);
        for (const RGB& a : asked)
            ASSERT_EQ(c.getColorIndex(a.r, a.g, a.b, reinterpret_cast<uint8_t*>(dp.palette)), want(a.r, a.g, a.b))
                << "colour " << a.r << "," << a.g << "," << a.b << " round " << round;
    }
}

} // namespace
