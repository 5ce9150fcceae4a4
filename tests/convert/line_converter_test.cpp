// Every line converter against the pixel formulas evaluated here, pixel by pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "ConvertTestSupport.h"
#include "ZTCSpaceConverter.h"

using namespace convert_test;

namespace {

// The seven formats whose 49 ordered pairs are checked against the supported list.
const uint32_t formats[] = {FOURCC_LUT8, FOURCC_R555, FOURCC_R565, FOURCC_BGR3, FOURCC_RGB3, FOURCC_BGRA, FOURCC_YUV9};

using Pair = pixelref::Pair;

const auto& supported = pixelref::supportedPairs;


// Linear search of the list; a pair counts only with both formats in that order.
bool isSupported(uint32_t from, uint32_t to)
{
    for (const Pair& p : supported) {
        if (p.from == from && p.to == to)
            return true;
    }
    return false;
}

// The four bytes of the code in memory order, used in failure messages and test names.
std::string name(uint32_t fourcc) { return std::string(reinterpret_cast<const char*>(&fourcc), 4); }


// For every ordered pair of the seven formats, a line converter must exist exactly for the listed
// pairs, neither more nor fewer.
TEST(LineConverters, ExactlyTheListedPairsExist)
{
    ZTCSpaceConverter converter;
    for (uint32_t from : formats) {
        for (uint32_t to : formats) {
            EXPECT_EQ(converter.getLineConverter(from, to) != nullptr, isSupported(from, to))
                << name(from) << " -> " << name(to);
        }
    }
}

// Each unlisted pair must make setup return 1 and leave the converter not ready; convertFrame is
// then still called on the unready converter.
TEST(LineConverters, UnsupportedPairsAreRefusedAndConvertNothing)
{
    for (uint32_t from : formats) {
        for (uint32_t to : formats) {
            if (isSupported(from, to))
                continue;
            ProjectData source = project(from, 4, 4);
            ProjectData dest = project(to, 4, 4);
            ZTCSpaceConverter converter;
            EXPECT_EQ(converter.setupConverter(&source, &dest, 0, 0, nullptr), 1) << name(from) << " -> " << name(to);
            EXPECT_FALSE(converter.isReady());
            converter.convertFrame();
        }
    }
}

// Colours in distinct 5-5-5 cells, none of them in black's cell.
const RGB colours[] = {{255, 255, 255}, {255, 0, 0},   {0, 255, 0},    {0, 0, 255},    {200, 100, 50},
                       {17, 34, 51},    {128, 128, 128}, {250, 5, 130}, {64, 192, 32}, {9, 9, 9},
                       {100, 200, 255}, {33, 66, 99},  {240, 240, 16}, {77, 11, 200}};
// Must match the number of entries in colours.
constexpr int colourCount = 14;

// What the source pixel holds, as each format stores it.
struct SourcePixel {
    RGB colour;    // the colour a nearest search is asked for
    uint16_t word; // R555 only
};

// Converts a filled picture for one supported pair and checks every pixel against the formulas in
// expected.
class PairConversion : public ::testing::TestWithParam<Pair> {
protected:
    void convertAndCheck(uint16_t width);

    // A picture of `width` x 2 pixels cycling through the colours; the padding of the
    // rounded-up buffer width stays zero.
    void fillSource(ZTCSpaceConverter& converter, ProjectData& sp, uint32_t width)
    {
        // Source palette entries 1 to 14 hold the colours and entry 0 stays black from project(),
        // so LUT8 pixels use indices 1 to 14 and never 0; k runs on from row to row, so with width
        // 7 the second row starts at the eighth colour.
        const DisplayData& s = converter.sourcePicture;
        for (int i = 1; i <= colourCount; ++i)
            setPalette(sp, i, colours[i - 1]);
        int k = 0;
        for (uint32_t y = 0; y < 2; ++y) {
            for (uint32_t x = 0; x < width; ++x, ++k) {
                const RGB c = colours[k % colourCount];
                switch (sp.colorSpace) {
                case FOURCC_LUT8:
                    *pixelAt(s, x, y, 1) = uint8_t(k % colourCount + 1);
                    break;
                case FOURCC_R555:
                    // Bit 15 is set on every other pixel: readers ignore it.
                    putWordAt(s, x, y, uint16_t((k & 1) << 15 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3));
                    break;
                case FOURCC_BGR3: {
                    uint8_t* p = pixelAt(s, x, y, 3);
                    p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
                    break;
                }
                case FOURCC_BGRA: {
                    uint8_t* p = pixelAt(s, x, y, 4);
                    // The alpha 0x5A marks BGRA sources, so a BGRA to BGRA copy can be told apart
                    // from one that makes its own alpha.
                    p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r), p[3] = 0x5A;
                    break;
                }
                }
            }
        }
    }

