// The save run without a dialog, against the logging test saver: what the saver is handed,
// in which order, under which names, with which sound and palette.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "FakeAudioLoader.h"
#include "AppTestSupport.h"
#include "SaveTestSupport.h"
#include "save/SaveLoop.h"

using namespace savetest;
using Lines = std::vector<std::string>;

namespace {

QApplication* app()
{
    // argc and argv are static because Qt requires them to stay valid for as long as the
    // QApplication lives; the instance is created on the first call and kept for the whole test
    // binary.
    static int argc = 1;
    static char name[] = "save-loop-test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return instance;
}

class SaveLoopTest : public ::testing::Test {
protected:
    // Runs before every test: the application must exist before any save, and the fake loader's
    // decode and call records start empty so each test sees only its own decodes.
    void SetUp() override
    {
        app();
        loader::reset();
    }

    // Builds the default request: an 8x4 target, which is why the init lines expect size=8x4. Mode
    // 0 saves every row, while mode 1 saves only the selected rows, as the selection and palette
    // tests show.
    zt::SaveRequest request(const char* file = "out", int mode = 0)
    {
        zt::SaveRequest r;
        r.outputFile = QByteArray(file);
        r.width = 8;
        r.height = 4;
        r.mode = mode;
        return r;
    }

    // One saver, message box recorder and view serve the whole test; cases in a loop reset only
    // what they read back, such as the box list, the loader records or the view's statuses.
    LogSaver saver;
    RecordedBoxes boxes;
    RecordingView view;
};

TEST_F(SaveLoopTest, FramesGoOutInOrderWithRepeatsForAFixedFrameRate)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> times;
        uint32_t sourceFlags;
        double extensionValue;
        const char* saverFlags;
        const char* init;
        Lines encodes;
    };
    // Worked numbers: for 40, 40, 120 the expected shared time is 40 and the ratio 120 / 40 = 3,
    // so frame 3 is encoded once and repeated twice. For 100, 100, 200 the ratio is 2 and there is
    // one repeat. For 10 and 20 the time is raised to 33, and the expected ratio is 1 with no
    // repeats. With a global timecode the project's 50 is used. A non-zero extension value or
    // saver flags of 0 give globalTimecode=0 and no repeats.
    const Case cases[] = {
        {"40 40 120", {40, 40, 120}, LOCAL_TIMECODES, 0.0, "16",
         "init name=out.log frameCount=3 size=8x4 repeatRatio=3 globalTimecode=40 audio=0",
         {"encode 1 pixel=1 name=out.log audio=0", "encode 2 pixel=2 name=out.log audio=0",
          "encode 3 pixel=3 name=out.log audio=0", "encode 3 repeat name=out.log", "encode 3 repeat name=out.log"}},
        {"100 100 200", {100, 100, 200}, LOCAL_TIMECODES, 0.0, "16",
         "init name=out.log frameCount=3 size=8x4 repeatRatio=2 globalTimecode=100 audio=0",
         {"encode 1 pixel=1 name=out.log audio=0", "encode 2 pixel=2 name=out.log audio=0",
          "encode 3 pixel=3 name=out.log audio=0", "encode 3 repeat name=out.log"}},
        {"10 20: at least 33", {10, 20}, LOCAL_TIMECODES, 0.0, "16",
         "init name=out.log frameCount=2 size=8x4 repeatRatio=1 globalTimecode=33 audio=0",
         {"encode 1 pixel=1 name=out.log audio=0", "encode 2 pixel=2 name=out.log audio=0"}},
        {"one time for all", {50, 50, 50}, GLOBAL_TIMECODE, 0.0, "16",
         "init name=out.log frameCount=3 size=8x4 repeatRatio=1 globalTimecode=50 audio=0",
         {"encode 1 pixel=1 name=out.log audio=0", "encode 2 pixel=2 name=out.log audio=0",
          "encode 3 pixel=3 name=out.log audio=0"}},
        {"extension value set", {40, 40, 120}, LOCAL_TIMECODES, 2.5, "16",
         "init name=out.log frameCount=3 size=8x4 repeatRatio=1 globalTimecode=0 audio=0",
         {"encode 1 pixel=1 name=out.log audio=0", "encode 2 pixel=2 name=out.log audio=0",
          "encode 3 pixel=3 name=out.log audio=0"}},
        {"saver without a fixed rate", {40, 40, 120}, LOCAL_TIMECODES, 0.0, "0",
         "init name=out.log frameCount=3 size=8x4 repeatRatio=1 globalTimecode=0 audio=0",
         {"encode 1 pixel=1 name=out.log audio=0", "encode 2 pixel=2 name=out.log audio=0",
          "encode 3 pixel=3 name=out.log audio=0"}},
    };
    // The loader is reset inside the loop because the fixture's SetUp runs only once for all the
    // cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loader::reset();
        TestProject project(c.times);
        project.data()->flags = c.sourceFlags;
        // Every case sets a global timecode of 50, but only the GLOBAL_TIMECODE case expects it to
        // reach the init line.
        project.data()->globalTimecode = 50;
        project.extension.extensionValue = c.extensionValue;
        saver.script(std::string("kind=1\nflags=") + c.saverFlags);
        const zt::FrameRowList rows = project.rows();
        zt::SaveLoop loop(project.source(), rows, view);
        EXPECT_EQ(loop.save(saver.module, request()), zt::SaveLoop::Result::Saved);
        const Lines log = saver.log();
        // Entry 0 is the check line and entry 1 is init; the last entry must be end. Three entries
        // is the least a full run can log.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[1], c.init);
        EXPECT_EQ(encodes(log), c.encodes);
        EXPECT_EQ(log.back(), "end");
        EXPECT_TRUE(boxes.boxes.empty());
    }
}

