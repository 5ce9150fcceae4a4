// The GIF saver driven through the program's plug-in host: file layout byte for byte, the
// code stream, options, and the file handling.
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GifTestSupport.h"

using namespace savertest;

namespace {

// A palette whose three bytes differ per entry, so that a mixed-up order shows.
std::vector<PaletteEntry> mixedPalette()
{
    std::vector<PaletteEntry> p(256);
    // Red climbs while green falls, so the two never match within an entry, and blue steps by
    // seven with byte wraparound. The fourth byte 0x5A is left out of the expected file palette
    // below, so it must not be written.
    for (int i = 0; i < 256; ++i)
        p[i] = PaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0x5A};
    return p;
}

TEST_F(GifSaverTest, OnePixelFileIsByteExact)
{
    ASSERT_EQ(save("one.gif", {5}, 1, 1), 0);
    const Bytes file = readFile(path("one.gif"));
    // Six signature bytes, a 7-byte screen descriptor, 256 three-byte palette entries, a 10-byte
    // image descriptor, the code-size byte, one sub-block of a length byte plus four data bytes,
    // then the block terminator and the trailer: 799 bytes.
    ASSERT_EQ(file.size(), 6u + 7 + 768 + 10 + 1 + 5 + 2);
    const Bytes head(file.begin(), file.begin() + 13);
    // Width and height are little-endian 1. Screen flags 0xF7 announce a global table of 2^(7+1) =
    // 256 entries at 8-bit colour resolution, which is why 768 palette bytes follow.
    EXPECT_EQ(head, (Bytes{'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xF7, 0, 0}));
    // Image descriptor, code size 8, then clear/5/end at 9 bits: 00 0B 04 04 in one sub-block.
    const Bytes tail(file.begin() + 13 + 768, file.end());
    EXPECT_EQ(tail, (Bytes{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00, 0x3B}));
}

TEST_F(GifSaverTest, HeaderFollowsTheOptions)
{
    palette = mixedPalette();
    Bytes expectedPalette;
    for (const PaletteEntry& e : palette)
        expectedPalette.insert(expectedPalette.end(), {e.red, e.green, e.blue});
    const Bytes pixels = randomBytes(7 * 5, 11);
    // Transparent -1 means no transparency. All 3 x 2 x 3 = 18 combinations are saved under the
    // same name, and each pass reads back what its own save just wrote.
    for (int transparent : {-1, 0, 255})
        for (int interlace : {0, 1})
            for (int background : {0, 9, 255}) {
                SCOPED_TRACE(testing::Message() << "transparent " << transparent << " interlace " << interlace
                                                << " background " << background);
                ASSERT_EQ(save("h.gif", pixels, 7, 5, {interlace, background, transparent}), 0);
                const Bytes file = readFile(path("h.gif"));
                const GifTrace t = traceGif(file);
                ASSERT_TRUE(t.ok) << t.error;
                // Only a transparency index needs the graphic control extension, which GIF87a
                // lacks, so the version must switch to 89a exactly then.
                EXPECT_EQ(t.version, transparent >= 0 ? "GIF89a" : "GIF87a");
                EXPECT_EQ(t.screenWidth, 7);
                EXPECT_EQ(t.screenHeight, 5);
                EXPECT_EQ(t.screenFlags, 0xF7);
                EXPECT_EQ(t.background, background);
                EXPECT_EQ(t.aspect, 0);
                EXPECT_EQ(t.palette, expectedPalette);
                // Introducer 21 F9, block size 4, packed byte 0x09 (disposal method 2 plus the
                // transparency flag), a zero delay, the index, then the terminator.
                if (transparent >= 0)
                    EXPECT_EQ(t.graphicControl, (Bytes{0x21, 0xF9, 0x04, 0x09, 0, 0, uint8_t(transparent), 0}));
                else
                    EXPECT_TRUE(t.graphicControl.empty());
                EXPECT_EQ(t.left, 0);
                EXPECT_EQ(t.top, 0);
                EXPECT_EQ(t.width, 7);
                EXPECT_EQ(t.height, 5);
                // Bit 0x40 is the interlace flag; no other image flag is set, so there is no local
                // colour table.
                EXPECT_EQ(t.imageFlags, interlace ? 0x40 : 0x00);
                EXPECT_EQ(t.codeSize, 8);
                // The trailer must be the very last byte, with nothing written after it.
                EXPECT_EQ(t.trailerOffset + 1, file.size());
            }
}

TEST_F(GifSaverTest, CodeStreamClearsAtTwelveBitsWhenTheTableIsFull)
{
    // Random bytes over all 256 values make the table fill before the 83 x 61 = 5063 pixels run
    // out, which gives a full-table clear to check.
    const Bytes pixels = randomBytes(83 * 61, 1);
    ASSERT_EQ(save("r.gif", pixels, 83, 61), 0);
    const GifTrace t = traceGif(readFile(path("r.gif")));
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.pixels, pixels);
    // Codes 258 to 4095 make 4096 - 258 = 3838 entries. Requiring more than 3842 codes keeps
    // indices 3840 and 3841, the clear and the code after it, inside the trace.
    ASSERT_GT(t.codes.size(), 3842u);
    // Each trace entry is a code and the bit width it was read at. The stream opens with clear
    // (256) at 9 bits and closes with end (257).
    EXPECT_EQ(t.codes.front(), std::make_pair(256u, 9));
    EXPECT_EQ(t.codes.back().first, 257u);
    // The opening clear, 3838 codes that each add an entry, one more code, then the clear.
    EXPECT_EQ(t.codes[3840], std::make_pair(256u, 12));
    // After the clear, the width drops back to 9 bits.
    EXPECT_EQ(t.codes[3841].second, 9);
    for (size_t i = 1; i < 3840; ++i)
        ASSERT_NE(t.codes[i].first, 256u) << i;
    // Width steps: 9 bits up to code index 255, 10 from 256, 11 from 768, 12 from 1792.
    EXPECT_EQ(t.codes[255].second, 9);
    EXPECT_EQ(t.codes[256].second, 10);
    EXPECT_EQ(t.codes[767].second, 10);
    EXPECT_EQ(t.codes[768].second, 11);
    EXPECT_EQ(t.codes[1791].second, 11);
    EXPECT_EQ(t.codes[1792].second, 12);
}

TEST_F(GifSaverTest, SubBlocksHoldAtMost254Bytes)
{
    for (uint32_t n : {1u, 200u, 225u, 226u, 5000u}) {
        const Bytes pixels = randomBytes(n, n);
        ASSERT_EQ(save("s.gif", pixels, n, 1), 0);
        const GifTrace t = traceGif(readFile(path("s.gif")));
        ASSERT_TRUE(t.ok) << t.error;
        ASSERT_FALSE(t.subBlocks.empty());
        // Every sub-block before the last must be filled to 254 bytes, one under the 255 a length
        // byte allows. The last holds 1 to 254, since a zero length would end the data.
        for (size_t i = 0; i + 1 < t.subBlocks.size(); ++i)
            EXPECT_EQ(t.subBlocks[i], 254u) << n << " block " << i;
        EXPECT_GE(t.subBlocks.back(), 1u);
        EXPECT_LE(t.subBlocks.back(), 254u);
    }
}

// Single rows of random pixels cross every width change and the full-table point, once each
// with the pending prefix and the end code falling at each place.
TEST_F(GifSaverTest, RowsAcrossEveryWidthChangeDecodeExactly)
{
    std::vector<uint32_t> lengths;
    for (uint32_t n = 1; n <= 1200; ++n)
        lengths.push_back(n);
    for (uint32_t n = 2500; n <= 2700; ++n)
        lengths.push_back(n);
    for (uint32_t n = 3700; n <= 4400; n += 3)
        lengths.push_back(n);
    for (uint32_t n : lengths) {
        // The seed changes with the length, so each row length gets different pixels.
        const Bytes pixels = randomBytes(n, n * 31);
        ASSERT_EQ(save("w.gif", pixels, n, 1), 0);
        const GifTrace t = traceGif(readFile(path("w.gif")));
        ASSERT_TRUE(t.ok) << n << ": " << t.error;
        // This compares the index stream the trace decoded itself, not the output of a library
        // decoder.
        ASSERT_EQ(t.pixels, pixels) << n;
    }
}

TEST_F(GifSaverTest, ContentsAndPaddedRowsDecodeExactly)
{
    struct Case {
        const char* what;
        uint32_t width, height, stride;
        Bytes pixels;
    };
    Bytes ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = uint8_t(i);
    Bytes runs(64 * 64);
    // Runs of 97 equal pixels whose value steps by 41 and wraps at 256 (the third run is 82), so
    // strings grow long inside a run and break at each step.
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i] = uint8_t((i / 97) * 41);
    // Stride 0 leaves rows packed. Where the stride exceeds the width (84 for 82, 64 for 5), the
    // decoded picture must still equal the packed pixels, so no padding byte may be encoded.
    const Case cases[] = {
        {"all 0", 31, 17, 0, Bytes(31 * 17, 0)},
        {"all 200", 31, 17, 0, Bytes(31 * 17, 200)},
        {"all 255", 100, 100, 0, Bytes(100 * 100, 255)},
        {"ramp", 256, 1, 0, ramp},
        {"two colours", 128, 96, 0, randomBytes(128 * 96, 5, 2)},
        {"long runs", 64, 64, 0, runs},
        {"3x1", 3, 1, 0, randomBytes(3, 6)},
        {"1x3", 1, 3, 0, randomBytes(3, 7)},
        {"padded rows", 82, 10, 84, randomBytes(82 * 10, 8)},
        {"wide stride", 5, 4, 64, randomBytes(5 * 4, 9)},
        {"4096x1", 4096, 1, 0, randomBytes(4096, 10)},
        {"1x4096", 1, 4096, 0, randomBytes(4096, 12)},
        {"320x200", 320, 200, 0, randomBytes(320 * 200, 13)},
    };
    for (const Case& c : cases)
        for (int interlace : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.what << " interlace " << interlace);
            ASSERT_EQ(save("c.gif", c.pixels, c.width, c.height, {interlace, 0, -1}, c.stride), 0);
            // The library decoder also undoes interlacing, so its rows come back in natural order
            // for both settings.
            const GiflibImage img = decodeWithGiflib(path("c.gif"));
            ASSERT_TRUE(img.ok) << img.error;
            EXPECT_EQ(img.width, int(c.width));
            EXPECT_EQ(img.height, int(c.height));
            EXPECT_EQ(img.interlaced, interlace != 0);
            EXPECT_EQ(img.pixels, c.pixels);
        }
}

