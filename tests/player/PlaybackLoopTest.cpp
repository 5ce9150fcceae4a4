// The playback loop in the window: passes and loop frames, late frames dropped without drift,
// pictures drawn in each pixel format, and the sound output started and stopped with a play.
#include <QtGlobal>
#include <cerrno>
#include <sys/wait.h>

#include "DGAinit.h"
#include "PlayerTest.h"
#include "ZTDecoder.h"
#include "ZTPlayAudio.h"
#include "language.h"
#include "platform/Process.h"

using namespace zt::test;

namespace {

// Inclusive at both ends, so range(1, 10) holds ten frame numbers; a `from` greater than `to`
// gives an empty list.
std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int n = from; n <= to; ++n)
        v.push_back(n);
    return v;
}

// Concatenates the parts in order, spelling out the frames shown over several passes.
std::vector<int> joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

} // namespace

// With three repeats the first pass shows 1 to 11, the middle pass goes back to 2 and shows 2 to
// 11, and the last pass shows 2 to 10. One repeat is a plain 1 to 10, and zero repeats shows
// nothing.
TEST_F(PlayerTest, RepeatsPlayThroughTheLoopFramesAndEndOnTheLastFrame)
{
    struct Case {
        int repeats;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {3, joined({range(1, 11), range(2, 11), range(2, 10)})},
        {1, range(1, 10)},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeats);
        PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(10), 1);
        settings.repeats = c.repeats;
        open(project);
        // initCalls is a running count across cases, so it is read before the play and must have
        // grown by exactly one.
        const int initsBefore = fakeframes::initCalls();
        player->play();
        EXPECT_EQ(shown(), c.expected);
        // Even a play without passes starts the loader's decoder.
        EXPECT_EQ(fakeframes::initCalls(), initsBefore + 1);
        settle();
        player.reset();
    }
}

TEST_F(PlayerTest, LateFramesAreDroppedAndThePlayDoesNotDrift)
{
    // Frames of 100 ms; the fake clock moves 1 ms a reading, and a decode costs what is given.
    struct Case {
        const char* what;
        std::map<int, uint32_t> cost;
        int32_t firstCodec;
        std::map<int, uint32_t> flags; // frames whose flags differ from KEY_FRAME
        uint32_t forced;
        std::vector<int> expected;
    };
    // With firstCodec 1, clearing frame 5's flags makes it a delta frame. Once frame 4 is dropped,
    // frame 5 is dropped too and play resumes at key frame 6. A forced time code of 1 is maximum
    // speed, where even 150 ms decodes drop nothing.
    const Case cases[] = {
        {"no cost", {}, 2, {}, 0, range(1, 10)},
        {"frame 3 costs 250 ms: frame 4 is late, 5 comes at once", {{3, 250}}, 2, {}, 0,
            joined({range(1, 3), range(5, 10)})},
        {"a delta frame after a drop is dropped until a key frame", {{3, 250}}, 1, {{5, 0}}, 0,
            joined({range(1, 3), range(6, 10)})},
        {"a slow first frame: the clock starts after it", {{1, 500}}, 2, {}, 0, range(1, 10)},
        {"maximum speed drops nothing", {{2, 150}, {3, 150}, {4, 150}}, 2, {}, 1, range(1, 10)},
        {"a forced 20 ms drops what a slow decode makes late", {{2, 45}}, 2, {}, 20, {1, 2, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto frames = PictureProject::frames(10);
        // The flags map is keyed by one-based frame number, hence n - 1.
        for (const auto& [n, f] : c.flags)
            frames[size_t(n - 1)].flags = f;
        PictureProject project(FOURCC_BGR3, 8, 4, frames, 0, false, c.firstCodec);
        open(project);
        player->diveCanvas()->setTimeCode(c.forced);
        for (const auto& [n, ms] : c.cost)
            fakeframes::setCost(n, ms);
        player->play();
        EXPECT_EQ(shown(), c.expected);
        const auto& stats = player->diveCanvas()->stats();
        // Every frame is counted exactly once, either as shown or as dropped.
        EXPECT_EQ(stats.shown + stats.dropped, 10);
        // At maximum speed the length is not checked. Otherwise the pass must end within 5 ms of
        // its nominal length: 10 × 100 ms = 1000 ms, or 10 × 20 = 200 ms when 20 ms is forced. The
        // margin covers the fake clock's 1 ms a reading.
        if (c.forced != 1) {
            // The pass ends when the last frame's time is over, not later.
            const uint32_t length = c.forced ? 10 * c.forced : 1000;
            EXPECT_GE(stats.elapsedMs, length);
            EXPECT_LE(stats.elapsedMs, length + 5);
        }
        settle();
        player.reset();
    }
}

// The pause is triggered inside frame 25's decode, so play must stop with frame 25 shown. With 40
// frames of 100 ms, frame 25 starts at 24 × 100 = 2400 ms.
TEST_F(PlayerTest, StoppingDuringAWaitLeavesThePositionAtTheFrameOnScreen)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(40, 100));
    open(project);
    fakeframes::onDecode([&](int n) {
        if (n == 25)
            player->diveTBPlay(); // pause
    });
    player->play();
    EXPECT_EQ(shown().back(), 25);
    settle();
    // Paused, not rewound: frame 25 stays, its start at 2400 ms.
    EXPECT_EQ(player->shownFrame(), 25);
    EXPECT_EQ(player->playPositionMs(), 2400);
}

