// The DL loader as the program uses it: the real host finds the built libldranim.so in a
// module directory, and the files come from our own DL writer.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <zoetra/plugin_api.h>

#include "HostServices.h"
#include "PluginEntries.h"
#include "QLibrary.h"
#include "SaverDriver.h"
#include "TestInstallRoot.h"
#include "ZTModuleHandler.h"
#include "dlgen.h"

namespace {

using zt::test::TestInstallRoot;

// A loader as the host binds it.
struct Loader : LoaderEntries {
    // Owns the library the entries were resolved from. It is null when find got no library for the
    // file, which the tests read as "not accepted".
    std::unique_ptr<zt::QLibrary> lib;
};

// One opened file as a project holds it: descriptor, records, read buffer and picture.
struct Opened {
    // Stays -1 until start opens the file. The destructor closes only a descriptor of 0 or more,
    // so a test that closes it itself must set it back to -1.
    int fd = -1;
    // Zero-initialised, so every field the loader leaves alone reads as 0 or null.
    ProjectData pd {};
    ProjectExtension extension {};
    // Points at the record initProject returned; null until start has run.
    const ErrorInfo* error = nullptr;
    std::vector<FrameData> frames;
    // Result of the last exNextFrame call: 0 while entries follow, 1 on the last entry, any other
    // value an error code. It stays -1 when no frame loop ran.
    int32_t lastResult = -1;
    // Backs pd.readBuffer. It is sized only after the frame loop, from pd.readBufferSize.
    std::vector<uint8_t> readBuffer;
    std::vector<uint8_t> pixels;
    DisplayData picture {};

    Opened() = default;
    // A copy would close the same descriptor and free the same memory slots a second time.
    Opened(const Opened&) = delete;
    ~Opened()
    {
        // Frees whatever the host's allocMem handed out through pd's slots, before the descriptor
        // is closed.
        zt::freeAllMemSlots(pd);
        if (fd >= 0)
            close(fd);
    }
    // Only severity ZT_SEVERITY_ERROR counts as a refusal. A returned record with severity 0 and
    // an empty message is a successful start.
    bool refused() const { return error && error->severity == ZT_SEVERITY_ERROR; }
};

class DlLoader : public ::testing::Test {
protected:
    // Each test gets a fresh install root whose module directory holds the built DL loader, so the
    // host's search finds it.
    void SetUp() override { root.addModule(zt::test::builtModule("libldranim.so")); }

    // The path is inside the per-test temporary directory; writing under the same name again
    // replaces the earlier file.
    std::string write(const dlgen::Animation& anim, const std::string& name = "anim.dl")
    {
        const std::string path = files.path().toStdString() + "/" + name;
        EXPECT_TRUE(dlgen::writeFile(anim, path));
        return path;
    }
    // Writes the bytes exactly as given, including empty or damaged files. Truncate makes a
    // rewrite under the same name drop any longer earlier content.
    std::string writeBytes(const std::vector<uint8_t>& bytes, const std::string& name = "anim.dl")
    {
        const std::string path = files.path().toStdString() + "/" + name;
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }

    // The loader the host picks for the file, bound like a project binds it; no library when
    // no loader accepts the file.
    Loader find(const std::string& path)
    {
        // This descriptor serves only the host's choice and is closed at once. start opens its own
        // descriptor for the project.
        const int fd = open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        ZTModuleHandler handler;
        Loader l;
        // A null result leaves lib null, and callers check lib to see whether any loader accepted
        // the file.
        l.lib.reset(handler.getModuleLibForFile(fd));
        close(fd);
        bind(l);
        return l;
    }

    // The real loader itself, for files the host would not give it.
    Loader direct()
    {
        ZTModuleHandler handler;
        Loader l;
        // Opens the DL library by path, so isProject is never asked. initProject can then be
        // handed files the host would not give it.
        l.lib.reset(handler.openLibFromName(QFile::encodeName(root.modules() + QStringLiteral("/libldranim.so")).constData()));
        EXPECT_NE(l.lib, nullptr);
        bind(l);
        return l;
    }

    // Assigns only the LoaderEntries base part, so lib keeps the library the entries come from.
    static void bind(Loader& l) { static_cast<LoaderEntries&>(l) = resolveLoaderEntries(l.lib.get()); }

    // The file opened and described by initProject, with the records a project hands over.
    void start(Loader& l, const std::string& path, Opened& o)
    {
        o.fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(o.fd, 0);
        // The host's service pointers, such as allocMem, are in pd before the loader first sees
        // the record.
        zt::installLoaderServices(o.pd);
        o.pd.extensionBlock = &o.extension;
        o.pd.hostTag = kZoetraHostTag;
        // The descriptor's position is left wherever initProject put it;
        // FileFieldsRightAfterInitProject checks that it sits at the play list.
        o.error = l.initProject(o.fd, &o.pd);
    }

    // initProject and the frame loop, as a project runs them; then a read buffer and picture.
    void load(Loader& l, const std::string& path, Opened& o)
    {
        start(l, path, o);
        // A refused or unopened file gets no frame loop, so frames stays empty and lastResult
        // stays -1.
        if (o.fd < 0 || o.refused())
            return;
        // Far more calls than any play list in these tests: a loader that never ends fails here.
        for (int calls = 0; calls < 200000; ++calls) {
            // A fresh zeroed record for each call, so fields the loader does not fill read as null
            // or 0.
            FrameData record {};
            o.lastResult = l.exNextFrame(o.fd, &o.pd, &record);
            // Pushed before the result is checked, so the record from the call that ends the loop
            // is kept too.
            o.frames.push_back(record);
            if (o.lastResult != 0)
                break;
        }
        // Sized from what initProject reported. A size of 0 leaves pd.readBuffer null rather than
        // pointing into an empty vector.
        o.readBuffer.assign(o.pd.readBufferSize, 0);
        o.pd.readBuffer = o.readBuffer.empty() ? nullptr : o.readBuffer.data();
        // Rounds the width up to a multiple of 4: 83 + 3 = 86, and 86 & ~3 = 84. The DL widths
        // 320, 160 and 80 are already multiples, so they stay as they are.
        o.picture.width = (o.pd.width + 3u) & ~3u;
        o.picture.height = o.pd.height;
        o.picture.bytesPerLine = o.picture.width;
        // 0xEE marks every byte a decode has not written.
        o.pixels.assign(size_t(o.picture.width) * o.picture.height, 0xEE);
        o.picture.pixels = o.pixels.data();
        // Called last, once the read buffer and picture are in place, so later decodeFrame calls
        // use both.
        l.initDecodeFrame(o.fd, &o.pd, &o.picture);
    }