    // R555 is widened by moving each 5-bit field to the top of its byte with the low three bits
    // zero, so 0x7FFF reads as (248, 248, 248); the default case reads B, G, R from the first
    // three bytes.
    static SourcePixel readSource(const ProjectData& sp, const uint8_t* p)
    {
        switch (sp.colorSpace) {
        case FOURCC_LUT8:
            return {paletteAt(sp, p[0]), 0};
        case FOURCC_R555: {
            const uint16_t w = uint16_t(p[0] | p[1] << 8);
            // The masks drop bit 15 along with the neighbouring fields, so flagged and unflagged
            // pixels give the same colour.
            return {{(w >> 7) & 0xF8, (w >> 2) & 0xF8, (w << 3) & 0xF8}, w};
        }
        default:
            return {{p[2], p[1], p[0]}, 0};
        }
    }

    // The destination bytes of one pixel by the written formulas.
    static std::vector<uint8_t> expected(const ProjectData& sp, const uint8_t* p, const uint8_t* before,
                                         uint32_t to, CachedNearest& nearest)
    {
        const SourcePixel s = readSource(sp, p);
        const RGB c = s.colour;
        const uint32_t from = sp.colorSpace;
        auto word = [](uint32_t w) { return std::vector<uint8_t>{uint8_t(w), uint8_t(w >> 8)}; };
        switch (to) {
        case FOURCC_LUT8:
            return {uint8_t(nearest(c))};
        case FOURCC_R565:
            // From a palette, the 8-bit colour keeps its top 5, 6 and 5 bits for red, green and
            // blue.
            if (from == FOURCC_LUT8)
                return word((c.r & 0xF8) << 8 | (c.g & 0xFC) << 3 | c.b >> 3);
            // From R555, red and green each move up one place and green's new lowest bit is 0; bit
            // 15 is dropped, so 0x7FFF becomes 0xFFDF.
            if (from == FOURCC_R555)
                return word(((s.word >> 10) & 0x1F) << 11 | ((s.word >> 5) & 0x1F) << 6 | (s.word & 0x1F));
            return word((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
        case FOURCC_R555:
            // An R555 copy keeps the word whole, bit 15 included.
            if (from == FOURCC_R555)
                return word(s.word);
            return word((c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3);
        case FOURCC_BGR3:
            return {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r)};
        case FOURCC_BGRA:
            if (from == FOURCC_BGRA)
                return {p[0], p[1], p[2], p[3]};
            // Alpha is 0 from BGR3; from any other source the byte the destination held before,
            // the 0xEE fill, stays.
            return {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), from == FOURCC_BGR3 ? uint8_t(0) : before[3]};
        }
        return {};
    }
};

TEST_P(PairConversion, EveryPixelFollowsItsFormula)
{
    // Short rows go pixel by pixel; long ones take the vector paths where there are some.
    for (uint16_t width : {7, 45, 1})
        convertAndCheck(width);
}

void PairConversion::convertAndCheck(uint16_t width)
{
    const Pair pair = GetParam();
    ProjectData sp = project(pair.from, width, 2);
    ProjectData dp = project(pair.to, width, 2);
    // A destination palette near, not equal to, the source colours, and far colours beyond.
    for (int i = 0; i < 256; ++i)
        setPalette(dp, i, {(i * 37) & 0xFF, (i * 91) & 0xFF, (255 - i)});
    setPalette(dp, 0, {0, 0, 0});
    // Entries 21 to 34 sit near the fourteen colours, with red up 3 and green down 2 and both
    // clamped to 0..255, so (200, 100, 50) gets (203, 98, 50).
    for (int i = 1; i <= colourCount; ++i) {
        const RGB c = colours[i - 1];
        setPalette(dp, 20 + i, {std::min(c.r + 3, 255), std::max(c.g - 2, 0), c.b});
    }

    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    fillSource(converter, sp, width);
    const DisplayData& d = converter.destPicture;
    // Every destination byte starts at 0xEE and before keeps a copy, so bytes a converter leaves
    // alone, such as BGRA alpha from a palette source, can be checked.
    std::memset(d.pixels, 0xEE, size_t(d.bytesPerLine) * d.height);
    const std::vector<uint8_t> before(d.pixels, d.pixels + size_t(d.bytesPerLine) * d.height);

    converter.convertFrame();

    // Bytes per pixel locate each pixel, and rows use each picture's own bytesPerLine, so padding
    // bytes are never compared.
    const int sb = ZTModuleBase::bytesPerPixelOf(pair.from);
    const int db = ZTModuleBase::bytesPerPixelOf(pair.to);
    // Built after the conversion from the same destination palette, so its per-cell answers follow
    // the converter's pixel order.
    CachedNearest nearest(dp);
    for (uint32_t y = 0; y < d.height; ++y) {
        for (uint32_t x = 0; x < d.width; ++x) {
            const size_t at = size_t(y) * d.bytesPerLine + size_t(x) * db;
            const std::vector<uint8_t> want =
                expected(sp, pixelAt(converter.sourcePicture, x, y, sb), before.data() + at, pair.to, nearest);
            const std::vector<uint8_t> got(d.pixels + at, d.pixels + at + db);
            ASSERT_EQ(got, want) << name(pair.from) << " -> " << name(pair.to) << " width " << width << " at " << x
                                 << "," << y;
        }
    }
}

// Test names join the two format names with "to"; the last three entries of the list are not run
// here.
INSTANTIATE_TEST_SUITE_P(AllRowConverters, PairConversion,
                         ::testing::ValuesIn(std::begin(supported), std::end(supported) - 3),
                         [](const auto& info) { return name(info.param.from) + "to" + name(info.param.to); });

// A one-pixel picture in, the destination bytes out.
std::vector<uint8_t> convertOne(uint32_t from, std::vector<uint8_t> pixel, uint32_t to)
{
    // A refused set-up returns no bytes, so a refused pair fails the comparison with an empty
    // result.
    ProjectData sp = project(from, 1, 1);
    ProjectData dp = project(to, 1, 1);
    ZTCSpaceConverter converter;
    if (converter.setupConverter(&sp, &dp, 0, 0, nullptr) != 0)
        return {};
    // The bytes go in as stored: BGR3 as blue, green, red and R555 low byte first.
    std::memcpy(converter.sourcePicture.pixels, pixel.data(), pixel.size());
    converter.convertFrame();
    const int db = ZTModuleBase::bytesPerPixelOf(to);
    return {converter.destPicture.pixels, converter.destPicture.pixels + db};
}

TEST(LineConverters, KnownPixels)
{
    struct Known {
        uint32_t from;
        std::vector<uint8_t> in;
        uint32_t to;
        std::vector<uint8_t> out;
    };
    // BGR3 bytes are blue, green, red, so {0, 0, 255} is pure red, and R565 0xF800 is stored low
    // byte first as {0x00, 0xF8}.
    const Known table[] = {
        {FOURCC_R555, {0xFF, 0x7F}, FOURCC_R565, {0xDF, 0xFF}},     // green's lowest bit stays 0
        {FOURCC_R555, {0xFF, 0xFF}, FOURCC_R565, {0xDF, 0xFF}},     // bit 15 is ignored
        {FOURCC_BGR3, {255, 255, 255}, FOURCC_R555, {0xFF, 0x7F}},
        {FOURCC_BGR3, {255, 255, 255}, FOURCC_R565, {0xFF, 0xFF}},
        {FOURCC_BGR3, {0, 0, 255}, FOURCC_R565, {0x00, 0xF8}},      // pure red
        {FOURCC_BGR3, {0, 255, 0}, FOURCC_R565, {0xE0, 0x07}},      // pure green
        {FOURCC_BGR3, {255, 0, 0}, FOURCC_R565, {0x1F, 0x00}},      // pure blue
        {FOURCC_BGR3, {0, 0, 255}, FOURCC_R555, {0x00, 0x7C}},
        {FOURCC_R555, {0xFF, 0x7F}, FOURCC_BGR3, {0xF8, 0xF8, 0xF8}}, // no bit replication
        {FOURCC_R555, {0x00, 0x7C}, FOURCC_BGR3, {0, 0, 0xF8}},
        {FOURCC_BGRA, {1, 2, 3, 4}, FOURCC_BGR3, {1, 2, 3}},
        {FOURCC_BGRA, {255, 255, 255, 9}, FOURCC_R565, {0xFF, 0xFF}},
        {FOURCC_BGR3, {10, 20, 30}, FOURCC_BGRA, {10, 20, 30, 0}},
    };
    for (const Known& k : table)
        EXPECT_EQ(convertOne(k.from, k.in, k.to), k.out) << name(k.from) << " -> " << name(k.to);
}

// Palette entry 5 copies entry 2, so with identical palettes index 5 comes out as 2 and every
// other index keeps its value.
TEST(LineConverters, IdenticalPalettesKeepIndicesExceptForEarlierDuplicates)
{
    ProjectData sp = project(FOURCC_LUT8, 8, 1);
    for (int i = 0; i < 8; ++i)
        setPalette(sp, i, {i * 32, 255 - i * 32, (i * 80) & 0xFF});
    setPalette(sp, 5, paletteAt(sp, 2));
    ProjectData dp = sp;
    dp.colorSpace = FOURCC_LUT8;
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    for (int i = 0; i < 8; ++i)
        converter.sourcePicture.pixels[i] = uint8_t(i);
    converter.convertFrame();
    const std::vector<uint8_t> got(converter.destPicture.pixels, converter.destPicture.pixels + 8);
    EXPECT_EQ(got, (std::vector<uint8_t>{0, 1, 2, 3, 4, 2, 6, 7}));
}

// The palette changes after set-up and between frames; byte 2 of a BGRA pixel is red, so the
// second frame shows the new red 7.
TEST(LineConverters, SourcePaletteChangesBetweenFramesAreSeen)
{
    ProjectData sp = project(FOURCC_LUT8, 4, 1);
    ProjectData dp = project(FOURCC_BGRA, 4, 1);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    setPalette(sp, 0, {1, 2, 3});
    converter.convertFrame();
    EXPECT_EQ(converter.destPicture.pixels[2], 1);
    setPalette(sp, 0, {7, 8, 9});
    converter.convertFrame();
    EXPECT_EQ(converter.destPicture.pixels[2], 7);
}

// ---- YUV9

TEST(YUV9, MidLumaWithNeutralAndOffChroma)
{
    ZTCSpaceConverter converter;
    uint32_t r, g, b;
    // Chroma 128 gives (129, 127, 129) and chroma 127 gives (127, 129, 127), so neither comes out
    // as plain grey.
    converter.yuv_to_rgb(128, 128, 128, &r, &g, &b);
    EXPECT_EQ((RGB{int(r), int(g), int(b)}), (RGB{129, 127, 129}));
    converter.yuv_to_rgb(128, 127, 127, &r, &g, &b);
    EXPECT_EQ((RGB{int(r), int(g), int(b)}), (RGB{127, 129, 127}));
    // The one pair where single-precision products give another green than double ones.
    converter.yuv_to_rgb(128, 174, 152, &r, &g, &b);
    EXPECT_EQ(int(g), 128 - 34);
}

// Luma 100 against all 65536 chroma pairs, each checked against the reference tables; the first
// mismatch stops the test.
TEST(YUV9, EveryChromaPairMatchesTheTables)
{
    ZTCSpaceConverter converter;
    YUVReference reference;
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
            uint32_t r, g, b;
            converter.yuv_to_rgb(100, u, v, &r, &g, &b);
            ASSERT_EQ((RGB{int(r), int(g), int(b)}), reference(100, u, v)) << u << "," << v;
        }
    }
}

