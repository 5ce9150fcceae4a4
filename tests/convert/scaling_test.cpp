// Nearest and bilinear scaling through the 24-bit intermediate, and the centred copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ConvertTestSupport.h"
#include "ZTCSpaceConverter.h"

using namespace convert_test;

namespace {

// A BGR3 source whose pixels tell where they come from: blue = column, green = row,
// red = a mix of both.
void fillPositions(const DisplayData& s)
{
    // Each coordinate is cut to a byte, so columns or rows past 255 wrap; for example, column 300
    // gets blue 44.
    for (uint32_t y = 0; y < s.height; ++y) {
        for (uint32_t x = 0; x < s.width; ++x) {
            uint8_t* p = pixelAt(s, x, y, 3);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x * 13 + y * 7) & 0xFF);
        }
    }
}

TEST(Scaling, FactorComesFromTheRoundedBufferWidths)
{
    // 318 pixels lie in a 320-wide buffer; 640 / 320 is exactly 2.
    ProjectData sp = project(FOURCC_BGR3, 318, 200);
    ProjectData dp = project(FOURCC_BGR3, 640, 400);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    // A setup that returns 0 must also report scaling as 1 for this pair; otherwise the frame
    // below would not be compared as a scaled one.
    ASSERT_EQ(converter.scaling, 1u);
    fillPositions(converter.sourcePicture);
    converter.convertFrame();
    // Only every third row is sampled. Source column x / 2 reaches 319 at x = 639, which is a
    // padding column of the rounded buffer that fillPositions also wrote.
    for (uint32_t y = 0; y < 400; y += 3) {
        for (uint32_t x = 0; x < 640; ++x) {
            const uint8_t* p = pixelAt(converter.destPicture, x, y, 3);
            const uint8_t* q = pixelAt(converter.sourcePicture, x / 2, y / 2, 3);
            ASSERT_EQ(std::memcmp(p, q, 3), 0) << x << "," << y;
        }
    }
}

TEST(Scaling, NearestByTwoRepeatsEveryPixelTwiceEachWay)
{
    ProjectData sp = project(FOURCC_LUT8, 4, 3);
    ProjectData dp = project(FOURCC_BGRA, 8, 6);
    // Every index gets a different colour, so any wrong source pixel shows up as a wrong colour.
    for (int i = 0; i < 12; ++i)
        setPalette(sp, i, {i * 20, 255 - i * 20, i});
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    // Indices 0 to 11 are written straight into the bytes, taking the 4-wide rows as packed. This
    // matches the (y / 2) * 4 + x / 2 index read back below; for example, destination (5, 3)
    // expects index 6.
    for (int i = 0; i < 12; ++i)
        converter.sourcePicture.pixels[i] = uint8_t(i);
    converter.convertFrame();
    for (uint32_t y = 0; y < 6; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* p = pixelAt(converter.destPicture, x, y, 4);
            const RGB want = paletteAt(sp, int((y / 2) * 4 + x / 2));
            // BGRA keeps blue first, so the bytes are reversed before comparing with the palette's
            // RGB.
            EXPECT_EQ((RGB{p[2], p[1], p[0]}), want) << x << "," << y;
        }
    }
}

TEST(Scaling, BilinearOfAFlatPictureKeepsItsColour)
{
    ProjectData sp = project(FOURCC_BGR3, 5, 3);
    ProjectData dp = project(FOURCC_BGR3, 13, 11);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 1, nullptr), 0);
    const DisplayData& s = converter.sourcePicture;
    // Stepping by 3 over whole lines also fills the padding columns, so every neighbour the scaler
    // reads holds the same colour.
    for (size_t i = 0; i < size_t(s.bytesPerLine) * s.height; i += 3) {
        s.pixels[i] = 17;
        s.pixels[i + 1] = 200;
        s.pixels[i + 2] = 99;
    }
    converter.convertFrame();
    const DisplayData& d = converter.destPicture;
    // All neighbour differences are zero, so each blend is exactly 17, 200, 99 and truncation
    // cannot lose a unit.
    for (uint32_t y = 0; y < d.height; ++y)
        for (uint32_t x = 0; x < d.width; ++x)
            ASSERT_EQ(std::memcmp(pixelAt(d, x, y, 3), "\x11\xc8\x63", 3), 0) << x << "," << y;
}