    // The picture's pixels without the row padding.
    static std::vector<uint8_t> shown(const Opened& o)
    {
        std::vector<uint8_t> out;
        // Takes the first pd.width bytes of each bytesPerLine-wide row. With width 80 and 100
        // bytes per line, 20 bytes per row are dropped.
        for (uint32_t r = 0; r < o.pd.height; ++r)
            out.insert(out.end(), o.pixels.begin() + size_t(r) * o.picture.bytesPerLine,
                       o.pixels.begin() + size_t(r) * o.picture.bytesPerLine + o.pd.width);
        return out;
    }

    TestInstallRoot root;
    QTemporaryDir files;
};

dlgen::Animation animation(uint8_t format, uint32_t screens)
{
    // The returned animation has only a format and a screen count; show and pause build the play
    // list.
    dlgen::Animation anim;
    anim.format = format;
    anim.screens = screens;
    return anim;
}

TEST_F(DlLoader, AcceptsVersion2FilesOfTheThreeFormatsAndNothingElse)
{
    auto header = [](std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); };
    // Format 0, one screen, showing picture 0; it also serves as the "format 0" case.
    std::vector<uint8_t> valid = dlgen::build(animation(0, 1).show(0));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"format 0", valid, true},
        {"format 1", dlgen::build(animation(1, 1).show(3)), true},
        {"format 2", dlgen::build(animation(2, 1).show(15)), true},
        {"version 1", dlgen::build([] { auto s = animation(0, 1).show(0); s.version = 1; return s; }()), false},
        {"format 3", dlgen::build(animation(3, 1).show(0)), false},
        {"empty file", {}, false},
        {"one byte", header({2}), false},
        {"QuickTime movie atom first", header({2, 0, 0, 0, 'm', 'o', 'o', 'v'}), false},
        {"QuickTime media data first", header({2, 0, 0, 0, 'm', 'd', 'a', 't'}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loader l = find(writeBytes(c.bytes));
        // Only libldranim.so is in the module directory, so a library means the DL loader accepted
        // the file.
        EXPECT_EQ(l.lib != nullptr, c.accepted);
    }
}