// A YUV9 picture with its planes laid out as the format says; expected colours from the
// reference tables with one chroma sample per 4 x 4 block.
struct YUV9Picture {
    uint32_t width, height; // buffer sizes
    std::vector<uint8_t> bytes;

    void fill(uint8_t* planes) const { std::memcpy(planes, bytes.data(), bytes.size()); }
    // The planes as read here: luma first, width x height bytes, then V and then U, each a
    // sixteenth of that size; pixel (5, 6) in an 8-wide buffer uses block 1 x 2 + 1 = 3.
    RGB colourAt(uint32_t x, uint32_t y) const
    {
        static const YUVReference reference;
        const size_t luma = size_t(width) * height;
        const size_t block = size_t(y / 4) * (width / 4) + x / 4;
        const uint8_t v = bytes[luma + block];
        const uint8_t u = bytes[luma + luma / 16 + block];
        return reference(bytes[size_t(y) * width + x], u, v);
    }
};

YUV9Picture makeYUV9(uint32_t width, uint32_t height)
{
    // The pattern (i x 97 + 13) mod 256 gives varied luma and chroma; for example, byte 0 is 13
    // and byte 1 is 110.
    YUV9Picture p{width, height, std::vector<uint8_t>(size_t(width) * height * 2)};
    for (size_t i = 0; i < p.bytes.size(); ++i)
        p.bytes[i] = uint8_t((i * 97 + 13) & 0xFF);
    return p;
}

