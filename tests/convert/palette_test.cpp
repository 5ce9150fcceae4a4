// Palette building from marked colour cells, median cut and the cached nearest search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "ConvertTestSupport.h"
#include "ZTCSpaceConverter.h"

using namespace convert_test;

namespace {

// Rebuilds a colour from a 15-bit cell key: bits 10 to 14 become red, bits 5 to 9 green and bits 0
// to 4 blue, each in the top five bits of its byte. For example, the cell of {200, 100, 50} gives
// {200, 96, 48}, because the low three bits of each channel are lost.
RGB representative(uint32_t key) { return {int((key >> 7) & 0xF8), int((key >> 2) & 0xF8), int((key << 3) & 0xF8)}; }

// A converter from a BGR3 picture to a LUT8 target whose palette holds a sentinel.
struct Gathering {
    // The source project; the pixels the tests write go to converter.sourcePicture, not to this.
    ProjectData sp;
    // The destination project, whose palette receives what createDestColourTable writes.
    ProjectData dp;
    ZTCSpaceConverter converter;

    Gathering(uint16_t width, uint16_t height, int diffusion = 0)
        : sp(project(FOURCC_BGR3, width, height))
        , dp(project(FOURCC_LUT8, width, height))
    {
        // Fills the palette with 0xAB before set-up, so the tests can tell which entries and
        // fourth bytes the palette builders actually wrote.
        std::memset(dp.palette, 0xAB, sizeof(dp.palette));
        // Zero means set-up succeeded; it runs with scaling mode 0 and no caller buffers.
        EXPECT_EQ(converter.setupConverter(&sp, &dp, diffusion, 0, nullptr), 0);
    }
    // Stores the colour in blue, green, red byte order, the layout BGR3 uses in the buffer.
    void set(uint32_t x, uint32_t y, RGB c)
    {
        uint8_t* p = pixelAt(converter.sourcePicture, x, y, 3);
        p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
    }
    RGB at(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = pixelAt(converter.sourcePicture, x, y, 3);
        return {p[2], p[1], p[0]};
    }
    // The marking pass must come first: createDestColourTable builds the palette from the cells
    // that addDisplayToLUT counted in cellCount.
    void build()
    {
        converter.addDisplayToLUT(FOURCC_BGR3, &converter.sourcePicture);
        converter.createDestColourTable();
    }
};

TEST(PaletteBuilding, OneColourGivesItsCellsRepresentative)
{
    Gathering g(4, 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            g.set(x, y, {200, 100, 50});
    g.build();
    // Eight equal pixels on a width of 4 leave no padding, so only one cell is marked.
    EXPECT_EQ(g.converter.cellCount, 1u);
    // Entry 0 holds the cell's representative, and its fourth byte is written as 0.
    EXPECT_EQ(std::vector<uint8_t>(&g.dp.palette[0].red, &g.dp.palette[0].red + 4), (std::vector<uint8_t>{200, 96, 48, 0}));
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(g.dp.palette[i].red, 0xAB) << i;
}

TEST(PaletteBuilding, PaddingOfARoundedWidthIsMarkedToo)
{
    // The width 318 is rounded up to 320, and the two zeroed padding columns mark black as a
    // second cell.
    Gathering g(318, 2);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 318; ++x)
            g.set(x, y, {255, 255, 255});
    g.build();
    EXPECT_EQ(g.converter.cellCount, 2u);
    // Black has key 0, so it sorts ahead of white's cell.
    EXPECT_EQ(paletteAt(g.dp, 0), (RGB{0, 0, 0}));
    EXPECT_EQ(paletteAt(g.dp, 1), (RGB{248, 248, 248}));
}

TEST(PaletteBuilding, Exactly256CellsComeOutInKeyOrder)
{
    Gathering g(16, 16);
    std::mt19937 random(5);
    std::set<uint32_t> keys;
    while (keys.size() < 256)
        keys.insert(random() & 0x7FFF);
    std::vector<uint32_t> shuffled(keys.begin(), keys.end());
    // Shuffles the keys so that pixel order differs from key order, which is what the check of key
    // order needs.
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (int i = 0; i < 256; ++i) {
        const RGB c = representative(shuffled[i]);
        g.set(i % 16, i / 16, c);
    }
    g.build();
    // With exactly 256 cells the palette is copied straight from the cells, without median cut.
    EXPECT_EQ(g.converter.cellCount, 256u);
    int i = 0;
    // std::set iterates in ascending key order, which is the order the palette entries are
    // expected in.
    for (uint32_t key : keys) {
        ASSERT_EQ(paletteAt(g.dp, i), representative(key)) << i;
        ASSERT_EQ(g.dp.palette[i].zero, 0) << i;
        ++i;
    }
    // Every pixel now maps to its own cell's entry.
    g.converter.convertFrame();
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(paletteAt(g.dp, g.converter.destPicture.pixels[y * 16 + x]), representative(cellOf(g.at(x, y))));
}

TEST(PaletteBuilding, MoreThan256CellsFillEveryEntryByMedianCut)
{
    Gathering g(257, 1); // buffer 260: the padding adds black, 258 cells
    for (uint32_t x = 0; x < 257; ++x)
        g.set(x, 0, representative(x * 127 + 1));
    g.build();
    EXPECT_GT(g.converter.cellCount, 256u);
    std::set<std::tuple<int, int, int>> distinct;
    for (int i = 0; i < 256; ++i) {
        // Median cut writes only red, green and blue, so the sentinel stays in every fourth byte.
        ASSERT_EQ(g.dp.palette[i].zero, 0xAB) << "median cut leaves the fourth byte, entry " << i;
        distinct.insert({g.dp.palette[i].red, g.dp.palette[i].green, g.dp.palette[i].blue});
    }
    EXPECT_EQ(distinct.size(), 256u);
    // None of the 256 entries keeps the sentinel colour, so median cut wrote every entry.
    EXPECT_EQ(distinct.count({0xAB, 0xAB, 0xAB}), 0u);
}

// A photo-like picture: smooth gradients with noise.
void photoLike(Gathering& g, uint32_t width, uint32_t height)
{
    // The fixed seed makes the picture, and therefore the palette, the same on every run.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-12, 12);
    auto clamp = [](int v) { return std::clamp(v, 0, 255); };
    // Red ramps across the width, green down the height, and blue follows the diagonal, offset by
    // 64; each gets noise of up to ±12.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            g.set(x, y,
                  {clamp(int(x * 255 / width) + noise(random)), clamp(int(y * 255 / height) + noise(random)),
                   clamp(int((x + y) * 127 / (width + height)) + 64 + noise(random))});
}