// Files above 32 MiB, where the QuickTime walk reaches its later atoms: a DL header read as a
// big-endian size is at least 0x02000000. Sparse, so they cost no disk.
TEST_F(DlLoader, QuickTimeWalkFindsALaterMovieAtomAndEndsOnSizesThatWrap)
{
    constexpr uint64_t first = 0x02000000; // bytes 02 00 00 00
    // Bytes written at the absolute file position at, over the zeros of the resized file.
    struct Atom {
        uint64_t at;
        std::vector<uint8_t> bytes;
    };
    // accepted is false where the walk meets a movie atom: the DL loader then leaves the file to
    // others.
    struct Case {
        const char* what;
        std::vector<Atom> atoms;
        bool accepted;
    } cases[] = {
        {"movie atom second", {{first, {0, 0, 0, 8, 'm', 'o', 'o', 'v'}}}, false},
        {"movie atom named after the type", {{first, {0, 0, 0, 16, 'f', 'r', 'e', 'e', 'm', 'o', 'o', 'v'}}}, false},
        {"movie atom third", {{first, {0, 0, 0, 16, 'f', 'r', 'e', 'e'}}, {first + 16, {0, 0, 0, 8, 'm', 'o', 'o', 'v'}}}, false},
        {"size zero ends the walk", {{first, {0, 0, 0, 0, 'f', 'r', 'e', 'e'}}, {first + 8, {0, 0, 0, 8, 'm', 'o', 'o', 'v'}}}, true},
        // In 32 bits 0x02000000 + 0xFFFFFFF0 is 0x01FFFFF0, whose atom leads back: a cycle.
        {"sizes that wrap 32 bits",
         {{first, {0xFF, 0xFF, 0xFF, 0xF0, 'f', 'r', 'e', 'e'}}, {first - 16, {0, 0, 0, 16, 'f', 'r', 'e', 'e'}}}, true},
        // A chain of tiny atoms through a large file would take for ever; the walk gives up.
        {"movie atom behind 70000 small atoms", [] {
             std::vector<uint8_t> chain;
             for (int i = 0; i < 70000; ++i)
                 chain.insert(chain.end(), {0, 0, 0, 8, 'f', 'r', 'e', 'e'});
             chain.insert(chain.end(), {0, 0, 0, 8, 'm', 'o', 'o', 'v'});
             return std::vector<Atom>{{first, chain}};
         }(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A format 0 header with no screens and one play-list entry. Everything after it is zeros
        // except the atoms.
        std::vector<uint8_t> head = dlgen::build(animation(0, 0).show(0));
        const std::string path = writeBytes(head);
        {
            QFile f(QString::fromStdString(path));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // 40 << 20 is 41943040 bytes, so offset 0x02000000 (33554432) and the atoms after it
            // lie inside the file, which stays sparse.
            ASSERT_TRUE(f.resize(40 << 20));
            for (const Atom& a : c.atoms) {
                ASSERT_TRUE(f.seek(qint64(a.at)));
                f.write(reinterpret_cast<const char*>(a.bytes.data()), qint64(a.bytes.size()));
            }
        }
        // QFile has closed at the end of the block above, so every atom is on disk before find
        // reads the file.
        Loader l = find(path);
        EXPECT_EQ(l.lib != nullptr, c.accepted);
    }
}

TEST_F(DlLoader, InitProjectDescribesTheAnimation)
{
    struct Case {
        uint8_t format;
        uint16_t width, height;
    } cases[] = {{0, 320, 200}, {1, 160, 100}, {2, 80, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        auto anim = animation(c.format, 2);
        // A pause takes two list words, so show, show, pause, show makes five words and four
        // frames.
        anim.show(0).show(1).pause(3).show(0);
        const std::string path = write(anim);
        Loader l = find(path);
        ASSERT_TRUE(l.lib);
        Opened o;
        load(l, path, o);
        ASSERT_NE(o.error, nullptr);
        EXPECT_EQ(o.error->severity, 0);
        EXPECT_EQ(o.error->message[0], '\0');
        EXPECT_STREQ(o.pd.name, "DL");
        EXPECT_EQ(o.pd.kind, KIND_ANIMATION);
        EXPECT_EQ(o.pd.flags, 0x0005u);
        EXPECT_EQ(o.pd.colorSpace, FOURCC_LUT8);
        EXPECT_EQ(o.pd.bitsPerPixel, 8);
        EXPECT_EQ(o.pd.width, c.width);
        EXPECT_EQ(o.pd.height, c.height);
        EXPECT_EQ(o.pd.loopFrames, 0);
        // 40 is the timecode of a shown picture; a pause of n gives n * 40, so pause(25) gives
        // 1000.
        EXPECT_EQ(o.pd.globalTimecode, 40u);
        // 64000 = 320 * 200, one whole screen: the buffer holds a screen, not just one picture.
        EXPECT_EQ(o.pd.readBufferSize, 64000u);
        // 815 header bytes, two 64000-byte screens and five 2-byte list words: 128825.
        EXPECT_EQ(o.pd.fileSize, 815u + 2 * 64000 + 2 * 5);
        EXPECT_EQ(o.pd.frameCount, 4u); // five words, one pause
        // The list starts 10 bytes before the end, and each of the four exNextFrame calls moves
        // filePos on by 2, so it ends at +8.
        EXPECT_EQ(o.pd.filePos, o.pd.fileSize - 10 + 2 * 4);
        ASSERT_NE(o.pd.codecs, nullptr);
        EXPECT_STREQ(o.pd.codecs[0].name, "Uncompressed");
        EXPECT_EQ(o.pd.codecs[0].id, 1);
        // Pause frames use codec 100, as FramesFollowThePlayList expects.
        EXPECT_STREQ(o.pd.codecs[1].name, "Dummy");
        EXPECT_EQ(o.pd.codecs[1].id, 100);
        // An id of 0 ends the codec list.
        EXPECT_EQ(o.pd.codecs[2].id, 0);
    }
}

TEST_F(DlLoader, FileFieldsRightAfterInitProject)
{
    auto anim = animation(1, 1);
    anim.show(0).show(1).show(2);
    const std::string path = write(anim);
    Loader l = find(path);
    ASSERT_TRUE(l.lib);
    Opened o;
    start(l, path, o);
    const int fd = o.fd;
    ProjectData& pd = o.pd;
    EXPECT_EQ(pd.frameCount, 3u);
    // Three list words are 6 bytes, so right after initProject filePos is at the first list word.
    EXPECT_EQ(pd.filePos, pd.fileSize - 6); // the play list
    // The descriptor itself is placed there too, not just the field.
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), off_t(pd.fileSize - 6));
}

TEST_F(DlLoader, PaletteComponentsKeepSixBitsScaledWithTheFractionDropped)
{
    const std::string path = write(animation(0, 1).show(0));
    Loader l = find(path);
    ASSERT_TRUE(l.lib);
    Opened o;
    load(l, path, o);
    const std::vector<uint8_t> raw = dlgen::testPalette();
    for (int i = 0; i < 256; ++i) {
        // Six bits kept, then scaled with integer division: raw 32 gives 32 * 255 / 63 = 8160 / 63
        // = 129, with the .52 dropped.
        EXPECT_EQ(o.pd.palette[i].red, (raw[3 * i] & 63) * 255 / 63) << i;
        EXPECT_EQ(o.pd.palette[i].green, (raw[3 * i + 1] & 63) * 255 / 63) << i;
        EXPECT_EQ(o.pd.palette[i].blue, (raw[3 * i + 2] & 63) * 255 / 63) << i;
        EXPECT_EQ(o.pd.palette[i].zero, 0) << i;
    }
    // Blue is the raw byte i: 0xFF is taken as 63, 0x40 as 0; red is i & 63.
    EXPECT_EQ(o.pd.palette[0xFF].blue, 255);
    EXPECT_EQ(o.pd.palette[0x40].blue, 0);
    EXPECT_EQ(o.pd.palette[32].red, 129);
    EXPECT_EQ(o.pd.palette[1].red, 4);
    EXPECT_EQ(o.pd.palette[63].red, 255);
}

// What each FrameData must hold. dataSize, width and height are checked separately, from the
// format's geometry.
struct Expected {
    uint32_t fileOffset, loaderData, timecode;
    int32_t codec;
    uint32_t flags;
};

TEST_F(DlLoader, FramesFollowThePlayList)
{
    // fileOffset is the picture's screen (815 + 64000 per screen) and loaderData its place in that
    // screen. Format 1 picture 3 is row 1, column 1: 100 * 320 + 160 = 32160. Format 2 picture 5
    // gives 50 * 320 + 80 = 16080. Pause 25 gives timecode 1000, codec 100, flags 0.
    struct Case {
        const char* what;
        uint8_t format;
        uint32_t screens;
        std::vector<uint16_t> list;
        std::vector<Expected> frames;
    } cases[] = {
        {"four per screen", 1, 2, {0, 1, 2, 3, 4},
         {{815, 0, 40, 1, 1}, {815, 160, 40, 1, 1}, {815, 32000, 40, 1, 1}, {815, 32160, 40, 1, 1}, {64815, 0, 40, 1, 1}}},
        {"sixteen per screen", 2, 2, {5, 16, 15},
         {{815, 16080, 40, 1, 1}, {64815, 0, 40, 1, 1}, {815, 3 * 50 * 320 + 3 * 80, 40, 1, 1}}},
        {"pause between pictures", 0, 2, {0, 0xFFFF, 25, 1}, {{815, 0, 40, 1, 1}, {0, 0, 1000, 100, 0}, {64815, 0, 40, 1, 1}}},
        {"long pauses count unsigned", 0, 1, {0, 0xFFFF, 0x8000, 0xFFFF, 0xFFFF},
         {{815, 0, 40, 1, 1}, {0, 0, 0x8000 * 40, 100, 0}, {0, 0, 0xFFFF * 40, 100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto anim = animation(c.format, c.screens);
        anim.playList = c.list;
        const std::string path = write(anim);
        Loader l = find(path);
        ASSERT_TRUE(l.lib);
        Opened o;
        load(l, path, o);
        ASSERT_FALSE(o.refused());
        // The whole list is read: the final call answered 1.
        EXPECT_EQ(o.lastResult, 1);
        EXPECT_EQ(o.pd.frameCount, c.frames.size());
        ASSERT_EQ(o.frames.size(), c.frames.size());
        const dlgen::Geometry g = dlgen::geometry(c.format);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const FrameData& f = o.frames[i];
            const Expected& e = c.frames[i];
            EXPECT_EQ(f.fileOffset, e.fileOffset);
            EXPECT_EQ(f.loaderData, e.loaderData);
            EXPECT_EQ(f.timecode, e.timecode);
            EXPECT_EQ(f.codec, e.codec);
            EXPECT_EQ(f.flags, e.flags);
            // Pauses carry no data; a shown picture's dataSize is its width times height.
            EXPECT_EQ(f.dataSize, e.codec == 1 ? g.width * g.height : 0u);
            EXPECT_EQ(f.width, g.width);
            EXPECT_EQ(f.height, g.height);
            // Only the first frame reports a palette change.
            EXPECT_EQ(f.paletteChanged, i == 0 ? 1 : 0);
            EXPECT_EQ(f.next, nullptr);
            EXPECT_EQ(f.audioSize, 0u);
        }
    }
}

TEST_F(DlLoader, ExNextFrameAnswersOneOnTheLastEntryAndAdvancesFilePosByTwo)
{
    auto anim = animation(0, 2);
    anim.show(0).pause(25).show(1);
    const std::string path = write(anim);
    Loader l = find(path);
    ASSERT_TRUE(l.lib);
    Opened o;
    start(l, path, o);
    const int fd = o.fd;
    ProjectData& pd = o.pd;
    // The first list word, where initProject left filePos.
    const uint32_t start = pd.filePos;
    // Three calls for show, pause, show. Only the last answers 1, and the pause counts as a single
    // call.
    const int32_t expected[] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        FrameData f {};
        EXPECT_EQ(l.exNextFrame(fd, &pd, &f), expected[i]) << i;
        EXPECT_EQ(pd.filePos, start + 2 * (i + 1)) << i;
    }
    EXPECT_EQ(pd.frameCount, 3u);
    // Past the end of the list there is nothing to read.
    FrameData f {};
    // With the two checks below: past the end the answer is neither 0 nor 1, so it is an error
    // code.
    EXPECT_NE(l.exNextFrame(fd, &pd, &f), 0);
    EXPECT_NE(l.exNextFrame(fd, &pd, &f), 1);
}

TEST_F(DlLoader, DecodingBetweenFramesDoesNotDisturbThePlayList)
{
    auto anim = animation(1, 1);
    anim.show(2).pause(5).show(1);
    const std::string path = write(anim);
    Loader l = find(path);
    ASSERT_TRUE(l.lib);
    Opened o;
    start(l, path, o);
    // Only start runs here, so the buffer and picture are set by hand. Format 1 needs one
    // 64000-byte screen buffer and a 160x100 picture.
    std::vector<uint8_t> readBuffer(64000), pixels(160 * 100);
    o.pd.readBuffer = readBuffer.data();
    // The order is pixels, width, height, bytesPerLine, as layout32 fixes it.
    DisplayData picture {pixels.data(), 160, 100, 160};
    l.initDecodeFrame(o.fd, &o.pd, &picture);

    // A preview may show a frame while the rest still loads, between two exNextFrame calls.
    std::vector<FrameData> frames(3);
    EXPECT_EQ(l.exNextFrame(o.fd, &o.pd, &frames[0]), 0);
    // Decoding before the next exNextFrame call; the following calls must still walk the list in
    // order.
    l.decodeFrame(&frames[0]);
    EXPECT_EQ(pixels, dlgen::expectedPicture(1, 2));
    EXPECT_EQ(l.exNextFrame(o.fd, &o.pd, &frames[1]), 0);
    // pause(5) gives 5 * 40 = 200.
    EXPECT_EQ(frames[1].timecode, 200u);
    EXPECT_EQ(l.exNextFrame(o.fd, &o.pd, &frames[2]), 1);
    // Picture 1 of format 1 is the right-hand column, 160 bytes into the screen.
    EXPECT_EQ(frames[2].loaderData, 160u);
    l.initDecodeFrame(0, nullptr, nullptr);
}

TEST_F(DlLoader, DecodesEveryPictureOfEachFormatInAnyOrder)
{
    for (uint8_t format : {0, 1, 2}) {
        SCOPED_TRACE(int(format));
        const dlgen::Geometry g = dlgen::geometry(format);
        // Two screens give 2, 8 or 32 pictures for formats 0, 1 and 2.
        const uint32_t pictures = 2 * g.perScreen;
        auto anim = animation(format, 2);
        for (uint32_t p = pictures; p-- > 0;) // backwards, so file order and list order differ
            anim.show(uint16_t(p));
        const std::string path = write(anim);
        Loader l = find(path);
        ASSERT_TRUE(l.lib);
        Opened o;
        load(l, path, o);
        ASSERT_EQ(o.frames.size(), pictures);
        // First, last, middle, then second: each decode has to stand on its own frame record.
        for (size_t i : {size_t(0), size_t(pictures - 1), size_t(pictures / 2), size_t(1)}) {
            l.decodeFrame(&o.frames[i]);
            // The list was written backwards, so frame i shows picture pictures - 1 - i.
            EXPECT_EQ(shown(o), dlgen::expectedPicture(format, pictures - 1 - uint32_t(i))) << "frame " << i;
        }
    }
}

// The raw saver writes what the read buffer holds after a decode (the save loop hands it over
// with the frame's dataSize). Each file must be that picture's own rows, not the start of the
// screen it shares with three or fifteen others; the test reads them from the file itself.
TEST_F(DlLoader, RawSavingWritesEachPicturesOwnRows)
{
    struct Layout {
        uint32_t width, height, columns;
    };
    // Pictures per screen row: a grid of 1, 4 or 16 pictures.
    const Layout layouts[] = {{320, 200, 1}, {160, 100, 2}, {80, 50, 4}};
    // Marks a pause in the frames list; the animation gets pause(2) there.
    constexpr int kPauseFrame = -1;
    struct Case {
        uint8_t format;
        std::vector<int> frames; // pictures shown, in order
    } cases[] = {
        {0, {1, 0, kPauseFrame, 1}},
        {1, {0, 1, 2, 3, kPauseFrame, 2, 6, 3}},
        {2, {5, 0, 15, 10, kPauseFrame, 1, 16, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        const Layout& g = layouts[c.format];
        auto anim = animation(c.format, 2);
        for (int picture : c.frames)
            picture == kPauseFrame ? anim.pause(2) : anim.show(uint16_t(picture));
        const std::string path = write(anim);
        Loader l = find(path);
        ASSERT_TRUE(l.lib);
        Opened o;
        load(l, path, o);
        ASSERT_EQ(o.lastResult, 1);
        ASSERT_EQ(o.frames.size(), c.frames.size());

        // Picture w's rows: screen w / P, grid slot w mod P, rows 320 bytes apart.
        auto ownRows = [&](uint32_t w) {
            // Format 2, picture 27: perScreen is 16 and slot 11. Screen 1 starts at 64815, grid
            // row 2 adds 2 * 50 * 320 = 32000 and column 3 adds 240, giving 97055.
            const uint32_t perScreen = g.columns * g.columns, slot = w % perScreen;
            const off_t first = 815 + off_t(w / perScreen) * 64000 + off_t(slot / g.columns) * g.height * 320 +
                                (slot % g.columns) * g.width;
            std::vector<uint8_t> rows(size_t(g.width) * g.height);
            for (uint32_t r = 0; r < g.height; ++r)
                EXPECT_EQ(pread(o.fd, rows.data() + size_t(r) * g.width, g.width, first + off_t(r) * 320),
                          ssize_t(g.width));
            return rows;
        };

        // Decode and hand over as the save loop does: the read buffer with the frame's dataSize.
        zt::saverdrive::SaverDriver raw(zt::test::builtModule("libsvrraw.so").toStdString());
        ASSERT_TRUE(raw.usable());
        const std::string base = files.path().toStdString() + "/raw" + std::to_string(c.format) + "-";
        ASSERT_EQ(raw.begin(base + "0", uint16_t(g.width), uint16_t(g.height), nullptr), 0);
        // A three-byte-per-pixel picture. The files must still hold the 8-bit rows from the read
        // buffer, not this picture.
        std::vector<uint8_t> converted(size_t(g.width) * g.height * 3);
        DisplayData picture {converted.data(), g.width, g.height, g.width * 3};
        for (size_t i = 0; i < o.frames.size(); ++i) {
            l.decodeFrame(&o.frames[i]);
            if (c.frames[i] != kPauseFrame) {
                EXPECT_EQ(shown(o), ownRows(uint32_t(c.frames[i]))) << "frame " << i;
            }
            FrameData handed = o.frames[i];
            // Handed over as the save loop does: the read buffer, with dataSize capped at its
            // size. A pause's dataSize of 0 gives an empty file.
            handed.data = o.pd.readBuffer;
            handed.dataSize = std::min(handed.dataSize, o.pd.readBufferSize);
            // Each frame goes to its own file, base followed by the frame index.
            raw.setPath(base + std::to_string(i));
            // Frame numbers start at 1.
            ASSERT_EQ(raw.encode(int32_t(i + 1), &handed, &picture), 0);
        }
        // Ended before the files are read back.
        raw.end();

        for (size_t i = 0; i < o.frames.size(); ++i) {
            QFile f(QString::fromStdString(base + std::to_string(i)));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // A pause has no stored picture of its own: its file stays empty.
            const std::vector<uint8_t> expected =
                c.frames[i] == kPauseFrame ? std::vector<uint8_t>() : ownRows(uint32_t(c.frames[i]));
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected) << "frame " << i;
        }
    }
}

TEST_F(DlLoader, PauseKeepsThePictureAndRowPaddingIsLeftAlone)
{
    auto anim = animation(2, 1);
    anim.show(6).pause(10).show(9);
    const std::string path = write(anim);
    Loader l = find(path);
    ASSERT_TRUE(l.lib);
    Opened o;
    load(l, path, o);
    ASSERT_EQ(o.frames.size(), 3u);
    // Rows wider than the picture: the bytes behind each row stay as they are.
    o.picture.width = 84;
    o.picture.bytesPerLine = 100;
    o.pixels.assign(size_t(o.picture.bytesPerLine) * o.picture.height, 0xEE);
    o.picture.pixels = o.pixels.data();
    l.decodeFrame(&o.frames[0]);
    const std::vector<uint8_t> afterPicture = o.pixels;
    // Frame 1 is the pause: decoding it must not write a byte.
    l.decodeFrame(&o.frames[1]);
    EXPECT_EQ(o.pixels, afterPicture);
    for (uint32_t r = 0; r < 50; ++r) {
        const uint8_t* row = o.pixels.data() + r * 100;
        EXPECT_TRUE(std::equal(row, row + 80, dlgen::expectedPicture(2, 6).begin() + r * 80)) << r;
        // The 20 bytes after each picture row keep the fill value.
        EXPECT_TRUE(std::all_of(row + 80, row + 100, [](uint8_t b) { return b == 0xEE; })) << r;
    }
}

TEST_F(DlLoader, DecodingNeedsOnlyTheFrameRecordNotTheLastFileOpened)
{
    auto first = animation(2, 1);
    first.show(5).show(10);
    const std::string firstPath = write(first, "first.dl");
    const std::string secondPath = write(animation(0, 1).show(0), "second.dl");
    Loader l = find(firstPath);
    ASSERT_TRUE(l.lib);
    Opened a, b;
    load(l, firstPath, a);
    // The second file's only frame still reports a palette change, as a first frame.
    load(l, secondPath, b); // a new initProject starts over
    ASSERT_EQ(b.frames.size(), 1u);
    EXPECT_EQ(b.frames[0].paletteChanged, 1);

    // Pointed back at the first file's records, picture 10 must decode from that file, whatever
    // the last initProject read.
    l.initDecodeFrame(a.fd, &a.pd, &a.picture);
    l.decodeFrame(&a.frames[1]);
    EXPECT_EQ(shown(a), dlgen::expectedPicture(2, 10));
    l.initDecodeFrame(0, nullptr, nullptr);
}

TEST_F(DlLoader, ModuleInfoDescribesTheLoader)
{
    Loader l = direct();
    ASSERT_NE(l.moduleInfo, nullptr);
    const ModuleInfo* m = l.moduleInfo();
    EXPECT_EQ(m->next, nullptr);
    EXPECT_STREQ(m->name, "DL");
    // Between 1 and 9 characters, so the 10-byte field keeps its terminator.
    EXPECT_LE(strnlen(m->version, sizeof m->version), 9u);
    EXPECT_GT(strnlen(m->version, sizeof m->version), 0u);
    // author and rightsHolder must each end within their fields.
    EXPECT_LT(strnlen(m->author, sizeof m->author), sizeof m->author);
    EXPECT_LT(strnlen(m->rightsHolder, sizeof m->rightsHolder), sizeof m->rightsHolder);
    EXPECT_STREQ(m->comments, "None");
    EXPECT_STREQ(m->fileMask, "*.DL");
    EXPECT_EQ(m->kind, KIND_ANIMATION);
    EXPECT_EQ(m->hasAudio, 0);
    EXPECT_STREQ(m->codecNames[0], "256 Colors: Type 1");
    EXPECT_STREQ(m->codecNames[1], "256 Colors: Type 2");
    // An empty name ends the codec names.
    EXPECT_STREQ(m->codecNames[2], "");
}

TEST_F(DlLoader, LoaderOrderDecidesWhoGetsTheFile)
{
    const std::string dl = write(animation(0, 1).show(0));
    // Only a GIF signature, which the DL loader is expected to decline.
    const std::string other = writeBytes({'G', 'I', 'F', '8', '9', 'a'}, "other.gif");
    struct Case {
        const char* acceptAllName;
        std::string file;
        std::string expected;
    } cases[] = {
        {"libldrAall.so", dl, "libldrAall.so"}, // sorts before libldranim.so
        {"libldrzall.so", dl, "libldranim.so"},
        {"libldrzall.so", other, "libldrzall.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acceptAllName);
        // Each case builds its own root, holding the DL loader and the accept-all test loader
        // under the case's name.
        TestInstallRoot own;
        own.addModule(zt::test::builtModule("libldranim.so"));
        own.addModule(zt::test::testPlugin("libldraccept.so"), QString::fromLatin1(c.acceptAllName));
        Loader l = find(c.file);
        ASSERT_TRUE(l.lib);
        Dl_info where {};
        // dladdr gives the file of the library that supplied isProject; the last path component is
        // compared.
        ASSERT_TRUE(dladdr(reinterpret_cast<void*>(l.isProject), &where));
        EXPECT_EQ(QFile::decodeName(where.dli_fname).section(QLatin1Char('/'), -1).toStdString(), c.expected);
    }
}

TEST_F(DlLoader, LeavesTheMemorySlotsAlone)
{
    auto anim = animation(1, 1);
    anim.show(0).pause(2).show(3);
    const std::string path = write(anim);
    Loader l = find(path);
    ASSERT_TRUE(l.lib);
    Opened o;
    load(l, path, o);
    for (FrameData& f : o.frames)
        l.decodeFrame(&f);
    l.initDecodeFrame(0, nullptr, nullptr);
    // After loading and decoding, allocMem is still the host's AllocMem.
    EXPECT_EQ(o.pd.allocMem, &AllocMem);
    // No slot is taken by the loader.
    EXPECT_TRUE(std::all_of(std::begin(o.pd.memSlots), std::end(o.pd.memSlots), [](void* s) { return s == nullptr; }));
    // The slots stay the host's to hand out.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(o.pd.allocMem(&o.pd, 16), nullptr);
    // The 21st request fails: pd has twenty slots (80 bytes in the 32-bit layout).
    EXPECT_EQ(o.pd.allocMem(&o.pd, 16), nullptr);
}

// Damaged files. Each gets one of the defined answers: isProject 0, a refusal from initProject
// (severity 2, a short message), an error code from exNextFrame, or a decode that leaves the
// picture as it was.
enum class Outcome { NotAccepted, Refused, LoadError, Untouched, Loads };

// Gives each outcome a word, so a mismatch in EXPECT_STREQ shows both outcomes by name.
const char* name(Outcome o)
{
    switch (o) {
    case Outcome::NotAccepted: return "not accepted";
    case Outcome::Refused: return "refused";
    case Outcome::LoadError: return "load error";
    case Outcome::Untouched: return "picture untouched";
    case Outcome::Loads: return "loads";
    }
    // Reached only for a value outside the enum.
    return "?";
}

TEST_F(DlLoader, DamagedFilesGetACleanAnswer)
{
    auto anim = [](uint8_t format, uint32_t screens, std::vector<uint16_t> list) {
        dlgen::Animation s = animation(format, screens);
        s.playList = std::move(list);
        return s;
    };
    // Applies one change to a copy of the animation and returns the copy.
    auto with = [](dlgen::Animation s, auto change) {
        change(s);
        return s;
    };
    // Worked cases: a length of 0x80000001 doubled is 0x100000002, which wraps to 2 in 32 bits;
    // the length 0xFFFFFFFF wraps likewise. A cut at 815 + 64000 + 100 leaves 100 bytes of the
    // second screen.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Outcome expected;
    } cases[] = {
        {"two bytes", {2, 0}, Outcome::Refused},
        {"header cut inside the palette", dlgen::build(with(anim(0, 1, {0}), [](auto& s) { s.truncateAt = 500; })), Outcome::Refused},
        {"header only", dlgen::build(with(anim(0, 0, {}), [](auto& s) { s.playListLength = 1; })), Outcome::Refused},
        {"play list longer than the file", dlgen::build(with(anim(0, 1, {0}), [](auto& s) { s.playListLength = 0x00100000; })), Outcome::Refused},
        {"play list reaching into the header", dlgen::build(with(anim(0, 0, {0}), [](auto& s) { s.playListLength = 2; })), Outcome::Refused},
        {"empty play list", dlgen::build(anim(0, 1, {})), Outcome::Refused},
        {"play-list length whose double wraps 32 bits", dlgen::build(with(anim(0, 1, {0}), [](auto& s) { s.playListLength = 0x80000001u; })), Outcome::Refused},
        {"largest play-list length", dlgen::build(with(anim(0, 1, {0}), [](auto& s) { s.playListLength = 0xFFFFFFFFu; })), Outcome::Refused},
        {"picture past the last screen", dlgen::build(anim(0, 1, {0, 1})), Outcome::LoadError},
        {"picture past the last of sixteen", dlgen::build(anim(2, 1, {15, 16})), Outcome::LoadError},
        {"largest picture number", dlgen::build(anim(1, 1, {0xFFFE})), Outcome::LoadError},
        {"pictures but no screens", dlgen::build(anim(2, 0, {0})), Outcome::LoadError},
        {"last screen cut short", dlgen::build(with(anim(0, 1, {0}), [](auto& s) { s.screenBytes = 30000; })), Outcome::LoadError},
        {"picture in the cut part of a screen", dlgen::build(with(anim(2, 1, {0, 5}), [](auto& s) { s.screenBytes = 20000; })), Outcome::LoadError},
        {"picture before the cut of a screen", dlgen::build(with(anim(2, 1, {0}), [](auto& s) { s.screenBytes = 20000; })), Outcome::Loads},
        {"file cut inside the screens", dlgen::build(with(anim(0, 2, {0, 1}), [](auto& s) { s.truncateAt = 815 + 64000 + 100; })), Outcome::LoadError},
        {"lone trailing pause word", dlgen::build(anim(0, 1, {0, 0xFFFF})), Outcome::LoadError},
        {"only a pause word", dlgen::build(anim(0, 1, {0xFFFF})), Outcome::LoadError},
        {"junk behind the list ending in a pause word", dlgen::build(with(anim(0, 1, {0}), [](auto& s) { s.trailingJunk = {0xFF, 0xFF}; s.playListLength = 1; })), Outcome::LoadError},
        {"long pauses", dlgen::build(anim(0, 1, {0xFFFF, 0x8000, 0, 0xFFFF, 0xFFFF})), Outcome::Loads},
        {"version 1", dlgen::build(with(anim(0, 1, {0}), [](auto& s) { s.version = 1; })), Outcome::NotAccepted},
        {"format 7", dlgen::build(anim(7, 1, {0})), Outcome::NotAccepted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeBytes(c.bytes);
        Loader found = find(path);
        // Stays NotAccepted when find gets no library.
        Outcome got = Outcome::NotAccepted;
        if (found.lib) {
            Opened o;
            load(found, path, o);
            if (o.refused()) {
                got = Outcome::Refused;
                // The message must end within its field, be non-empty and be shorter than 60
                // characters.
                const size_t length = strnlen(o.error->message, sizeof o.error->message);
                EXPECT_GT(length, 0u);
                EXPECT_LT(length, 60u);
            } else if (o.lastResult != 0 && o.lastResult != 1) {
                got = Outcome::LoadError;
            } else {
                ASSERT_EQ(o.lastResult, 1);
                // A file cannot yield more frames than it has 2-byte words.
                ASSERT_LE(o.frames.size(), c.bytes.size() / 2);
                got = Outcome::Loads;
                // A file that loads must also decode every one of its frames.
                for (FrameData& f : o.frames)
                    found.decodeFrame(&f);
            }
        }
        EXPECT_STREQ(name(got), name(c.expected));
    }
}

TEST_F(DlLoader, InitProjectRefusesWhatIsProjectWouldNot)
{
    // Opened by name, since isProject would keep both files from the loader.
    Loader l = direct();
    struct Case {
        const char* what;
        dlgen::Animation anim;
    } cases[] = {
        {"version 1", [] { auto s = animation(0, 1).show(0); s.version = 1; return s; }()},
        {"format 7", animation(7, 1).show(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o;
        load(l, write(c.anim), o);
        EXPECT_TRUE(o.refused());
        // No geometry came from the refused file, so no frame can be made from it.
        FrameData f {};
        // 2 is the error answer expected when initProject refused the file.
        EXPECT_EQ(l.exNextFrame(o.fd, &o.pd, &f), 2);
    }
}

TEST_F(DlLoader, DecodeThatCannotReadItsPictureLeavesThePictureAlone)
{
    auto anim = animation(1, 2);
    anim.show(0).show(5);
    const std::string path = write(anim);
    Loader l = find(path);
    ASSERT_TRUE(l.lib);

    struct Case {
        const char* what;
        // A cut at 64815 + 1000 keeps only 1000 bytes of the second screen, where picture 5 lies.
        // A loaderData of 64000 - 100 starts the picture 100 bytes before its screen ends.
        void (*damage)(const std::string& path, Opened& o, FrameData& f);
    } cases[] = {
        {"file cut after loading", [](const std::string& p, Opened&, FrameData&) { ASSERT_EQ(truncate(p.c_str(), 64815 + 1000), 0); }},
        {"no read buffer", [](const std::string&, Opened& o, FrameData&) { o.pd.readBuffer = nullptr; }},
        {"read buffer smaller than a screen", [](const std::string&, Opened& o, FrameData&) { o.pd.readBufferSize = 1000; }},
        {"offset past 2 GiB", [](const std::string&, Opened&, FrameData& f) { f.fileOffset = 0x90000000u; }},
        {"picture reaching past its screen", [](const std::string&, Opened&, FrameData& f) { f.loaderData = 64000 - 100; }},
        {"picture wider than a screen", [](const std::string&, Opened&, FrameData& f) { f.width = 400; }},
        {"closed descriptor", [](const std::string&, Opened& o, FrameData&) { close(o.fd); o.fd = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten for every case, since an earlier case may have truncated it.
        dlgen::writeFile(anim, path);
        Opened o;
        load(l, path, o);
        ASSERT_EQ(o.frames.size(), 2u);
        // A copy of frame 1 (picture 5, second screen), so damage to the record leaves o.frames
        // unchanged.
        FrameData frame = o.frames[1];
        c.damage(path, o, frame);
        // Taken after load, so the decode must leave every byte as it was.
        const std::vector<uint8_t> before = o.pixels;
        l.decodeFrame(&frame);
        EXPECT_EQ(o.pixels, before);
    }
}

// dlgen's command line, as the README sends users to it: what a DL file cannot hold, or the
// loader cannot read, is refused before anything is written.
struct DlgenRun {
    int status = -1; // -1: it crashed or did not end in time
    QString out;
    QString errors;
};

DlgenRun runDlgen(const QStringList& arguments)
{
    QProcess p;
    // DLGEN_CLI is a string macro giving the program's path.
    p.start(QStringLiteral(DLGEN_CLI), arguments);
    DlgenRun run;
    // After 60 seconds the process is killed and reaped, and status stays -1.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    // A crash leaves status at -1, whatever exitCode would report.
    if (p.exitStatus() == QProcess::NormalExit)
        run.status = p.exitCode();
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

TEST_F(DlLoader, DlgenRefusesWhatTheFileCannotHoldAndWritesNothing)
{
    struct Case {
        QStringList arguments; // after OUTPUT
        const char* named;     // the argument the message must name
    } cases[] = {
        {{"--format", "5"}, "--format"},
        {{"--format", "3"}, "--format"},
        {{"--format", "-1"}, "--format"},
        {{"--screens", "300"}, "--screens"}, // the one-byte count would say 44
        {{"--screens", "256"}, "--screens"},
        {{"--screens", "0"}, "--screens"},
        {{"--screens", "2x"}, "--screens"},
        {{"--screens", "+3"}, "--screens"},
        {{"--screens", ""}, "--screens"},
        {{"--frames", "0"}, "--frames"}, // an empty play list
        {{"--frames", "10000001"}, "--frames"},
        {{"--frames", "99999999999999999999999"}, "--frames"},
        {{"--pause-every", "10000001"}, "--pause-every"},
        {{"--pause-length", "65536"}, "--pause-length"},
        {{"--pause-length", "-1"}, "--pause-length"},
        {{"--truncate", "-5"}, "--truncate"},
        {{"--truncate", "4294967296"}, "--truncate"},
        {{"--junk", "1073741825"}, "--junk"},
        {{"--frames"}, "--frames"},
        {{"--colours", "3"}, "--colours"},
        {{"second.dl"}, "second.dl"},
    };
    const QString output = files.path() + QStringLiteral("/out.dl");
    const QString second = QStringLiteral("second.dl"); // relative: the test's own folder
    const QByteArray kept("an earlier file");
    for (const Case& c : cases) {
        // Each case runs once with no output file and once over an existing one, so a refusal must
        // neither create nor overwrite the file.
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString() + (existing ? " over a file" : ""));
            QFile::remove(output);
            if (existing) {
                QFile f(output);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(kept);
            }
            const DlgenRun run = runDlgen(QStringList{output} + c.arguments);
            // 2 is the refusal status, with every complaint on the error stream and nothing on
            // standard output.
            EXPECT_EQ(run.status, 2);
            EXPECT_TRUE(run.errors.contains(QLatin1String(c.named))) << run.errors.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
            if (existing) {
                QFile f(output);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), kept);
            } else {
                EXPECT_FALSE(QFile::exists(output));
            }
            // The relative "second.dl" would land in the working directory; it must not appear
            // there either.
            EXPECT_FALSE(QFile::exists(second));
        }
    }
    // Without an output file there is nothing to write to.
    const DlgenRun none = runDlgen({QStringLiteral("--screens"), QStringLiteral("2")});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.errors.contains(QLatin1String("OUTPUT"))) << none.errors.toStdString();
}

TEST_F(DlLoader, DlgenHelpGivesEachLimit)
{
    const DlgenRun run = runDlgen({QStringLiteral("--help")});
    EXPECT_EQ(run.status, 0);
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    // Finds the first line whose trimmed text starts with the option, or an empty string.
    auto line = [&](const char* start) {
        for (const QString& l : lines)
            if (l.trimmed().startsWith(QLatin1String(start)))
                return l;
        return QString();
    };
    EXPECT_TRUE(run.out.contains(QLatin1String("--format 0|1|2")));
    const struct {
        const char* argument;
        const char* range;
    } limits[] = {
        {"--screens", "1 to 255"},         {"--frames", "1 to 10000000"},
        {"--pause-every", "0 to 10000000"}, {"--pause-length", "0 to 65535"},
        {"--truncate", "0 to 4294967295"}, {"--junk", "0 to 1073741824"},
    };
    // Each option's own help line must state its range.
    for (const auto& l : limits)
        EXPECT_TRUE(line(l.argument).contains(QLatin1String(l.range))) << l.argument;
}

// The largest counts dlgen takes still make files the loader opens and reads to the end.
TEST_F(DlLoader, DlgenLargestCountsMakeFilesTheLoaderOpens)
{
    auto made = [this](const char* name, QStringList arguments) {
        const std::string path = files.path().toStdString() + "/" + name;
        // The path goes last, after the options, as the OUTPUT argument.
        EXPECT_EQ(runDlgen(arguments << QString::fromStdString(path)).status, 0);
        return path;
    };
    // 255 screens of sixteen pictures, each shown once, with pauses of the longest length.
    const std::string screens =
        made("screens.dl", {"--format", "2", "--screens", "255", "--pause-every", "1000", "--pause-length", "65535"});
    Loader l = find(screens);
    ASSERT_TRUE(l.lib);
    Opened o;
    load(l, screens, o);
    ASSERT_FALSE(o.refused());
    EXPECT_EQ(o.lastResult, 1);
    // 255 screens of 16 give 4080 pictures, and a pause follows each 1000th picture, which makes
    // four pauses.
    ASSERT_EQ(o.frames.size(), 4080u + 4);          // a pause after pictures 1000, 2000, 3000, 4000
    // Index 1000 is the pause just after pictures 0 to 999.
    EXPECT_EQ(o.frames[1000].timecode, 65535u * 40); // the pause after the 1000th picture
    l.decodeFrame(&o.frames.back());
    // The last frame is picture 4079, the last of screen 254.
    EXPECT_EQ(shown(o), dlgen::expectedPicture(2, 4079));
    QFile file(QString::fromStdString(screens));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Header byte 42 holds the screen count; 255 is the most one byte can hold.
    EXPECT_EQ(uint8_t(file.read(43).at(42)), 255); // the screen count as written

    // The longest play list.
    const std::string frames = made("frames.dl", {"--frames", "10000000"});
    Loader again = find(frames);
    ASSERT_TRUE(again.lib);
    Opened longest;
    // Only start and one exNextFrame call, so just the first of ten million entries is read.
    start(again, frames, longest);
    ASSERT_FALSE(longest.refused());
    EXPECT_EQ(longest.pd.frameCount, 10000000u);
    FrameData first {};
    EXPECT_EQ(again.exNextFrame(longest.fd, &longest.pd, &first), 0);
    EXPECT_EQ(first.codec, 1);
}

} // namespace