TEST_F(GifSaverTest, InterlacedRowsGoInPassOrder)
{
    // Heights 1 to 17 take each of the four passes from empty to several rows; at 17 the first
    // pass holds rows 0, 8 and 16.
    for (uint32_t height = 1; height <= 17; ++height) {
        SCOPED_TRACE(height);
        const uint32_t width = 3;
        Bytes pixels(width * height);
        // Each pixel holds ten times its row plus its column (row 16, column 2 gives 162), so any
        // misplaced row shows.
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                pixels[y * width + x] = uint8_t(y * 10 + x);
        ASSERT_EQ(save("i.gif", pixels, width, height, {1, 0, -1}), 0);
        const GifTrace t = traceGif(readFile(path("i.gif")));
        ASSERT_TRUE(t.ok) << t.error;
        Bytes stored;
        // The stored stream must carry the rows in pass order, while the decoder must give them
        // back in natural order.
        for (uint32_t row : interlacedRows(height))
            stored.insert(stored.end(), pixels.begin() + row * width, pixels.begin() + (row + 1) * width);
        EXPECT_EQ(t.pixels, stored);
        const GiflibImage img = decodeWithGiflib(path("i.gif"));
        ASSERT_TRUE(img.ok) << img.error;
        EXPECT_EQ(img.pixels, pixels);
    }
    // Height 5: pass one takes row 0, pass two row 4, pass three row 2, pass four rows 1 and 3.
    // Height 3 has no row for pass two.
    EXPECT_EQ(interlacedRows(5), (std::vector<uint32_t>{0, 4, 2, 1, 3}));
    EXPECT_EQ(interlacedRows(3), (std::vector<uint32_t>{0, 2, 1}));
}