// Bilinear sampling as written: float factors over buffer sizes, the right neighbour of the
// last column being the last column again, the last row interpolated horizontally only.
std::vector<uint8_t> referenceBilinear(const DisplayData& s, uint32_t dw, uint32_t dh)
{
    // The output is packed with no row padding and is compared one destination row at a time.
    std::vector<uint8_t> out(size_t(dw) * dh * 3);
    const float horizontal = float(dw) / float(s.width);
    // Both factors use the buffer sizes that the test passes in, not the sizes the project asked
    // for.
    const float vertical = float(dh) / float(s.height);
    for (uint32_t y = 0; y < dh; ++y) {
        const float sy = float(y) / vertical;
        const uint32_t row = uint32_t(sy);
        const float fy = sy - float(row);
        // below is the row where the next destination line starts, not row + 1. Take height 2 to 5
        // (vertical 2.5): y = 1 has row 0 and below 0, so there is no vertical blend, while y = 2
        // has sy 0.8 and below 1, a blend of 0.8. On the last line below equals row, so fy has no
        // effect.
        const uint32_t below = y + 1 < dh ? uint32_t(float(y + 1) / vertical) : row;
        for (uint32_t x = 0; x < dw; ++x) {
            const float t = float(x) / horizontal;
            const uint32_t c = uint32_t(t);
            const float fx = t - float(c);
            // At the last column n equals c, so fx multiplies a zero difference.
            const uint32_t n = std::min(c + 1, s.width - 1);
            for (int ch = 0; ch < 3; ++ch) {
                auto at = [&](uint32_t col, uint32_t r) { return float(pixelAt(s, col, r, 3)[ch]); };
                const float top = at(c, row) + fx * (at(n, row) - at(c, row));
                const float bottom = at(c, below) + fx * (at(n, below) - at(c, below));
                // The cast to int truncates and does not round, so 17.9 becomes 17.
                out[(size_t(y) * dw + x) * 3 + ch] = uint8_t(int(top + fy * (bottom - top)));
            }
        }
    }
    return out;
}

struct ScaleCase {
    uint16_t sw, sh, dw, dh;
};

// Google Test calls this to print the parameter, so a failing case reads as 3x2 to 7x5.
void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.sw << 'x' << c.sh << " to " << c.dw << 'x' << c.dh;
}

class BilinearSizes : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(BilinearSizes, MatchesTheReferenceSampling)
{
    const ScaleCase c = GetParam();
    ProjectData sp = project(FOURCC_BGR3, c.sw, c.sh);
    ProjectData dp = project(FOURCC_BGR3, c.dw, c.dh);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 1, nullptr), 0);
    fillPositions(converter.sourcePicture);
    for (int frame = 0; frame < 2; ++frame) { // the second frame starts from used line buffers
        converter.convertFrame();
        const DisplayData& d = converter.destPicture;
        // The reference uses the converter's own source buffer and the destination buffer sizes,
        // the same sizes the scaler uses.
        const std::vector<uint8_t> want = referenceBilinear(converter.sourcePicture, d.width, d.height);
        for (uint32_t y = 0; y < d.height; ++y)
            ASSERT_EQ(std::memcmp(pixelAt(d, 0, y, 3), want.data() + size_t(y) * d.width * 3, size_t(d.width) * 3), 0)
                << "row " << y;
    }
}

// The cases cover a single pixel that is clamped both ways, a downscale, one destination row where
// every row is the last, growth in height only, and a large upscale.
INSTANTIATE_TEST_SUITE_P(Sizes, BilinearSizes,
                         ::testing::Values(ScaleCase{3, 2, 7, 5}, ScaleCase{1, 1, 3, 3}, ScaleCase{8, 8, 3, 2},
                                           ScaleCase{320, 200, 1024, 768}, ScaleCase{5, 7, 5, 1},
                                           ScaleCase{4, 4, 4, 9}));

TEST(Scaling, DownscalingNearestTakesTheTruncatedColumns)
{
    ProjectData sp = project(FOURCC_BGR3, 12, 6);
    ProjectData dp = project(FOURCC_BGR3, 8, 4);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    fillPositions(converter.sourcePicture);
    converter.convertFrame();
    // Factor 8/12: destination column x comes from source column trunc(x * 1.5).
    const uint32_t columns[] = {0, 1, 3, 4, 6, 7, 9, 10};
    // Rows use the same 1.5 ratio; for example, row 2 gives 3.
    const uint32_t rows[] = {0, 1, 3, 4};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(std::memcmp(pixelAt(converter.destPicture, x, y, 3),
                                  pixelAt(converter.sourcePicture, columns[x], rows[y], 3), 3),
                      0)
                << x << "," << y;
}

TEST(Scaling, YUV9SourceIsRefusedWhenSizesDiffer)
{
    ProjectData sp = project(FOURCC_YUV9, 8, 8);
    ProjectData dp = project(FOURCC_BGR3, 16, 16);
    ZTCSpaceConverter converter;
    // A YUV9 source of a different size is refused for both nearest mode 0 and centred mode 2.
    EXPECT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 1);
    EXPECT_EQ(converter.setupConverter(&sp, &dp, 0, 2, nullptr), 1);
}