TEST_F(SaveLoopTest, TheFixedTimeOfSelectedFramesCountsTheFirstFrameEvenWhenNotSaved)
{
    // First frame 30 ms (not saved), then 60 and 90: gcd(30, 60, 90) = 30 is below the floor.
    TestProject project({30, 60, 90});
    saver.script("kind=1\nflags=16");
    const zt::FrameRowList rows = project.rows({false, true, true});
    zt::SaveLoop loop(project.source(), rows, view);
    loop.chooseMode(1);
    // Worked numbers: the unsaved first frame of 30 ms still counts, so gcd(30, 60, 90) = 30 is
    // raised to the 33 floor, and the ratio is the longest time divided by it, 90 / 33 = 2 in
    // integer division.
    EXPECT_EQ(loop.calcDestTimecode(), 33u);
    EXPECT_EQ(loop.target().repeatRatio, 2u); // 90 / 33
}

TEST_F(SaveLoopTest, PictureSaversNumberTheirFiles)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    struct Case {
        const char* file;
        int index;
        int frames;
        Lines names;
    };
    // Expected names: a four-digit number goes after the base name and the saver's .log extension
    // follows it. A name that already has an extension, such as a.gif, keeps it and gets the
    // number after it with no .log. Numbers past 9999 grow to five digits. A dot in a folder name
    // is not taken as an extension.
    const Case cases[] = {
        {"/anim", 1, 2, {"anim0001.log", "anim0002.log"}},
        {"/a.gif", 1, 2, {"a.gif0001", "a.gif0002"}},
        {"/anim", 7, 1, {"anim0007.log"}},
        {"/anim", 9999, 2, {"anim9999.log", "anim10000.log"}},
        {"/x.y/anim", 1, 1, {"anim0001.log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestProject project(std::vector<uint32_t>(size_t(c.frames), 40));
        saver.script("kind=2");
        const zt::FrameRowList rows = project.rows();
        zt::SaveLoop loop(project.source(), rows, view);
        zt::SaveRequest r = request((d + c.file).c_str());
        r.firstIndex = c.index;
        loop.save(saver.module, r);
        Lines names;
        for (const std::string& l : encodes(saver.log()))
            names.push_back(l.substr(l.find("name=") + 5, l.find(" audio") - l.find("name=") - 5));
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(SaveLoopTest, ANameThatDoesNotFitIsRefusedBeforeTheSaverStarts)
{
    // 71 characters, then the number and the extension: 79 fit the record, 80 do not.
    const std::string base = "/tmp/" + std::string(66, 'n');
    const std::string english = "The file name is too long: at most 79 characters, folders included.\n";
    const std::string german = "Der Dateiname ist zu lang: h\u00F6chstens 79 Zeichen einschlie\u00DFlich der Ordner.\n";
    struct Case {
        const char* what;
        const char* script;
        std::string file;
        int index;
        int lang;
        std::string detail; // empty: the name fits
    };
    const Case cases[] = {
        {"numbered name that fits", "kind=2", base, 1, 0, ""},
        {"numbered name one too long", "kind=2", base, 9999, 0, english + base + "10000.log"},
        {"the same in German", "kind=2", base, 9999, 1, german + base + "10000.log"},
        {"extension that makes it too long", "kind=1", base + "12345", 1, 0, english + base + "12345.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes.clear();
        loader::reset();
        // The guard holds the case's language (0 English, 1 German) while the boxes' caption, text
        // and detail are produced.
        const apptest::LanguageGuard guard(c.lang);
        TestProject project({40, 40});
        saver.script(c.script);
        const zt::FrameRowList rows = project.rows();
        zt::SaveLoop loop(project.source(), rows, view);
        zt::SaveRequest r = request(c.file.c_str());
        r.firstIndex = c.index;
        loop.save(saver.module, r);
        if (c.detail.empty()) {
            EXPECT_TRUE(boxes.boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, c.lang ? "Zoetra Video Editor Nachricht" : "Zoetra Video Editor Message");
        EXPECT_EQ(boxes.boxes[0].text, c.lang ? "Fehler beim Speichern" : "Error While Saving");
        EXPECT_EQ(boxes.boxes[0].detail.toStdString(), c.detail);
        EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
        // No logged line may start with init, and no frame may have been decoded: the name is
        // checked before the saver or the loader does any work.
        for (const std::string& l : saver.log())
            EXPECT_EQ(l.rfind("init", 0), std::string::npos) << l;
        EXPECT_TRUE(loader::decoded().empty());
    }
}

TEST_F(SaveLoopTest, TargetWidthIsRaisedToAMultipleOfFourOnlyWhenScaled)
{
    struct Case {
        uint16_t sourceWidth;
        int width;
        int height;
        const char* size;
    };
    // Worked numbers: a requested width of 321 against a source width of 320 is scaled and raised
    // to 324. The same width from a 321-wide source is not scaled and stays 321. A width of 10
    // from an 8-wide source becomes 12. The height is never rounded, so 241 and 3 stay as they
    // are.
    for (const Case c : {Case{320, 321, 241, "324x241"}, Case{321, 321, 241, "321x241"}, Case{8, 10, 3, "12x3"}}) {
        SCOPED_TRACE(c.size);
        TestProject project({40});
        project.data()->width = c.sourceWidth;
        project.data()->height = 240;
        saver.script("kind=2");
        const zt::FrameRowList rows = project.rows();
        zt::SaveLoop loop(project.source(), rows, view);
        zt::SaveRequest r = request();
        r.width = c.width;
        r.height = c.height;
        loop.save(saver.module, r);
        // The trailing space in the search keeps 324x24 from matching a longer size.
        EXPECT_NE(saver.log().at(1).find(std::string("size=") + c.size + " "), std::string::npos) << saver.log().at(1);
    }
}

TEST_F(SaveLoopTest, SelectedFramesAndDeltaSources)
{
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<int> decoded;
    };
    // Rows 2 and 4 are selected. A plain source decodes just those two. A delta source must decode
    // 1 to 4 in order, though it stops after the last selected row and never decodes 5. In both
    // cases the saver sees only two frames, numbered 1 and 2.
    const Case cases[] = {
        {"plain source skips unselected frames", LOCAL_TIMECODES, {2, 4}},
        {"delta source decodes every frame in order", LOCAL_TIMECODES | DELTA_FRAMES, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loader::reset();
        TestProject project({40, 40, 40, 40, 40});
        project.data()->flags = c.flags;
        saver.script("kind=2");
        const zt::FrameRowList rows = project.rows({false, true, false, true, false});
        zt::SaveLoop loop(project.source(), rows, view);
        loop.save(saver.module, request("f", 1));
        EXPECT_EQ(loader::decoded(), c.decoded);
        EXPECT_EQ(encodes(saver.log()), (Lines{"encode 1 pixel=2 name=f0001.log audio=0", "encode 2 pixel=4 name=f0002.log audio=0"}));
    }
}

// The frames a delta source decodes without saving them are converted as well, in order: their
// colours are looked up first and decide what a colour cell stands for, as in a run of all frames.
TEST_F(SaveLoopTest, UnsavedFramesOfADeltaSourceAreConvertedToo)
{
    // Frame n is the grey n in every pixel: greys 1 and 2 share one colour cell.
    TestProject project({40, 40});
    project.data()->flags = LOCAL_TIMECODES | DELTA_FRAMES;
    saver.script("kind=2\ncolorSpace=LUT8");
    const zt::FrameRowList rows = project.rows({false, true});
    zt::SaveLoop loop(project.source(), rows, view);
    // The palette as edited after the Palette button: grey 1 at entry 7, grey 2 at entry 9.
    ASSERT_TRUE(loop.preparePalette(saver.module, request("d", 1)));
    for (PaletteEntry& e : loop.target().palette)
        e = PaletteEntry{250, 250, 250, 0};
    loop.target().palette[7] = PaletteEntry{1, 1, 1, 0};
    loop.target().palette[9] = PaletteEntry{2, 2, 2, 0};
    loop.save(saver.module, request("d", 1));
    // Unselected frame 1 (grey 1) is converted first and ties the shared cell to entry 7, so frame
    // 2's grey 2 comes out as 7 and not 9.
    EXPECT_EQ(encodes(saver.log()), (Lines{"encode 1 pixel=7 name=d0001.log audio=0"}));
}

TEST_F(SaveLoopTest, LoopFramesFollowTheLastFrameNumberedOneAbove)
{
    struct Case {
        int loopFrames;
        uint32_t flags;
        Lines tail;
        std::vector<int> decodedAfterCycles;
    };
    // Worked numbers: after frames 1 to 4, each loop frame is encoded with the number 5 and shows
    // frame 1, then frame 2. The last field lists the decodes after the first four: the loop
    // frames are decoded again, delta source or not.
    const Case cases[] = {
        {1, LOCAL_TIMECODES, {"encode 5 pixel=1 name=out.log audio=0"}, {1}},
        {2, LOCAL_TIMECODES, {"encode 5 pixel=1 name=out.log audio=0", "encode 5 pixel=2 name=out.log audio=0"}, {1, 2}},
        {2, LOCAL_TIMECODES | DELTA_FRAMES,
         {"encode 5 pixel=1 name=out.log audio=0", "encode 5 pixel=2 name=out.log audio=0"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loopFrames);
        loader::reset();
        view.statuses.clear();
        TestProject project({40, 40, 40, 40});
        project.data()->flags = c.flags;
        saver.script("kind=1\nloopFrames=" + std::to_string(c.loopFrames));
        const zt::FrameRowList rows = project.rows();
        zt::SaveLoop loop(project.source(), rows, view);
        loop.save(saver.module, request());
        const Lines e = encodes(saver.log());
        // The first four encodes are the regular frames; only the loop frames after them are
        // compared.
        ASSERT_EQ(e.size(), 4u + c.tail.size());
        EXPECT_EQ(Lines(e.begin() + 4, e.end()), c.tail);
        const std::vector<int> d = loader::decoded();
        EXPECT_EQ(std::vector<int>(d.begin() + 4, d.end()), c.decodedAfterCycles);
        EXPECT_TRUE(view.statuses.contains("Appending Loop Frames ..."));
    }
}

TEST_F(SaveLoopTest, StatusTextsOfARun)
{
    TestProject project({40, 40});
    // The LUT8 colour space is what adds the "Computing Palette ..." step between initialising and
    // the frames.
    saver.script("kind=1\ncolorSpace=LUT8");
    const zt::FrameRowList rows = project.rows();
    zt::SaveLoop loop(project.source(), rows, view);
    loop.save(saver.module, request());
    EXPECT_EQ(view.statuses, (QStringList{"Initialising ...", "Computing Palette ...", "Saving Frame 1 ...",
                                          "Saving Frame 2 ...", "Idle"}));
}

// The two MPEG savers (named without regard to case) end with a pass of their own, shown with
// the progress bar full; other savers go straight from the frames to the end.
TEST_F(SaveLoopTest, MpegSaversShowTheirClosingPass)
{
    // A second saver under its own library name; only the name differs from the fixture's saver.
    LogSaver mpeg("libsvrlogmpeg.so");
    mpeg.script("kind=1\nloopFrames=1");
    TestProject project({40, 40, 40});
    const zt::FrameRowList rows = project.rows();
    zt::SaveLoop loop(project.source(), rows, view);
    // Runs whenever the view processes events. While the closing pass is shown, the bar must stand
    // at 3 of 3 and the loop frame (encode 4) must already be written.
    view.onEvents = [&] {
        if (view.statuses.back() == "Computing System Syntax ...") {
            EXPECT_EQ(view.progress.back(), 3);
            EXPECT_EQ(view.progressTotals.back(), 3);
            EXPECT_EQ(mpeg.log().back(), "encode 4 pixel=1 name=out.log audio=0");
        }
    };
    EXPECT_EQ(loop.save(mpeg.module, request()), zt::SaveLoop::Result::Saved);
    EXPECT_EQ(view.statuses, (QStringList{"Initialising ...", "Saving Frame 1 ...", "Saving Frame 2 ...",
                                          "Saving Frame 3 ...", "Appending Loop Frames ...",
                                          "Computing System Syntax ...", "Idle"}));
    EXPECT_EQ(mpeg.log().back(), "end");
}

// Sound goes with cycles 1, 6, 11, ...: ten frames' worth first, five after.
TEST_F(SaveLoopTest, SoundIsGatheredAheadOfThePictures)
{
    struct Case {
        const char* what;
        uint32_t frameTime;
        uint32_t soundPerFrame;
        int frames;
        std::vector<uint32_t> sizes; // audio of each frame handed over
    };
    // Worked numbers for the first case: twelve frames hold 12 × 320 = 3840 bytes. Cycle 1 gets
    // ten frames' worth, 3200 bytes, and cycle 6 gets the remaining 640 (only two frames left, not
    // five). Cycle 11 gets nothing.
    const Case cases[] = {
        // 40 ms of 8000 Hz 8-bit mono: 320 bytes a frame.
        {"twelve frames", 40, 320, 12, {3200, 0, 0, 0, 0, 640, 0, 0, 0, 0, 0, 0}},
        // 400 ms a frame against chunks of 320 bytes: far beyond ten chunks, still all kept
        // (past the end of the stream the frames' time is filled up).
        {"frames longer than the chunks", 400, 320, 7, {22400, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestProject project(std::vector<uint32_t>(size_t(c.frames), c.frameTime), true, c.soundPerFrame);
        zt::test::fakeaudio::attach(project.data());
        saver.script("kind=2");
        const zt::FrameRowList rows = project.rows();
        zt::SaveLoop loop(project.source(), rows, view);
        loop.save(saver.module, request("s"));
        std::vector<uint32_t> sizes;
        for (const std::string& l : encodes(saver.log()))
            sizes.push_back(uint32_t(std::stoul(l.substr(l.find("audio=") + 6))));
        EXPECT_EQ(sizes, c.sizes);
        // The bytes are the stream's, in order.
        const std::vector<uint8_t> got = saver.sound();
        // At 8000 Hz, 8-bit mono, a millisecond is 8 bytes, so the total is frames × frame time ×
        // 8: 12 × 40 × 8 = 3840, or 7 × 400 × 8 = 22400.
        ASSERT_EQ(got.size(), size_t(c.frames * c.frameTime * 8));
        const std::vector<uint8_t> stream = zt::test::fakeaudio::stream();
        // The stream may be shorter than what was handed over. Only its length is compared, as a
        // prefix; the rest is the fill past the stream's end.
        ASSERT_LE(stream.size(), got.size());
        EXPECT_TRUE(std::equal(stream.begin(), stream.end(), got.begin()));
    }
}

// The project says it has sound, but its file cannot be read for it: the frames go out without
// sound, not with the sizes the loader noted for its own chunks.
TEST_F(SaveLoopTest, SoundThatCannotBeReadIsNotHandedOver)
{
    TestProject project(std::vector<uint32_t>(7, 40), true, 320);
    zt::test::fakeaudio::attach(project.data());
    saver.script("kind=2");
    const zt::FrameRowList rows = project.rows();
    zt::SaveSource source = project.source();
    // The project keeps its sound flag and chunk sizes; only the path the loop reads sound from is
    // made unreadable.
    source.path = "/nonexistent/sound.dl";
    zt::SaveLoop loop(source, rows, view);
    EXPECT_EQ(loop.save(saver.module, request("s")), zt::SaveLoop::Result::Saved);
    const Lines e = encodes(saver.log());
    ASSERT_EQ(e.size(), 7u);
    for (const std::string& l : e)
        EXPECT_EQ(l.substr(l.rfind(" audio=")), " audio=0") << l;
    EXPECT_TRUE(saver.sound().empty());
}

TEST_F(SaveLoopTest, SoundOfSelectedFramesSkipsTheOthers)
{
    TestProject project(std::vector<uint32_t>(6, 40), true, 320);
    zt::test::fakeaudio::attach(project.data());
    saver.script("kind=2");
    const zt::FrameRowList rows = project.rows({true, false, true, false, false, true});
    zt::SaveLoop loop(project.source(), rows, view);
    loop.save(saver.module, request("s", 1));
    // Frames 1, 3 and 6 of the stream: offsets 0, 640 and 1600, 320 bytes each.
    std::vector<uint8_t> expected;
    // The unselected frames' 320-byte chunks are skipped, so the saver's bytes are the selected
    // chunks joined with no gaps.
    for (uint32_t start : {0u, 640u, 1600u})
        for (uint32_t i = 0; i < 320; ++i)
            expected.push_back(zt::test::fakeaudio::byteAt(start + i));
    EXPECT_TRUE(saver.sound() == expected);
}

TEST_F(SaveLoopTest, ErrorsShowTheirBoxAndEndTheOutputOnceStarted)
{
    struct Case {
        const char* what;
        const char* script;
        int selectedFrames;
        const char* text;
        const char* detail; // "NAME": the output name
        bool initCalled;
        int encodeCalls;
    };
    // The first three cases fail before init, so no end is expected. The others fail after init
    // and must still end the output. The encode counts are the encode lines logged up to the
    // failure: for frame 2, frame 1 and frame 2; for a repeat or a loop frame, the three frames
    // and one more.
    const Case cases[] = {
        {"refused settings", "kind=2\nrefuse=1", 3, "Error While Saving", "Module Does Not Accept Settings", false, 0},
        {"unsupported conversion", "kind=2\ncolorSpace=YUV9", 3, "Error While Saving", "Initialisation Error", false, 0},
        {"one frame for an animation", "kind=1", 1, "Not Enough Frames Selected", "Error While Saving", false, 0},
        {"init fails", "kind=1\nfailInit=1", 3, "Error While Saving", "NAME", true, 0},
        {"frame 2 fails", "kind=1\nfailFrame=2", 3, "Error While Saving", "NAME", true, 2},
        {"a repeat fails", "kind=1\nflags=16\nfailRepeat=3", 3, "Error While Saving", "NAME", true, 4},
        {"a loop frame fails", "kind=1\nloopFrames=1\nfailLoop=1", 3, "Error While Saving", "NAME", true, 4},
    };
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/movie";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes.clear();
        loader::reset();
        TestProject project({40, 40, 120});
        saver.script(c.script);
        std::vector<bool> selected(3, false);
        // The first selectedFrames rows are selected. Mode 1 below saves only those, so one
        // selected row gives the "not enough frames" error.
        for (int i = 0; i < c.selectedFrames; ++i)
            selected[size_t(i)] = true;
        const zt::FrameRowList rows = project.rows(selected);
        zt::SaveLoop loop(project.source(), rows, view);
        EXPECT_NE(loop.save(saver.module, request(out.c_str(), 1)), zt::SaveLoop::Result::Saved);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.text);
        // "NAME" stands for the output file with the saver's extension appended.
        const std::string detail = std::string(c.detail) == "NAME" ? out + ".log" : c.detail;
        EXPECT_EQ(boxes.boxes[0].detail.toStdString(), detail);
        const Lines log = saver.log();
        bool init = false;
        for (const std::string& l : log)
            init = init || l.rfind("init", 0) == 0;
        EXPECT_EQ(init, c.initCalled);
        EXPECT_EQ(encodes(log).size(), size_t(c.encodeCalls));
        // End must come exactly when init was called: after a start it closes the output, and
        // before a start it must not run.
        EXPECT_EQ(log.back() == "end", c.initCalled) << log.back();
        // Whatever the failure, the status line must be back at Idle.
        EXPECT_EQ(view.statuses.back(), "Idle");
    }
}

// Blocks a saver keeps in the memory slots go when the output ends (LSan checks).
TEST_F(SaveLoopTest, MemorySlotsAreFreedAndAResettingDecoderIsReleased)
{
    TestProject project({40, 40});
    project.data()->flags = LOCAL_TIMECODES | RESET_DECODER;
    saver.script("kind=2\nallocate=3");
    const zt::FrameRowList rows = project.rows();
    zt::SaveLoop loop(project.source(), rows, view);
    loop.save(saver.module, request("m"));
    // Each slot the saver filled must be null again once the output has ended.
    for (void* slot : loop.target().memSlots)
        EXPECT_EQ(slot, nullptr);
    // The resetting decoder is initialised first and released last.
    EXPECT_EQ(loader::calls().front(), "init");
    EXPECT_EQ(loader::calls().back(), "release");
}

// The hook's lambda captures nothing, so it reaches the running loop through this pointer.
zt::SaveLoop* g_loop = nullptr;

TEST_F(SaveLoopTest, StopEndsTheOutputAfterTheFramesWritten)
{
    TestProject project(std::vector<uint32_t>(6, 40));
    saver.script("kind=1\nloopFrames=2");
    const zt::FrameRowList rows = project.rows();
    zt::SaveLoop loop(project.source(), rows, view);
    g_loop = &loop;
    // When the hook is called with 3, a stop is requested from inside the run.
    saver.hook([](int32_t k) {
        if (k == 3)
            g_loop->requestStop();
    });
    EXPECT_EQ(loop.save(saver.module, request()), zt::SaveLoop::Result::Saved);
    saver.hook(nullptr);
    const Lines e = encodes(saver.log());
    // Only frames 1 to 3 are written, yet the two loop frames still follow as 4 (pixels 1 and 2).
    // The run ends with end and counts as Saved, with no message box.
    EXPECT_EQ(e, (Lines{"encode 1 pixel=1 name=out.log audio=0", "encode 2 pixel=2 name=out.log audio=0",
                        "encode 3 pixel=3 name=out.log audio=0", "encode 4 pixel=1 name=out.log audio=0",
                        "encode 4 pixel=2 name=out.log audio=0"}));
    EXPECT_EQ(saver.log().back(), "end");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SaveLoopTest, PaletteIsComputedOncePerRunOrTakenFromThePaletteButton)
{
    // Frame n is the grey n * 40 in every pixel.
    TestProject project({40, 40, 40});
    // Each frame's file offset is set to n × 40 so that its grey, and the loader's decode record,
    // show 40, 80 and 120.
    for (int n = 1; n <= 3; ++n)
        project.fake->frame(n)->fileOffset = uint32_t(n * 40);
    saver.script("kind=2\ncolorSpace=LUT8");
    const zt::FrameRowList rows = project.rows({true, false, true});
    zt::SaveLoop loop(project.source(), rows, view);

    loop.save(saver.module, request("p"));
    // Mode 0 saves all rows even though row 2 is unselected, so the palette pass decodes all three
    // frames and the frames are decoded again for saving.
    EXPECT_EQ(loader::decoded(), (std::vector<int>{40, 80, 120, 40, 80, 120})); // palette pass, then the frames
    const PaletteEntry* palette = saver.palette();
    for (const std::string& l : encodes(saver.log())) {
        const int index = std::stoi(l.substr(l.find("pixel=") + 6));
        // Character 7 of "encode N" is the frame number; N × 40 is the grey that the chosen
        // palette entry must hold.
        const int grey = std::stoi(l.substr(7, 1)) * 40;
        EXPECT_EQ(palette[index].red, grey) << l;
        EXPECT_EQ(palette[index].green, grey) << l;
        EXPECT_EQ(palette[index].blue, grey) << l;
    }

    // Palette button for all frames, then a save of all frames: no second pass, same palette.
    loader::reset();
    // A palette prepared for the same frame choice is used as it stands: the next save decodes
    // only the frames, and the edited entry 255 reaches the saver.
    ASSERT_TRUE(loop.preparePalette(saver.module, request("p")));
    EXPECT_EQ(loader::decoded(), (std::vector<int>{40, 80, 120}));
    loop.target().palette[255] = PaletteEntry{1, 2, 3, 0}; // an edit in the palette editor
    loader::reset();
    loop.save(saver.module, request("p"));
    EXPECT_EQ(loader::decoded(), (std::vector<int>{40, 80, 120}));
    EXPECT_EQ(saver.palette()[255].blue, 3);

    // Another frame choice needs a palette of its own.
    loader::reset();
    loop.save(saver.module, request("p", 1));
    // Mode 1 selects only frames 1 and 3, so a new pass over 40 and 120 runs before they are
    // saved.
    EXPECT_EQ(loader::decoded(), (std::vector<int>{40, 120, 40, 120}));
}

TEST_F(SaveLoopTest, VideoStreamsRunToTheirEndWithTheFixedPalette)
{
    TestProject project({40});
    project.data()->kind = KIND_VIDEO_STREAM;
    // The fake loader reports the end of the stream on its fourth decode.
    loader::reset(4); // the fourth decode marks the end
    saver.script("kind=2\ncolorSpace=LUT8");
    const zt::FrameRowList rows = project.rows();
    zt::SaveLoop loop(project.source(), rows, view);
    loop.save(saver.module, request("v"));
    const Lines log = saver.log();
    // A stream's length is not known in advance, so the init line carries frameCount=50000.
    EXPECT_NE(log.at(1).find("frameCount=50000"), std::string::npos);
    EXPECT_EQ(encodes(log).size(), 3u); // the last decode is not handed over
    // Four decodes in all, three handed over and the last one ending the run. No palette pass is
    // made: the palette is fixed, as the entries checked below show.
    EXPECT_EQ(loader::decoded().size(), 4u); // no palette pass
    const PaletteEntry* p = saver.palette();
    EXPECT_EQ((std::vector<int>{p[32].red, p[32].green, p[32].blue}), (std::vector<int>{36, 0, 0}));
    EXPECT_EQ((std::vector<int>{p[255].red, p[255].green, p[255].blue}), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ((std::vector<int>{p[0x1D].red, p[0x1D].green, p[0x1D].blue}), (std::vector<int>{0, 255, 85}));
}

TEST_F(SaveLoopTest, ARunStartsFromAnEmptyTargetKeepingOnlyThePalette)
{
    TestProject project({40, 40, 120});
    const zt::FrameRowList rows = project.rows();
    zt::SaveLoop loop(project.source(), rows, view);
    saver.script("kind=1\nflags=16");
    loop.save(saver.module, request());
    // A saver that leaves the flags alone gets no frame rate from the run before.
    saver.script("kind=1\nflags=0");
    // The palette is edited between runs to show it survives, while the flags from the first run
    // must not.
    loop.target().palette[7] = PaletteEntry{9, 9, 9, 0};
    loop.save(saver.module, request());
    const Lines log = saver.log();
    EXPECT_EQ(log.at(0), "check codec=0 flags=0");
    // Without a fixed rate from the first run, the 40, 40, 120 project gives three encodes and no
    // repeats.
    EXPECT_EQ(encodes(log).size(), 3u);
    EXPECT_EQ(loop.target().palette[7].red, 9);
}

} // namespace