TEST_F(GifSaverTest, ModuleInfoAndTargetRequest)
{
    const ModuleInfo* info = driver->moduleInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->next, nullptr);
    EXPECT_STREQ(info->name, "GIF");
    // The version text must end with a terminator inside its fixed field.
    EXPECT_LE(strnlen(info->version, sizeof info->version), sizeof info->version - 1);
    EXPECT_STREQ(info->comments, "Officially licensed");
    EXPECT_STREQ(info->fileMask, "*.GIF");
    EXPECT_EQ(info->kind, 2);
    EXPECT_EQ(info->hasAudio, 0);
    EXPECT_STREQ(info->codecNames[0], "256 Colors: GIF-LZW");
    EXPECT_STREQ(info->codecNames[1], "");

    ASSERT_EQ(driver->begin(path("t.gif"), 4, 4, palette.data(), 7), 0);
    // The target the saver requests once begin succeeds: single pictures of 8-bit palette indices,
    // with no loop frames.
    const ProjectData& t = driver->target();
    EXPECT_EQ(t.kind, KIND_PICTURE);
    EXPECT_EQ(t.loopFrames, 0);
    EXPECT_EQ(t.bitsPerPixel, 8);
    EXPECT_EQ(t.colorSpace, FOURCC_LUT8);
    driver->end();
}