class YUV9Destinations : public ::testing::TestWithParam<uint32_t> {};

// For each size the planes are laid out over the converter's own buffer, whose width and height
// may exceed the picture's, and only pixels inside the picture are checked; BGRA alpha must keep
// the 0xEE fill.
TEST_P(YUV9Destinations, WholePictureConvertsOnTheFirstLine)
{
    const uint32_t to = GetParam();
    for (const auto& [w, h] : {std::pair<uint16_t, uint16_t>{8, 8}, {6, 6}, {1, 1}, {16, 12}}) {
        ProjectData sp = project(FOURCC_YUV9, w, h);
        ProjectData dp = project(to, w, h);
        for (int i = 0; i < 256; ++i)
            setPalette(dp, i, {i, (i * 7) & 0xFF, 255 - i});
        ZTCSpaceConverter converter;
        ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
        const YUV9Picture picture = makeYUV9(converter.sourcePicture.width, converter.sourcePicture.height);
        picture.fill(converter.sourcePicture.pixels);
        const DisplayData& d = converter.destPicture;
        std::memset(d.pixels, 0xEE, size_t(d.bytesPerLine) * d.height);
        converter.convertFrame();

        CachedNearest nearest(dp);
        const int db = ZTModuleBase::bytesPerPixelOf(to);
        for (uint32_t y = 0; y < d.height; ++y) {
            for (uint32_t x = 0; x < d.width; ++x) {
                const RGB c = picture.colourAt(x, y);
                const uint8_t* p = pixelAt(d, x, y, db);
                if (to == FOURCC_LUT8) {
                    ASSERT_EQ(p[0], nearest(c)) << w << "x" << h << " at " << x << "," << y;
                } else {
                    ASSERT_EQ((RGB{p[2], p[1], p[0]}), c) << w << "x" << h << " at " << x << "," << y;
                    if (to == FOURCC_BGRA) {
                        ASSERT_EQ(p[3], 0xEE);
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, YUV9Destinations, ::testing::Values(FOURCC_BGR3, FOURCC_BGRA, FOURCC_LUT8),
                         [](const auto& info) { return name(info.param); });

// ---- the second set-up form: caller buffers, possibly with longer rows

TEST(CallerBuffers, LongerDestinationRowsKeepTheirTail)
{
    // A 3 x 2 BGR3 picture with 9-byte rows goes into 40-byte rows: the second row starts at byte
    // 40 and gets three pixels with alpha 0, while bytes 12 to 39 of the first row keep 0xEE.
    std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::vector<uint8_t> screen(2 * 40, 0xEE);
    DisplayData s{source.data(), 3, 2, 9};
    DisplayData d{screen.data(), 3, 2, 40};
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(FOURCC_BGR3, FOURCC_BGRA, 0, 0, &s, &d, nullptr), 0);
    converter.convertFrame();
    const std::vector<uint8_t> row1(screen.begin() + 40, screen.begin() + 52);
    EXPECT_EQ(row1, (std::vector<uint8_t>{10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0}));
    EXPECT_EQ(screen[12], 0xEE);
    EXPECT_EQ(screen[39], 0xEE);
}

// The second DisplayData pair has other sizes and rows, yet width and bytesPerLine stay as set up;
// the frame is read from b and written to out2, while out1 stays zero.
TEST(CallerBuffers, UpdateDisplaysMovesOnlyThePixelAddresses)
{
    std::vector<uint8_t> a(16, 1), b(16, 2), out1(32, 0), out2(32, 0);
    DisplayData s{a.data(), 4, 1, 12};
    DisplayData d{out1.data(), 4, 1, 16};
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(FOURCC_BGR3, FOURCC_BGRA, 0, 0, &s, &d, nullptr), 0);
    DisplayData s2{b.data(), 99, 99, 1};
    DisplayData d2{out2.data(), 99, 99, 1};
    converter.updateDisplays(&s2, &d2);
    EXPECT_EQ(converter.sourcePicture.width, 4u);
    EXPECT_EQ(converter.destPicture.bytesPerLine, 16u);
    converter.convertFrame();
    EXPECT_EQ(out1[0], 0);
    EXPECT_EQ(out2[0], 2);
}

// Each entry must make the set-up form with caller buffers return 1.
TEST(CallerBuffers, RefusedCombinations)
{
    std::vector<uint8_t> src(4096), dst(4096);
    ProjectData palette = project(FOURCC_LUT8, 4, 4);
    struct Refusal {
        const char* what;
        uint32_t from, to;
        DisplayData s, d;
        int scaleType;
        ProjectData* sourceProject;
    };
    // For example, eight BGR3 pixels need 24 bytes but those source rows give 12, and four BGRA
    // pixels need 16 bytes where those destination rows give 8.
    const Refusal table[] = {
        {"no palette to map to", FOURCC_BGR3, FOURCC_LUT8, {src.data(), 4, 4, 12}, {dst.data(), 4, 4, 4}, 0, nullptr},
        {"palette source without palette", FOURCC_LUT8, FOURCC_BGRA, {src.data(), 4, 4, 4}, {dst.data(), 4, 4, 16}, 0, nullptr},
        {"centring", FOURCC_BGR3, FOURCC_BGRA, {src.data(), 4, 4, 12}, {dst.data(), 8, 8, 32}, 2, nullptr},
        {"YUV9 into longer rows", FOURCC_YUV9, FOURCC_BGRA, {src.data(), 8, 8, 16}, {dst.data(), 8, 8, 40}, 0, nullptr},
        {"YUV9 scaled", FOURCC_YUV9, FOURCC_BGRA, {src.data(), 8, 8, 16}, {dst.data(), 16, 16, 64}, 0, nullptr},
        {"rows shorter than their pixels", FOURCC_BGR3, FOURCC_BGRA, {src.data(), 8, 2, 12}, {dst.data(), 8, 2, 32}, 0, nullptr},
        {"destination rows too short", FOURCC_BGR3, FOURCC_BGRA, {src.data(), 4, 2, 12}, {dst.data(), 4, 2, 8}, 0, nullptr},
        {"empty source scaled", FOURCC_BGR3, FOURCC_BGRA, {src.data(), 0, 0, 0}, {dst.data(), 8, 8, 32}, 1, nullptr},
        {"unsupported pair", FOURCC_R565, FOURCC_BGRA, {src.data(), 4, 4, 8}, {dst.data(), 4, 4, 16}, 0, &palette},
    };
    for (Refusal r : table) {
        ZTCSpaceConverter converter;
        EXPECT_EQ(converter.setupConverter(r.from, r.to, 0, r.scaleType, &r.s, &r.d, r.sourceProject), 1) << r.what;
    }
}

// A refused second set-up leaves the converter unable to convert even though the first set-up
// succeeded, so convertFrame leaves the 0xEE fill in place.
TEST(CallerBuffers, FailedSetUpAgainConvertsNothing)
{
    std::vector<uint8_t> source(48, 7), dest(64, 0xEE);
    DisplayData s{source.data(), 4, 4, 12};
    DisplayData d{dest.data(), 4, 4, 16};
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(FOURCC_BGR3, FOURCC_BGRA, 0, 0, &s, &d, nullptr), 0);
    ASSERT_EQ(converter.setupConverter(FOURCC_R565, FOURCC_BGRA, 0, 0, &s, &d, nullptr), 1);
    converter.convertFrame();
    EXPECT_EQ(dest[0], 0xEE);
}

} // namespace