TEST_F(PlayerTest, EachPixelFormatIsDrawnInItsOwnColours)
{
    struct Case {
        const char* what;
        uint32_t format;
        QRgb frame1, frame3;
    };
    // Each format is checked at several pixels of the same frame. In R555 each five-bit value is
    // shifted up three bits: 1 becomes 8, 3 becomes 24, and 16 becomes 128.
    const Case cases[] = {
        {"BGR3: blue, green, red bytes", FOURCC_BGR3, qRgb(31, 21, 11), qRgb(33, 23, 13)},
        {"LUT8: through the palette", FOURCC_LUT8, qRgb(1, 254, 0), qRgb(3, 252, 1)},
        {"R555: five bits each, shifted up", FOURCC_R555, qRgb(8, 128, 8), qRgb(24, 128, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureProject project(c.format, 12, 6, PictureProject::frames(3));
        open(project);
        EXPECT_EQ(pixelOnScreen(11, 5), c.frame1);
        // A time code of 1 plays at maximum speed, so no frame is dropped and the last frame drawn
        // is frame 3.
        player->diveCanvas()->setTimeCode(1);
        player->play();
        EXPECT_EQ(pixelOnScreen(0, 0), c.frame3);
        settle(); // the rewind shows frame 1 again
        EXPECT_EQ(pixelOnScreen(5, 3), c.frame1);
        player.reset();
    }
}

// Rows are stepped by bytesPerLine, which holds 320 pixels, and not by 3 × 318 = 954 bytes.
// Assuming tight rows would start row 1 six bytes early, and the check at (200, 1) would fail.
TEST_F(PlayerTest, RowsFollowTheDecodersPaddedLines)
{
    // 318 pixels wide: the decoder's rows hold 320. Each pixel carries its own column and row.
    PictureProject project(FOURCC_BGR3, 318, 3, PictureProject::frames(2));
    open(project);
    fakeframes::onDecode([&](int) {
        const DisplayData& d = player->diveCanvas()->frameDecoder()->displayData;
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 318; ++x) {
                uint8_t* p = d.pixels + y * d.bytesPerLine + 3 * x;
                p[0] = uint8_t(x);       // blue
                p[1] = uint8_t(y);       // green
                p[2] = uint8_t(x >> 8);  // red
            }
    });
    player->diveCanvas()->setTimeCode(1);
    player->play();
    // Red carries the column's high byte, green the row and blue the column's low byte. For
    // example, (317, 2) must read qRgb(1, 2, 61) because 317 = 256 + 61.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> {{0, 0}, {317, 0}, {0, 2}, {200, 1}, {317, 2}})
        EXPECT_EQ(pixelOnScreen(x, y), qRgb(x >> 8, y, x & 0xFF)) << x << "," << y;
}

namespace {
// A QtMessageHandler is a plain function pointer that cannot capture, so the messages are
// collected in a file-level list.
QStringList g_debug;
void recordDebug(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_debug << text;
}
} // namespace

TEST_F(PlayerTest, AFormatTheWindowCannotDrawSaysSoAndKeepsThePicture)
{
    g_debug.clear();
    // The previous handler is restored right after the play, so only messages from the open and
    // the play are recorded.
    const QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    PictureProject project(FOURCC_YUV9, 8, 4, PictureProject::frames(3));
    open(project);
    player->diveCanvas()->setTimeCode(1);
    player->play();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_debug.contains("Unknown image depth; using 32 bits"));
    // The first show and the three frames of the play.
    EXPECT_EQ(g_debug.count("Sorry, not implemented: Copying pixel data for colour formats other than "
                            "FOURCC_BGR3 or FOURCC_LUT8"),
        4);
    EXPECT_EQ(pixelOnScreen(), qRgb(0, 0, 0));
}