// --- Option page -------------------------------------------------------------------------

std::vector<int32_t> askedIds;
std::string loadedName;

// Text callback for the option page. It logs every id asked for and keeps the file name the saver
// passes with id -1. For each id from 0 it writes "text N" in at most 40 bytes, and it leaves
// other negative ids such as -2 unanswered.
void recordingText(int32_t id, char* buffer)
{
    askedIds.push_back(id);
    if (id == -1)
        loadedName = buffer;
    else if (id >= 0)
        std::snprintf(buffer, 40, "text %d", id);
}

TEST_F(GifSaverTest, OptionPageDescription)
{
    for (int language : {0, 1}) {
        askedIds.clear();
        GTMGUI* gui = driver->moduleGUI20(language, recordingText);
        ASSERT_NE(gui, nullptr);
        // Language 1 shifts each text id by 500: language 0 asks for 0 to 4, language 1 for 500 to
        // 504, always after -1 and before -2.
        const int b = 500 * language;
        EXPECT_EQ(askedIds, (std::vector<int32_t>{-1, b, b + 1, b + 2, b + 3, b + 4, -2}));
        EXPECT_EQ(loadedName, "svrlzw.loc");
        EXPECT_EQ(std::string(gui->title), "text " + std::to_string(b));
        EXPECT_STREQ(gui->configFile, "config/svrlzw.cfg");

        const GTMGUIGroup* g1 = gui->groups;
        ASSERT_NE(g1, nullptr);
        EXPECT_EQ(g1->id, 1000);
        EXPECT_EQ(g1->flags, 3);
        // The first group has an empty title; only the second group's title comes from a text id.
        EXPECT_STREQ(g1->title, "");
        const GTMGUIGroup* g2 = g1->next;
        ASSERT_NE(g2, nullptr);
        EXPECT_EQ(g2->id, 1100);
        EXPECT_EQ(g2->flags, 3);
        EXPECT_EQ(std::string(g2->title), "text " + std::to_string(b + 1));
        EXPECT_EQ(g2->next, nullptr);

        // spare is 3 on the two numeric fields and 0 on the check boxes. dependent1 ties the
        // use-transparency box to the index field 1103 that it enables.
        struct Expect {
            int32_t id, type, flags, minimum, maximum, spare, dependent1;
            std::string label;
            const char* toolTip;
        };
        // Types and flags as numbers: they cross to hosts built elsewhere (check box 2, numeric
        // 1; disable-when-on 2; new row + enable-when-on 5).
        const Expect expected[] = {
            {1001, 2, 2, 0, 0, 0, 0, "text " + std::to_string(b + 2), "INTERLACE"},
            {1101, 1, 0, 0, 255, 3, 0, "text " + std::to_string(b + 3), "BACKGROUND_INDEX"},
            {1102, 2, 5, 0, 0, 0, 1103, "text " + std::to_string(b + 4), "USE_TRANSPARENCY"},
            {1103, 1, 0, 0, 255, 3, 0, "", "TRANSPARENT_INDEX"},
        };
        // The first group holds only the interlace box and the second holds the other three, read
        // in list order.
        std::vector<const GTMGUIObject*> objects;
        for (const GTMGUIObject* o = g1->objects; o; o = o->next)
            objects.push_back(o);
        ASSERT_EQ(objects.size(), 1u);
        for (const GTMGUIObject* o = g2->objects; o; o = o->next)
            objects.push_back(o);
        ASSERT_EQ(objects.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const GTMGUIObject& o = *objects[i];
            const Expect& e = expected[i];
            SCOPED_TRACE(e.id);
            EXPECT_EQ(o.id, e.id);
            EXPECT_EQ(o.type, e.type);
            EXPECT_EQ(o.flags, e.flags);
            EXPECT_EQ(o.value, 0);
            EXPECT_EQ(o.defaultValue, 0);
            EXPECT_EQ(o.spare, e.spare);
            // Range limits are checked only on numeric fields.
            if (e.type == 1) {
                EXPECT_EQ(o.minimum, e.minimum);
                EXPECT_EQ(o.maximum, e.maximum);
            }
            EXPECT_EQ(o.dependent1, e.dependent1);
            EXPECT_EQ(o.dependent2, 0);
            EXPECT_EQ(o.dependent3, 0);
            EXPECT_EQ(std::string(o.label), e.label);
            EXPECT_STREQ(o.toolTip, e.toolTip);
        }
    }
}