TEST(PaletteBuilding, ManyColoursStayCloseToTheirEntries)
{
    // The third argument turns error diffusion on for this converter.
    Gathering g(128, 96, 1);
    photoLike(g, 128, 96);
    g.build();
    // Far more than 256 cells, so the palette must come from median cut.
    ASSERT_GT(g.converter.cellCount, 1000u);
    g.converter.convertFrame();
    double total = 0;
    int worst = 0;
    for (uint32_t y = 0; y < 96; ++y) {
        for (uint32_t x = 0; x < 128; ++x) {
            const RGB c = g.at(x, y);
            // Brute force without the distance limit: how far the palette really lies.
            int best = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const RGB e = paletteAt(g.dp, i);
                best = std::min(best, (e.r - c.r) * (e.r - c.r) + (e.g - c.g) * (e.g - c.g) + (e.b - c.b) * (e.b - c.b));
            }
            total += best;
            worst = std::max(worst, best);
        }
    }
    // The bounds are on squared distance: no pixel is 40 or more from its nearest entry, and the
    // mean squared distance stays below 144.
    EXPECT_LT(worst, 40 * 40);
    EXPECT_LT(total / (128 * 96), 12 * 12);
}

TEST(PaletteBuilding, ColourTableMarksAllItsEntries)
{
    Gathering g(4, 4);
    ProjectData fixed = project(FOURCC_LUT8, 1, 1);
    // A 3-3-2 table. Red and green levels map to eight distinct top-five-bit values (0, 32, 72,
    // 104, 144, 176, 216, 248), and blue maps to four (0, 80, 168, 248), so all 256 entries fall
    // in different cells.
    for (int i = 0; i < 256; ++i)
        setPalette(fixed, i, {((i >> 5) & 7) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 85});
    g.converter.addColourTableToLUT(reinterpret_cast<uint8_t*>(fixed.palette));
    EXPECT_EQ(g.converter.cellCount, 256u);
}