TEST(Scaling, EmptySourceIsRefusedRatherThanDividedBy)
{
    ProjectData sp = project(FOURCC_BGR3, 8, 0);
    ProjectData dp = project(FOURCC_BGR3, 8, 8);
    ZTCSpaceConverter converter;
    EXPECT_EQ(converter.setupConverter(&sp, &dp, 0, 1, nullptr), 1);
    // A converter whose setup was refused must still survive a convertFrame call.
    converter.convertFrame();
}

// ---- centred copy

TEST(Centred, SmallerPictureSitsInTheMiddleOfALargerOne)
{
    ProjectData sp = project(FOURCC_BGR3, 2, 2);  // buffer 4 x 2
    ProjectData dp = project(FOURCC_BGRA, 10, 7); // buffer 12 x 7
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 2, nullptr), 0);
    fillPositions(converter.sourcePicture);
    const DisplayData& d = converter.destPicture;
    // The 0x77 fill shows any byte written outside the centred area.
    std::memset(d.pixels, 0x77, size_t(d.bytesPerLine) * d.height);
    converter.convertFrame();
    // Here top = (7 - 2) / 2 = 2 and left = (12 - 4) / 2 = 4. The offsets use buffer widths, so
    // the source's two padding columns are copied too.
    const uint32_t top = (7 - 2) / 2, left = (12 - 4) / 2;
    for (uint32_t y = 0; y < d.height; ++y) {
        for (uint32_t x = 0; x < d.width; ++x) {
            const uint8_t* p = pixelAt(d, x, y, 4);
            const bool inside = y >= top && y < top + 2 && x >= left && x < left + 4;
            if (inside) {
                const uint8_t* q = pixelAt(converter.sourcePicture, x - left, y - top, 3);
                // A BGR3 pixel placed in BGRA gets 0 as its fourth byte.
                EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{q[0], q[1], q[2], 0})) << x << "," << y;
            } else {
                EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(4, 0x77)) << x << "," << y;
            }
        }
    }
}

TEST(Centred, LargerPictureIsRefusedInsteadOfWrittenPastTheDestination)
{
    const std::pair<ProjectData, ProjectData> table[] = {
        {project(FOURCC_BGR3, 16, 16), project(FOURCC_BGR3, 8, 8)},
        {project(FOURCC_BGR3, 8, 16), project(FOURCC_BGR3, 16, 8)},  // taller only
        {project(FOURCC_BGR3, 16, 4), project(FOURCC_BGR3, 8, 8)},   // wider only
    };
    // Each pair is copied, so the addresses passed to setup belong to this iteration's copies.
    for (auto [sp, dp] : table) {
        ZTCSpaceConverter converter;
        EXPECT_EQ(converter.setupConverter(&sp, &dp, 0, 2, nullptr), 1) << sp.width << "x" << sp.height;
        // After a refusal, convertFrame must not write past the smaller destination.
        converter.convertFrame();
    }
}

TEST(Centred, EqualSizesAreADirectCopy)
{
    ProjectData sp = project(FOURCC_BGR3, 4, 2);
    ProjectData dp = project(FOURCC_BGR3, 4, 2);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 2, nullptr), 0);
    fillPositions(converter.sourcePicture);
    converter.convertFrame();
    // 24 bytes is two 4-pixel BGR3 lines, so this compares the whole picture.
    EXPECT_EQ(std::memcmp(converter.sourcePicture.pixels, converter.destPicture.pixels, 24), 0);
}

} // namespace

namespace {

TEST(Scaling, TakesPrecedenceOverErrorDiffusion)
{
    std::vector<uint8_t> results[2];
    for (int diffusion : {0, 1}) {
        ProjectData sp = project(FOURCC_BGR3, 6, 4);
        ProjectData dp = project(FOURCC_LUT8, 12, 8);
        // A full 256-entry palette gives every source colour something to match.
        for (int i = 0; i < 256; ++i)
            setPalette(dp, i, {i, (i * 5) & 0xFF, 255 - i});
        ZTCSpaceConverter converter;
        ASSERT_EQ(converter.setupConverter(&sp, &dp, diffusion, 0, nullptr), 0);
        // errorDiffusion still records the request, yet the output below must be the same either
        // way.
        EXPECT_EQ(converter.errorDiffusion, uint32_t(diffusion));
        fillPositions(converter.sourcePicture);
        converter.convertFrame();
        // 12 × 8 bytes covers the whole LUT8 destination at one byte per pixel.
        results[diffusion].assign(converter.destPicture.pixels, converter.destPicture.pixels + 12 * 8);
    }
    EXPECT_EQ(results[0], results[1]);
}

} // namespace