// RESET_DECODER in the project's flags must make the play release the decoder at least once more
// than before.
TEST_F(PlayerTest, AProjectThatResetsItsDecoderIsReleasedAfterThePlay)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
    project.data()->flags |= RESET_DECODER;
    open(project);
    const int releases = fakeframes::releaseCalls();
    player->play();
    EXPECT_GT(fakeframes::releaseCalls(), releases);
    EXPECT_TRUE(player->diveCanvas()->frameDecoder()->decoderReleased);
}

// --- Sound ------------------------------------------------------------------------------------

TEST_F(PlayerTest, TheSoundStartsAtTheFirstFrameAtTheRateTheSpeedAsksFor)
{
    // Project frames of 100 ms at 8000 Hz: a forced 40 ms with timed sound wants 20000 Hz.
    struct Case {
        const char* what;
        uint32_t forced;
        bool timed;
        std::vector<std::string> speeds;
    };
    // Timed sound scales the rate by frame length over forced length: 8000 × 100 / 40 = 20000.
    // Untimed sound keeps 8000, a forced 0 keeps the project's own rate, and maximum speed sets no
    // rate at all.
    const Case cases[] = {
        {"timed sound at 25 fps", 40, true, {"SNDCTL_DSP_SPEED 20000 -> 20000"}},
        {"untimed sound at 25 fps", 40, false, {"SNDCTL_DSP_SPEED 8000 -> 8000"}},
        {"timed sound at the project's speed", 0, true, {"SNDCTL_DSP_SPEED 8000 -> 8000"}},
        {"maximum speed starts no sound", 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device log is removed so each case sees only its own lines. Each kept line drops the
        // text up to its first space, which holds the process id.
        QFile::remove(dir.filePath("dsp.log"));
        useDevice();
        std::vector<PictureFrame> frames(5, PictureFrame {100, 800});
        PictureProject project(FOURCC_BGR3, 8, 4, frames, 0, true);
        settings.playAudio = 1;
        settings.timedAudio = c.timed ? 1 : 0;
        // Four repeats are asked for, but a project with sound plays once, so frames 1 to 5 are
        // shown a single time.
        settings.repeats = 4;
        open(project);
        ASSERT_NE(player->soundOutput(), nullptr);
        EXPECT_EQ(player->passesPerPlay(), 1); // a project with sound plays once
        player->diveCanvas()->setTimeCode(c.forced);
        player->play();
        std::vector<std::string> speeds;
        for (const std::string& line : soundLog("SNDCTL_DSP_SPEED"))
            speeds.push_back(line.substr(line.find(' ') + 1));
        EXPECT_EQ(speeds, c.speeds);
        EXPECT_EQ(shown(), range(1, 5));
        // The sound child must have stopped, and no child process may remain.
        EXPECT_FALSE(player->soundOutput()->isChildRunning());
        EXPECT_TRUE(noChildProcessLeft());
        settle();
        player.reset();
    }
}

TEST_F(PlayerTest, PicturesAndSoundPlayTogetherAndNoChildIsLeft)
{
    // 10 frames of 40 ms with 320 bytes each; the last frame waits until the sound child has
    // written everything, so the whole stream can be compared.
    useDevice();
    std::vector<PictureFrame> frames(10, PictureFrame {40, 320});
    PictureProject project(FOURCC_BGR3, 8, 4, frames, 0, true);
    settings.playAudio = 1;
    open(project);
    pid_t child = -1;
    // Frame 10's decode blocks until the sound child exits. WNOWAIT leaves the child unreaped for
    // the player to reap, and the final waitpid then fails with ECHILD only if no such child is
    // left.
    fakeframes::onDecode([&](int n) {
        if (n != 10)
            return;
        child = player->soundOutput()->childProcess();
        siginfo_t info {};
        waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT);
    });
    player->play();
    ASSERT_GT(child, 0);
    EXPECT_EQ(shown(), range(1, 10));
    std::ifstream in(device->rawPath(), std::ios::binary);
    const std::vector<uint8_t> played {std::istreambuf_iterator<char>(in), {}};
    std::vector<uint8_t> stream;
    // 10 frames × 320 bytes = 3200 bytes, the whole stream the sound child must have written.
    for (uint64_t i = 0; i < 3200; ++i)
        stream.push_back(fakeaudio::byteAt(i));
    EXPECT_EQ(played, stream);
    errno = 0;
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Without useDevice there is no sound output, yet all frames still play and no warning is raised.
TEST_F(PlayerTest, WithoutASoundDeviceTheProjectPlaysSilently)
{
    std::vector<PictureFrame> frames(3, PictureFrame {100, 800});
    PictureProject project(FOURCC_BGR3, 8, 4, frames, 0, true);
    settings.playAudio = 1;
    open(project);
    EXPECT_EQ(player->soundOutput(), nullptr);
    player->play();
    EXPECT_EQ(shown(), range(1, 3));
    EXPECT_TRUE(warnings.empty());
}

// --- Full screen that cannot be had -------------------------------------------------------------

TEST_F(PlayerTest, FullScreenWithoutTheProbesMappingWarnsAndPlaysInTheWindow)
{
    struct Case {
        const char* what;
        bool probed;
        uint32_t status;
        const char* text;
    };
    // Status 1, 2 and 3 each give their own text. With DGA_env null, the player shows the same
    // text as for status 3.
    const Case cases[] = {
        {"no root rights at start-up", true, 1,
            "The program needs root rights at startup\nto enable DGA (fullscreen) mode.\nMake the executable SUID Root.\n"
            "Fullscreen mode disabled."},
        {"no display at start-up", true, 2,
            "Initialization of DGA (fullscreen) mode\nfailed during program startup.\nMake sure you are using the XFree86 X "
            "server.\nFullscreen mode disabled."},
        {"no frame buffer", true, 3,
            "Initialization of DGA (fullscreen) mode\nfailed during program startup.\nFullscreen mode disabled."},
        {"no probe at all", false, 0,
            "Initialization of DGA (fullscreen) mode\nfailed during program startup.\nFullscreen mode disabled."},
    };
    // DGA_env is a global the player reads, so it is saved here and put back after the cases.
    DGAenvironment* const before = DGA_env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DGAenvironment env;
        env.status = c.status;
        DGA_env = c.probed ? &env : nullptr;
        warnings.clear();
        PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
        settings.fullScreen = 1;
        open(project);
        player->play();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].first, "Zoetra Warning");
        EXPECT_EQ(warnings[0].second, c.text);
        // The warning switches full screen off in the settings, and the frames then play in the
        // window.
        EXPECT_EQ(settings.fullScreen, 0);
        EXPECT_EQ(shown(), range(1, 3));
        settle();
        player.reset();
    }
    DGA_env = before;
}

// The probe succeeded (initialised is 1), but FailingForkProcess makes the full-screen process
// fail to start, so the player must warn and fall back to the window.
TEST_F(PlayerTest, AFullScreenProcessThatCannotStartWarnsAndPlaysInTheWindow)
{
    DGAenvironment env;
    env.initialised = 1;
    DGAenvironment* const before = DGA_env;
    DGA_env = &env;
    zt::platform::FailingForkProcess failing;
    zt::platform::ScopedService<zt::platform::Process> useFailing(failing);
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
    settings.fullScreen = 1;
    open(project);
    player->play();
    DGA_env = before;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, "Zoetra Warning");
    EXPECT_EQ(warnings[0].second,
        "The DGA (fullscreen) process could not be started.\nKill some other applications and try again.");
    EXPECT_EQ(settings.fullScreen, 0);
    EXPECT_EQ(shown(), range(1, 3));
}