TEST(PaletteBuilding, FailedMedianCutFallsBackToTheColourCube)
{
    Gathering g(4, 1);
    for (uint32_t x = 0; x < 4; ++x)
        g.set(x, 0, {int(x) * 60, 0, 0});
    g.converter.addDisplayToLUT(FOURCC_BGR3, &g.converter.sourcePicture);
    // Four cells cannot make 256 boxes: pretend more were counted so that median cut runs.
    g.converter.cellCount = 300;
    g.converter.createDestColourTable();
    EXPECT_EQ(paletteAt(g.dp, 0), (RGB{0, 0, 0}));
    // The fallback is a 3-3-2 cube. Entry 32 has red bits 001, which gives 255 * 1 / 7 = 36. Entry
    // 7 has green bits 001, which gives 36, and blue bits 11, which gives 255.
    EXPECT_EQ(paletteAt(g.dp, 32), (RGB{36, 0, 0}));
    EXPECT_EQ(paletteAt(g.dp, 7), (RGB{0, 36, 255}));
    EXPECT_EQ(paletteAt(g.dp, 255), (RGB{255, 255, 255}));
    // Unlike median cut, the cube fallback writes the fourth byte as 0.
    EXPECT_EQ(g.dp.palette[100].zero, 0);
}

TEST(PaletteBuilding, MarksOfEveryFormat)
{
    struct Marking {
        uint32_t format;
        std::vector<uint8_t> pixel; // the first pixel; the rest of the 4 x 1 buffer is zero
        uint32_t cell;
    };
    // R555 bytes 0x34, 0x92 read little-endian as 0x9234, and dropping the top bit leaves cell
    // 0x1234. The LUT8 index 9 is looked up in the source palette, and the BGRA alpha of 77 plays
    // no part.
    const Marking table[] = {
        {FOURCC_BGR3, {50, 100, 200}, cellOf({200, 100, 50})},
        {FOURCC_BGRA, {50, 100, 200, 77}, cellOf({200, 100, 50})},
        {FOURCC_R555, {0x34, 0x92}, 0x1234},
        {FOURCC_LUT8, {9}, cellOf({90, 180, 45})},
    };
    for (const Marking& m : table) {
        ProjectData sp = project(m.format, 4, 1), dp = project(FOURCC_LUT8, 4, 1);
        // Entry 9 of the source palette is only read for the LUT8 case.
        setPalette(sp, 9, {90, 180, 45});
        ZTCSpaceConverter converter;
        ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
        std::memcpy(converter.sourcePicture.pixels, m.pixel.data(), m.pixel.size());
        converter.addDisplayToLUT(m.format, &converter.sourcePicture);
        // Two cells each time: the first pixel's cell and black from the three zeroed pixels.
        EXPECT_EQ(converter.cellCount, 2u) << std::hex << m.format;
        // colourCells holds 1 for a cell that has been marked.
        EXPECT_EQ(converter.colourCells[m.cell], 1) << std::hex << m.format;
        EXPECT_EQ(converter.colourCells[0], 1) << std::hex << m.format;
    }
    // An unknown format marks nothing.
    ProjectData sp = project(FOURCC_BGR3, 4, 1), dp = project(FOURCC_LUT8, 4, 1);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    converter.addDisplayToLUT(FOURCC_R565, &converter.sourcePicture);
    EXPECT_EQ(converter.cellCount, 0u);
}

TEST(PaletteBuilding, YUV9PicturesAreMarkedThroughTheConversion)
{
    ProjectData sp = project(FOURCC_YUV9, 4, 4), dp = project(FOURCC_LUT8, 4, 4);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    std::memset(converter.sourcePicture.pixels, 128, 18); // luma, V and U all 128
    converter.addDisplayToLUT(FOURCC_YUV9, &converter.sourcePicture);
    // The whole uniform picture converts to one colour, so one cell is marked.
    EXPECT_EQ(converter.cellCount, 1u);
    EXPECT_EQ(converter.colourCells[cellOf({129, 127, 129})], 1);
}

// ---- median-cut boxes

