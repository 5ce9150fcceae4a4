// The preview's arithmetic without a widget: video area sizes, sound wave lines, decoded
// buffers as images and the save popup's saver names.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AppTestSupport.h"
#include "preview/PreviewPicture.h"

using preview::WaveLine;

namespace {

// One row of the fit table: a panel of panelW x panelH, `used` rows of it taken by the label row
// and slider, a picture of pictureW x pictureH, and the video area expected back.
struct FitCase {
    const char* what;
    int panelW, panelH, used, pictureW, pictureH;
    QSize expected;
};

TEST(PreviewFitSize, Table)
{
    // Worked rows: 600 x 2 / 3 = 400 columns, so 640 x 480 becomes 400 x 300; with 260 - 60 = 200
    // rows left, 320 x 240 becomes 320 x 200 / 240 = 266.7 columns, expected as 267.
    const FitCase cases[] = {
        {"640x480 in a panel 600 wide, two thirds is 400", 600, 1000, 60, 640, 480, {400, 300}},
        {"a small picture is never enlarged", 1000, 1000, 60, 320, 240, {320, 240}},
        {"a picture exactly the room it has", 480, 300, 60, 320, 240, {320, 240}},
        {"height-bound: 200 rows left", 900, 260, 60, 320, 240, {267, 200}},
        {"sound only: no picture", 600, 1000, 60, 0, 0, {0, 0}},
        {"no width, some height", 600, 1000, 60, 0, 240, {0, 0}},
        {"panel lower than label row and slider", 600, 50, 60, 320, 240, {0, 0}},
        {"sound only in a panel too low", 600, 10, 60, 0, 0, {0, 0}},
        {"panel too narrow for one column", 1, 500, 60, 320, 240, {0, 0}},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(preview::fitVideoSize(c.panelW, c.panelH, c.used, c.pictureW, c.pictureH), c.expected) << c.what;
}

// Two little-endian bytes per sample; the cast to uint16_t wraps negatives, so -1 becomes FF FF
// and -32768 becomes 00 80.
std::vector<uint8_t> le16(std::initializer_list<int> samples)
{
    std::vector<uint8_t> bytes;
    for (int s : samples) {
        bytes.push_back(uint8_t(uint16_t(s) & 0xFF));
        bytes.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return bytes;
}

// One waveformLines call: channel count, bits per sample, raw sound bytes, area w x h, and the
// whole vector of lines expected.
struct WaveCase {
    const char* what;
    uint32_t channels, bits;
    std::vector<uint8_t> sound;
    int w, h;
    std::vector<WaveLine> expected;
};

// The expected lines are centred in w - 1 columns: 3 samples with w = 6 start at (5 - 3) / 2 = 1,
// while with w = 4 they fill columns 0 to 2.
TEST(PreviewWaveform, LinesAsTable)
{
    // Heights of 30: the middle is 14.5 and a full swing reaches 14.5 on either side.
    const WaveCase cases[] = {
        {"mono 8-bit: loud, silent, low", 1, 8, {255, 127, 0}, 4, 30, {{0, 0, 29}, {1, 14, 14}, {2, 28, 0}}},
        {"mono 8-bit centred: 3 samples in 5 columns start at 1", 1, 8, {127, 127, 127}, 6, 30,
         {{1, 14, 14}, {2, 14, 14}, {3, 14, 14}}},
        {"mono 16-bit: -1 is the silent line", 1, 16, le16({-1, 32767}), 3, 30, {{0, 14, 14}, {1, 0, 29}}},
        {"stereo 8-bit: mean of 100 and 200", 2, 8, {100, 200}, 2, 30, {{0, 11, 17}}},
        {"stereo 16-bit: mean of 1000 and 3000, then both lowest", 2, 16, le16({1000, 3000, -32768, -32768}), 3, 30,
         {{0, 13, 15}, {1, 28, 0}}},
        {"mono 16-bit 2000 draws as stereo 1000 and 3000", 1, 16, le16({2000}), 2, 30, {{0, 13, 15}}},
        {"no sound bytes", 1, 8, {}, 100, 30, {}},
        {"area 1 pixel wide", 1, 8, {255}, 1, 30, {}},
        {"area 1 pixel high", 1, 8, {255}, 10, 1, {}},
        {"three channels", 3, 8, {1, 2, 3}, 10, 30, {}},
        {"24-bit samples", 1, 24, {1, 2, 3}, 10, 30, {}},
    };
    for (const WaveCase& c : cases) {
        const auto lines = preview::waveformLines(c.channels, c.bits, c.sound.data(), uint32_t(c.sound.size()), c.w, c.h);
        EXPECT_EQ(lines, c.expected) << c.what;
    }
}

// A step of 3 gives 882 / 3 = 294 lines; centred in 300 columns they start at (300 - 294) / 2 = 3
// and end at 3 + 293 = 296.
TEST(PreviewWaveform, StepsThroughMoreSamplesThanColumns)
{
    // 882 bytes of mono 8-bit into 301 columns: every third sample, 294 lines from x 3 to 296.
    std::vector<uint8_t> sound(882);
    // Only indexes 0, 3, 6, ... hold 255, so a full-height line at every x shows no other sample
    // was picked.
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = uint8_t(i % 3 == 0 ? 255 : 0);
    const auto lines = preview::waveformLines(1, 8, sound.data(), uint32_t(sound.size()), 301, 30);
    ASSERT_EQ(lines.size(), 294u);
    EXPECT_EQ(lines.front().x, 3);
    EXPECT_EQ(lines.back().x, 296);
    for (const WaveLine& l : lines)
        ASSERT_EQ(l, (WaveLine{l.x, 0, 29})) << "only samples 0, 3, 6, ... are drawn";
}

PaletteEntry testPalette[256];

// A global whose constructor fills testPalette before any test runs: entry i is (i, 100 + i / 2,
// 255 - i), so index 10 reads (10, 105, 245).
struct PaletteInit {
    PaletteInit()
    {
        for (int i = 0; i < 256; ++i)
            testPalette[i] = {uint8_t(i), uint8_t(100 + i / 2), uint8_t(255 - i), 0};
    }
} paletteInit;

TEST(PreviewBufferToImage, Lut8RowsAreReadThroughTheStride)
{
    // A 6 x 2 picture in rows of 8 bytes: the two padding bytes of row 0 belong to no pixel
    // of row 1, but are drawn as the image's own padding columns.
    uint8_t pixels[16] = {0, 1, 2, 3, 4, 5, 250, 251, 10, 11, 12, 13, 14, 15, 252, 253};
    const DisplayData buffer{pixels, 8, 2, 8};
    const QImage image = preview::bufferToImage(FOURCC_LUT8, buffer, 6, 2, testPalette);
    ASSERT_EQ(image.size(), QSize(8, 2));
    // Row 1 is read from byte 8, past row 0's padding, so its pixels are indexes 10 to 15.
    EXPECT_EQ(image.pixel(0, 1), qRgb(10, 105, 245));
    EXPECT_EQ(image.pixel(5, 1), qRgb(15, 107, 240));
    EXPECT_EQ(image.pixel(6, 0), qRgb(250, 225, 5));
}

// 4 pixels take 12 bytes in BGR3 and 8 in R555, so strides of 16 and 12 each leave 4 spare bytes,
// and row 1 starts at byte 16 and 12.
TEST(PreviewBufferToImage, Bgr3AndR555ThroughTheStride)
{
    // 4 x 2 pictures whose rows carry 4 bytes more than their pixels.
    uint8_t bgr[32] = {};
    const uint8_t firstOfRow1[] = {30, 20, 10}; // blue, green, red
    std::memcpy(bgr + 16, firstOfRow1, 3);
    // Byte 12 lies past pixel 3's bytes 9 to 11, so no pixel of the 4 x 2 picture shows it.
    bgr[12] = 99; // padding of row 0
    const QImage fromBgr = preview::bufferToImage(FOURCC_BGR3, DisplayData{bgr, 4, 2, 16}, 4, 2, testPalette);
    ASSERT_EQ(fromBgr.size(), QSize(4, 2));
    EXPECT_EQ(fromBgr.pixel(0, 1), qRgb(10, 20, 30));
    EXPECT_EQ(fromBgr.pixel(0, 0), qRgb(0, 0, 0));

    uint8_t r555[24] = {};
    // 0x7C1F: red and blue full, green none; 0x03E0 green full; little-endian.
    r555[12] = 0x1F;
    r555[13] = 0x7C;
    r555[14] = 0xE0;
    r555[15] = 0x03;
    const QImage fromR555 = preview::bufferToImage(FOURCC_R555, DisplayData{r555, 4, 2, 12}, 4, 2, testPalette);
    ASSERT_EQ(fromR555.size(), QSize(4, 2));
    // Each 5-bit field is shifted left by 3: 31 becomes 248.
    EXPECT_EQ(fromR555.pixel(0, 1), qRgb(248, 0, 248));
    EXPECT_EQ(fromR555.pixel(1, 1), qRgb(0, 248, 0));
    EXPECT_EQ(fromR555.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(PreviewBufferToImage, ShortBufferFillsOnlyWhatItHolds)
{
    // The loader's buffer has one row of 4 where the project says 4 x 3.
    uint8_t pixels[4] = {7, 7, 7, 7};
    // The image still has 3 rows: row 0 shows index 7 as (7, 103, 248), row 2 shows (0, 100, 255),
    // the colour of index 0.
    const QImage image = preview::bufferToImage(FOURCC_LUT8, DisplayData{pixels, 4, 1, 4}, 4, 3, testPalette);
    ASSERT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixel(0, 0), qRgb(7, 103, 248));
    EXPECT_EQ(image.pixel(0, 2), qRgb(0, 100, 255));
}

TEST(PreviewBufferToImage, NothingToShowGivesNoImage)
{
    uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_TRUE(preview::bufferToImage(FOURCC_RGB3, DisplayData{pixels, 4, 1, 12}, 4, 1, testPalette).isNull());
    EXPECT_TRUE(preview::bufferToImage(FOURCC_LUT8, DisplayData{nullptr, 4, 1, 4}, 4, 1, testPalette).isNull());
    EXPECT_TRUE(preview::bufferToImage(FOURCC_LUT8, DisplayData{pixels, 0, 0, 0}, 0, 0, testPalette).isNull());
}

TEST(PreviewSaveMenu, SaverNames)
{
    // Ids 77, 85 and 91, which the popup gives its three submenus, have no saver name.
    const std::pair<int, const char*> cases[] = {
        {78, "AVI"},  {79, "FLC"},        {80, "FLI"},        {81, "GIF-Anim"}, {82, "MPEG-I"},
        {83, "MPEG"}, {84, "Quicktime"},  {86, "BMP"},        {87, "GIF"},      {88, "JPEG"},
        {89, "TGA"},  {90, "Video Data"}, {92, "MPEG-Audio"}, {93, "WAV"},
    };
    for (const auto& [id, name] : cases) {
        ASSERT_NE(preview::saverName(id), nullptr) << id;
        EXPECT_STREQ(preview::saverName(id), name) << id;
    }
    for (int id : {77, 85, 91, 94, 0, -1})
        EXPECT_EQ(preview::saverName(id), nullptr) << id;
}

TEST(PreviewLogo, BothLogosAre240By180)
{
    // Both depths must give the 240 x 180 size the panel tests expect of the logo area.
    apptest::app();
    EXPECT_EQ(preview::logo(8).size(), QSize(240, 180));
    EXPECT_EQ(preview::logo(24).size(), QSize(240, 180));
}

} // namespace