// For every text id from 0 it writes 300 characters and a terminator, 301 bytes in all, and it
// leaves the buffer alone for negative ids.
void longText(int32_t id, char* buffer)
{
    if (id >= 0) {
        std::memset(buffer, 'x', 300);
        buffer[300] = '\0';
    }
}

TEST_F(GifSaverTest, LongTextsAreCutToTheirFields)
{
    GTMGUI* gui = driver->moduleGUI20(0, longText);
    ASSERT_NE(gui, nullptr);
    // The texts come back as 59 characters for titles and 39 for the label, so each is cut to its
    // field rather than copied whole.
    EXPECT_EQ(std::string(gui->title), std::string(59, 'x'));
    EXPECT_EQ(std::string(gui->groups->next->title), std::string(59, 'x'));
    EXPECT_EQ(std::string(gui->groups->objects->label), std::string(39, 'x'));
    EXPECT_STREQ(gui->configFile, "config/svrlzw.cfg");
}

TEST_F(GifSaverTest, AcceptedOptionsApplyToLaterSaves)
{
    struct Case {
        int32_t interlace, background, useTransparency, transparentIndex;
        const char* version;
        uint8_t imageFlags, backgroundByte;
        int transparent; // expected index in the extension, -1 none
    };
    // Options are set by the option page's ids: 1001 interlace, 1101 background, 1102 the
    // transparency switch, 1103 the index.
    const Case cases[] = {
        {0, 0, 0, 0, "GIF87a", 0x00, 0, -1},
        {1, 9, 0, 7, "GIF87a", 0x40, 9, -1}, // transparency off: the index is ignored
        {0, 255, 1, 7, "GIF89a", 0x00, 255, 7},
        {1, 0, 1, 0, "GIF89a", 0x40, 0, 0},
        {0, 300, 0, 0, "GIF87a", 0x00, 300 & 0xFF, -1}, // low byte
    };
    const Bytes pixels = randomBytes(9 * 9, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interlace << " " << c.background << " " << c.useTransparency << " "
                                        << c.transparentIndex);
        ASSERT_TRUE(driver->acceptOptions(
            {{1001, c.interlace}, {1101, c.background}, {1102, c.useTransparency}, {1103, c.transparentIndex}}));
        zt::saverdrive::Picture picture = zt::saverdrive::Picture::fromPacked(pixels.data(), 9, 9, 1);
        ASSERT_EQ(zt::saverdrive::saveOnePicture(*driver, path("o.gif"), picture, palette.data()), 0);
        const GifTrace t = traceGif(readFile(path("o.gif")));
        ASSERT_TRUE(t.ok) << t.error;
        EXPECT_EQ(t.version, c.version);
        EXPECT_EQ(t.imageFlags, c.imageFlags);
        // A background of 300 lands as 300 & 0xFF = 44 in the one-byte field.
        EXPECT_EQ(t.background, c.backgroundByte);
        if (c.transparent >= 0) {
            ASSERT_EQ(t.graphicControl.size(), 8u);
            // Byte 6 of the eight-byte extension is the transparent index.
            EXPECT_EQ(t.graphicControl[6], c.transparent);
        } else {
            EXPECT_TRUE(t.graphicControl.empty());
        }
    }
}