TEST(MedianCut, TiedRangesSplitByTheFirstChannel)
{
    ZTCSpaceConverter converter;
    // Ranges 10, 40 and 40: channels 1 and 2 tie above channel 0, and channel 0 wins.
    std::vector<uint8_t> colours = {5, 40, 0, 0, 0, 40, 10, 20, 20, 2, 10, 30};
    // The box starts with no next box, empty channel ranges and no sorted axis, and it covers the
    // four colours in place.
    CMAPBox box{nullptr, {}, CMAPBox::unsortedAxis, colours.data(), 4};
    converter.medianCutCompactBox(&box);
    EXPECT_EQ(box.channel[1].max - box.channel[1].min, 40);
    ASSERT_TRUE(converter.medianCutSplitBox(&box));
    EXPECT_EQ(box.sortedAxis, 0u);
    // Whole triples are reordered in the caller's array, ascending by channel 0.
    EXPECT_EQ(colours, (std::vector<uint8_t>{0, 0, 40, 2, 10, 30, 5, 40, 0, 10, 20, 20}));
    // The split allocates the second box, which the caller must delete.
    delete box.next;
}

TEST(MedianCut, FiveColoursSplitIntoTheThreeSmallestAndTwo)
{
    ZTCSpaceConverter converter;
    // The green values are 50, 10, 40, 20 and 30; the last triple also has blue 1.
    std::vector<uint8_t> colours = {0, 50, 0, 0, 10, 0, 0, 40, 0, 0, 20, 0, 0, 30, 1};
    CMAPBox box{nullptr, {}, CMAPBox::unsortedAxis, colours.data(), 5};
    converter.medianCutCompactBox(&box);
    ASSERT_TRUE(converter.medianCutSplitBox(&box));
    ASSERT_NE(box.next, nullptr);
    EXPECT_EQ(box.count, 3u);
    EXPECT_EQ(box.next->count, 2u);
    EXPECT_EQ(box.channel[1].min, 10);
    EXPECT_EQ(box.channel[1].max, 30);
    EXPECT_EQ(box.next->channel[1].min, 40);
    // After sorting by green, the second box begins at the fourth triple, which is byte 9 of the
    // array.
    EXPECT_EQ(box.next->colours, colours.data() + 9);
    EXPECT_EQ(box.next->sortedAxis, 1u);
    uint8_t mean[3];
    converter.medianCutFindBoxColor(mean, &box);
    EXPECT_EQ(std::vector<uint8_t>(mean, mean + 3), (std::vector<uint8_t>{0, 20, 0})); // 1/3 drops to 0
    delete box.next;
}

TEST(MedianCut, OneColourBoxIsNotSplit)
{
    ZTCSpaceConverter converter;
    std::vector<uint8_t> colours = {1, 2, 3};
    CMAPBox box{nullptr, {}, CMAPBox::unsortedAxis, colours.data(), 1};
    converter.medianCutCompactBox(&box);
    // A box holding one colour cannot be split, so no second box is allocated.
    EXPECT_FALSE(converter.medianCutSplitBox(&box));
    EXPECT_EQ(box.next, nullptr);
}