// --- Files -------------------------------------------------------------------------------

TEST_F(GifSaverTest, NewFileReplacesALongerOneWhole)
{
    const std::string f = path("same.gif");
    writeFile(f, Bytes(100000, 0xAB));
    ASSERT_EQ(save("same.gif", {5}, 1, 1), 0);
    const Bytes file = readFile(f);
    // 799 bytes is the whole one-pixel file, so no part of the 100000 older bytes may survive past
    // it.
    ASSERT_EQ(file.size(), 799u);
    EXPECT_EQ(file.back(), 0x3B);
    struct stat st {};
    ASSERT_EQ(stat(f.c_str(), &st), 0);

    const std::string fresh = path("fresh.gif");
    // Umask 022 would turn 0666 into 0644, so an expected 0600 shows that the saver itself
    // withholds read access from group and others. The old mask is restored right after so later
    // tests keep theirs.
    const mode_t old = umask(022);
    ASSERT_EQ(save("fresh.gif", {1}, 1, 1), 0);
    umask(old);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(GifSaverTest, RepeatWithoutFrameKeepsTheFile)
{
    setOptions({});
    const Bytes pixels = randomBytes(40 * 30, 4);
    zt::saverdrive::Picture picture = zt::saverdrive::Picture::fromPacked(pixels.data(), 40, 30, 1);
    DisplayData display = picture.display();
    ASSERT_EQ(driver->begin(path("rep.gif"), 40, 30, palette.data()), 0);
    FrameData frame{};
    // An empty frame record still encodes, taking the pixels from the display data.
    ASSERT_EQ(driver->encode(1, &frame, &display), 0);
    const Bytes first = readFile(path("rep.gif"));
    // A repeat passes no frame and must leave the file byte for byte as the first encode wrote it.
    EXPECT_EQ(driver->encode(2, nullptr, &display), 0);
    EXPECT_EQ(readFile(path("rep.gif")), first);
    driver->end();
    const GiflibImage img = decodeWithGiflib(path("rep.gif"));
    ASSERT_TRUE(img.ok) << img.error;
    EXPECT_EQ(img.pixels, pixels);
}

// A repeat rewrites the same bytes over the frame's file. When that write breaks off (here at
// a file size limit), the file must still hold the whole frame: a repeat may not empty it first.
TEST_F(GifSaverTest, FailedRepeatLeavesTheFrameFileWhole)
{
    setOptions({});
    const Bytes pixels = randomBytes(200 * 150, 6);
    zt::saverdrive::Picture picture = zt::saverdrive::Picture::fromPacked(pixels.data(), 200, 150, 1);
    DisplayData display = picture.display();
    const std::string f = path("cut.gif");
    ASSERT_EQ(driver->begin(f, 200, 150, palette.data()), 0);
    FrameData frame{};
    ASSERT_EQ(driver->encode(1, &frame, &display), 0);
    const Bytes first = readFile(f);
    // The file is over 4000 bytes, so the 2000-byte limit in the child stops the rewrite part way.
    ASSERT_GT(first.size(), 4000u);

    // The limit is set only in a forked child, which inherits the driver's state, so the parent
    // can still read the file and end the session normally.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2000, 2000};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The child exits 0 only when the repeat reports failure.
        _exit(driver->encode(2, nullptr, &display) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a repeat cut short was reported as written";
    driver->end();
    EXPECT_EQ(readFile(f), first);
}

TEST_F(GifSaverTest, FailuresAreReported)
{
    const Bytes pixels = randomBytes(16, 2);
    // A missing directory makes the save fail with 1.
    EXPECT_EQ(save("no/such/dir/x.gif", pixels, 4, 4), 1);

    // A full device: the first write fails.
    if (access("/dev/full", W_OK) == 0) {
        setOptions({});
        zt::saverdrive::Picture picture = zt::saverdrive::Picture::fromPacked(pixels.data(), 4, 4, 1);
        EXPECT_EQ(zt::saverdrive::saveOnePicture(*driver, "/dev/full", picture, palette.data()), 1);
    }

    // Pictures with no pixels, and a target larger than the picture handed over.
    setOptions({});
    zt::saverdrive::Picture small = zt::saverdrive::Picture::fromPacked(pixels.data(), 4, 4, 1);
    DisplayData display = small.display();
    FrameData frame{};
    // Zero width or height, or a target one pixel wider or taller than the 4 x 4 picture: begin
    // accepts each, but encoding must return 1.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{5, 4}, std::pair{4, 5}}) {
        ASSERT_EQ(driver->begin(path("bad.gif"), uint16_t(w), uint16_t(h), palette.data()), 0);
        EXPECT_EQ(driver->encode(1, &frame, &display), 1) << w << "x" << h;
        driver->end();
    }
    ASSERT_EQ(driver->begin(path("bad.gif"), 4, 4, palette.data()), 0);
    // Missing display data makes the frame fail too.
    EXPECT_EQ(driver->encode(1, &frame, nullptr), 1);
    driver->end();
}

// The header fits under the file size limit but the compressed data does not: the file is
// cut short, so the save must fail.
TEST_F(GifSaverTest, ShortWriteInTheCompressedDataIsAFailure)
{
    setOptions({});
    // Header, palette, image descriptor and code-size byte take 13 + 768 + 10 + 1 = 792 bytes,
    // under the 1000-byte limit, while 90000 random pixels compress to far more than the rest.
    const Bytes pixels = randomBytes(300 * 300, 9);
    zt::saverdrive::Picture picture = zt::saverdrive::Picture::fromPacked(pixels.data(), 300, 300, 1);
    const std::string f = path("limit.gif");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int32_t result = zt::saverdrive::saveOnePicture(*driver, f, picture, palette.data());
        _exit(result == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a cut-short file was reported as written";
    // Nor is any part of it left under the name.
    struct stat st {};
    // No file may remain under the name at all.
    EXPECT_NE(stat(f.c_str(), &st), 0);
}

} // namespace