TEST(MedianCut, FailsWhenTheBoxesRunOutOfColoursAndGuardsItsLimits)
{
    ProjectData sp = project(FOURCC_BGR3, 4, 1), dp = project(FOURCC_LUT8, 4, 1);
    std::memset(dp.palette, 0xAB, sizeof(dp.palette));
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    std::vector<uint8_t> three = {0, 0, 0, 100, 100, 100, 200, 200, 200};
    // It returns 1 because three colours cannot fill 256 boxes.
    EXPECT_EQ(converter.medianCut(three.data(), 3, 256), 1);
    // Two boxes take {0, 100} and {200}. Their means, {50, 50, 50} and {200, 200, 200}, go to
    // entries 0 and 1, and entry 2 is left alone.
    EXPECT_EQ(converter.medianCut(three.data(), 3, 2), 0);
    EXPECT_EQ(paletteAt(dp, 0), (RGB{50, 50, 50}));
    EXPECT_EQ(paletteAt(dp, 1), (RGB{200, 200, 200}));
    EXPECT_EQ(dp.palette[2].red, 0xAB);
    // More boxes than palette entries are never made.
    std::vector<uint8_t> many(3 * 1000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = uint8_t(i * 7);
    EXPECT_EQ(converter.medianCut(many.data(), 1000, 600), 0);
    // An empty list has no mean to write and no box to split.
    EXPECT_EQ(converter.medianCut(many.data(), 0, 1), 0);
    EXPECT_EQ(paletteAt(dp, 0), (RGB{0, 0, 0}));
}

// ---- nearest-colour search

struct NearestCase {
    const char* what;
    // The colour every palette entry gets before the listed entries are written.
    RGB rest; // every entry not listed
    std::vector<std::pair<int, RGB>> entries;
    RGB asked;
    // The palette index getColorIndex must return.
    int expected;
};

// gtest prints the case's label instead of its bytes.
void PrintTo(const NearestCase& c, std::ostream* os) { *os << c.what; }

const RGB black{0, 0, 0};
const RGB white{255, 255, 255};

class NearestColour : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestColour, FindsTheLowestNearestEntryWithin140)
{
    const NearestCase& c = GetParam();
    ProjectData sp = project(FOURCC_BGR3, 1, 1), dp = project(FOURCC_LUT8, 1, 1);
    for (int i = 0; i < 256; ++i)
        setPalette(dp, i, c.rest);
    // Listed entries overwrite the background, so a case can place a colour at any index.
    for (const auto& [index, colour] : c.entries)
        setPalette(dp, index, colour);
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    // The palette is passed as raw bytes of red, green, blue and fourth byte.
    EXPECT_EQ(converter.getColorIndex(c.asked.r, c.asked.g, c.asked.b, reinterpret_cast<uint8_t*>(dp.palette)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestColour,
    ::testing::Values(
        NearestCase{"white against black", black, {}, {255, 255, 255}, 0},
        NearestCase{"white at 3 and 7", black, {{3, {255, 255, 255}}, {7, {255, 255, 255}}}, {255, 255, 255}, 3},
        NearestCase{"exactly 140 away is too far", white, {{0, {200, 0, 0}}, {5, {140, 0, 0}}}, {0, 0, 0}, 0},
        NearestCase{"139 away is taken", white, {{0, {200, 0, 0}}, {5, {139, 0, 0}}}, {0, 0, 0}, 5},
        NearestCase{"nearer entry beyond 140 still gives 0", white, {{9, {0, 0, 250}}}, {0, 0, 100}, 0},
        NearestCase{"ties go to the lower index", white, {{4, {10, 10, 10}}, {2, {30, 10, 10}}}, {20, 10, 10}, 2},
        NearestCase{"exact match beats a nearer lower index", white, {{6, {20, 10, 10}}, {2, {21, 10, 10}}}, {20, 10, 10}, 6}),
    [](const auto& info) {
        std::string name = info.param.what;
        // gtest parameter names may hold only letters, digits and underscores, so every other
        // character becomes an underscore.
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(uint8_t(ch)); }, '_');
        return name;
    });

TEST(NearestColourCache, OneAnswerServesTheWholeCell)
{
    ProjectData sp = project(FOURCC_BGR3, 1, 1), dp = project(FOURCC_LUT8, 1, 1);
    // Every entry becomes white, so only entries 4 and 9 are near the asked colours.
    std::memset(dp.palette, 255, sizeof(dp.palette));
    setPalette(dp, 4, {8, 8, 8});
    setPalette(dp, 9, {15, 15, 15});
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    auto* palette = reinterpret_cast<uint8_t*>(dp.palette);
    // 8 >> 3 and 15 >> 3 are both 1, so both asked colours fall in the same cell.
    EXPECT_EQ(converter.getColorIndex(8, 8, 8, palette), 4);
    // Same cell: the cached answer, although entry 9 is an exact match.
    EXPECT_EQ(converter.getColorIndex(15, 15, 15, palette), 4);
    // Another set-up forgets the answers.
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    // Set-up clears the cache, so the search runs again and finds the exact match.
    EXPECT_EQ(converter.getColorIndex(15, 15, 15, palette), 9);
}

TEST(NearestColourCache, ChannelsOutsideTheByteRangeAreClamped)
{
    ProjectData sp = project(FOURCC_BGR3, 1, 1), dp = project(FOURCC_LUT8, 1, 1);
    setPalette(dp, 3, {0, 255, 255});
    ZTCSpaceConverter converter;
    ASSERT_EQ(converter.setupConverter(&sp, &dp, 0, 0, nullptr), 0);
    // The channels clamp to 0, 255 and 255, which matches entry 3 exactly.
    EXPECT_EQ(converter.getColorIndex(-5, 300, 100000, reinterpret_cast<uint8_t*>(dp.palette)), 3);
}

} // namespace
