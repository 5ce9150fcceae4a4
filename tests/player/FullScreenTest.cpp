// Full-screen play on the frame buffer in memory: the display set-up, pixel formats, centring
// and scaling, banks, key presses, and the whole play in its own process.
#include <QtGlobal>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "DGAinit.h"
#include "PlayerTest.h"
#include "ZTFullScreen.h"
#include "platform/FullScreenMemory.h"
#include "platform/Process.h"

using namespace zt::test;
using zt::platform::MemoryFrameBuffer;
using zt::platform::MemoryFrameBufferConfig;

namespace {

// A frame buffer in memory, probed as start-up would, for as long as it lives.
class ProbedFrameBuffer {
public:
    explicit ProbedFrameBuffer(const std::string& settings, const std::string& log = {})
        : buffer(config(settings, log)), use(buffer)
    {
        DGAinit probe(&env);
        probe.initializeDGA(&env);
        previous = DGA_env;
        DGA_env = &env;
        ZTFullScreen::forgetVideoMemoryLayout();
    }
    ~ProbedFrameBuffer() { DGA_env = previous; }

    static MemoryFrameBufferConfig config(const std::string& settings, const std::string& log)
    {
        auto c = MemoryFrameBufferConfig::parse(settings);
        EXPECT_TRUE(c.has_value()) << settings;
        MemoryFrameBufferConfig result = c.value_or(MemoryFrameBufferConfig {});
        result.logPath = log;
        return result;
    }

    // Pixel (x, y) of a 16-bit screen of `line` pixels a line.
    uint16_t pixel16(int x, int y, int line) const
    {
        const auto bytes = buffer.snapshot();
        const size_t at = (size_t(y) * size_t(line) + size_t(x)) * 2;
        return at + 1 < bytes.size() ? uint16_t(bytes[at] | bytes[at + 1] << 8) : 0xDEAD;
    }

    MemoryFrameBuffer buffer;
    zt::platform::ScopedService<zt::platform::FullScreenPlatform> use;
    DGAenvironment env;
    DGAenvironment* previous = nullptr;
};

// A picture in the project's format, every pixel the same palette index or colour.
std::vector<uint8_t> solid(int width, int height, int bytesPerPixel, std::initializer_list<uint8_t> pixel)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), pixel.begin(), pixel.begin() + bytesPerPixel);
    return bytes;
}

std::vector<std::string> logLines(const QString& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path.toStdString());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int countOf(const std::vector<std::string>& lines, const std::string& what)
{
    return int(std::count(lines.begin(), lines.end(), what));
}

// The screen's bytes after `picture` is shown once at its own size on `screen`.
void showOnce(const std::string& screen, PictureProject& project, const std::vector<uint8_t>& picture,
              std::vector<uint8_t>& bytes)
{
    ProbedFrameBuffer fb(screen);
    ZTFullScreen fs(project.data());
    ASSERT_TRUE(fs.initialize(2, 2));
    fs.displayimage(picture.data());
    bytes = fb.buffer.snapshot();
    fs.close();
}

// The first `visible` bytes of a banked screen are those of the linear one.
void expectSameScreen(const std::vector<uint8_t>& linear, const std::vector<uint8_t>& banked, size_t visible)
{
    ASSERT_GE(linear.size(), visible);
    ASSERT_GE(banked.size(), visible);
    EXPECT_TRUE(std::equal(linear.begin(), linear.begin() + visible, banked.begin()));
}

// Real processes whose waits report the child's status.
class StatusProcess : public zt::platform::SystemProcess {
public:
    pid_t waitFor(pid_t pid, int* status) override
    {
        const pid_t r = SystemProcess::waitFor(pid, status);
        if (status)
            lastStatus = *status;
        return r;
    }
    int lastStatus = -1;
};

} // namespace

TEST(FullScreenDisplay, TheScreensDepthChoosesItsPixelFormat)
{
    struct Case {
        const char* what;
        std::string settings;
        bool ready;
        uint32_t format;
        int bytesPerPixel;
    };
    const Case cases[] = {
        {"16 bits", "depth=16", true, FOURCC_R565, 2},
        {"24 bits packed", "depth=24,fill=packed", true, FOURCC_BGR3, 3},
        {"24 bits with zero pad bytes", "depth=24", true, FOURCC_BGRA, 4},
        {"32 bits", "depth=32", true, FOURCC_BGRA, 4},
        {"24 bits on banked hardware", "depth=24,fill=packed,bank=65536", true, FOURCC_BGRA, 4},
        // Samples of the layout would reach 3 MB into 2 MB of video memory: they stop at its end.
        {"24 bits, less memory than the samples reach", "depth=24,ram=2048", true, FOURCC_BGRA, 4},
        {"15 bits", "depth=15", false, 0, 1},
        {"8 bits", "depth=8", false, 0, 1},
    };
    PictureProject project(FOURCC_LUT8, 320, 200, PictureProject::frames(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbedFrameBuffer fb(c.settings.find("ram=") == std::string::npos ? "ram=4096," + c.settings : c.settings);
        ZTFullScreen fs(project.data());
        EXPECT_EQ(fs.initialize(2, 2), c.ready);
        EXPECT_EQ(fs.screenBytesPerPixel(), c.bytesPerPixel);
        if (c.ready)
            EXPECT_EQ(fs.screenFormat(), c.format);
        else
            EXPECT_EQ(fs.failure(), ZTFullScreen::Failure::EightBit);
        fs.close();
    }
}

TEST(FullScreenDisplay, APictureIsCentredOrScaledToTheScreen)
{
    PictureProject project(FOURCC_LUT8, 320, 200, PictureProject::frames(1));
    project.data()->palette[7] = {255, 0, 255, 0}; // magenta: 0xF81F in 5-6-5
    const auto picture = solid(320, 200, 1, {7});
    {
        SCOPED_TRACE("centred");
        ProbedFrameBuffer fb("depth=16,width=1024,height=768,line=1024,ram=2048");
        ZTFullScreen fs(project.data());
        ASSERT_TRUE(fs.initialize(2, 2));
        fs.displayimage(picture.data());
        EXPECT_EQ(fb.pixel16(352, 284, 1024), 0xF81F);
        EXPECT_EQ(fb.pixel16(671, 483, 1024), 0xF81F);
        EXPECT_EQ(fb.pixel16(351, 284, 1024), 0);
        EXPECT_EQ(fb.pixel16(352, 283, 1024), 0);
        EXPECT_EQ(fb.pixel16(672, 483, 1024), 0);
        EXPECT_EQ(fb.pixel16(352, 484, 1024), 0);
        fs.close();
    }
    for (int best : {2, 1}) {
        SCOPED_TRACE(best == 1 ? "scaled, bilinear" : "scaled, nearest");
        ProbedFrameBuffer fb("depth=16,width=1024,height=768,line=1024,ram=2048");
        ZTFullScreen fs(project.data());
        ASSERT_TRUE(fs.initialize(1, best));
        fs.displayimage(picture.data());
        for (const auto& [x, y] : std::vector<std::pair<int, int>> {{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
            EXPECT_EQ(fb.pixel16(x, y, 1024), 0xF81F) << x << "," << y;
        fs.close();
    }
}

TEST(FullScreenDisplay, APictureLargerThanTheScreenIsNotShown)
{
    PictureProject project(FOURCC_LUT8, 1025, 200, PictureProject::frames(1));
    ProbedFrameBuffer fb("depth=16,width=1024,height=768");
    ZTFullScreen fs(project.data());
    EXPECT_FALSE(fs.initialize(1, 2));
    EXPECT_EQ(fs.failure(), ZTFullScreen::Failure::TooLarge);
    EXPECT_EQ(fs.lastNote(), "Video format is larger than screen size.No Downscaling. \n");
    fs.close();
}

TEST(FullScreenDisplay, BankedHardwareShowsWhatLinearHardwareShows)
{
    // 640 pixels of 16 bits: 1280 bytes a line, so row 51 starts 256 bytes before the end of
    // the first 64 KB bank and goes on in the second.
    PictureProject project(FOURCC_LUT8, 640, 480, PictureProject::frames(1));
    std::vector<uint8_t> picture(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture[size_t(y * 640 + x)] = uint8_t(x * 7 + y);
    const std::string screen = "depth=16,width=640,height=480,line=640,ram=1024";
    std::vector<uint8_t> linear;
    ASSERT_NO_FATAL_FAILURE(showOnce(screen, project, picture, linear));
    QTemporaryDir dir;
    const QString log = dir.filePath("fb.log");
    ProbedFrameBuffer fb(screen + ",bank=65536", log.toStdString());
    ASSERT_TRUE(fb.env.banked);
    ZTFullScreen fs(project.data());
    ASSERT_TRUE(fs.initialize(2, 2));
    QFile::remove(log);
    fs.displayimage(picture.data());
    const auto banked = fb.buffer.snapshot();
    const size_t visible = 640 * 480 * 2;
    ASSERT_NO_FATAL_FAILURE(expectSameScreen(linear, banked, visible));
    EXPECT_NE(linear[65280], 0); // the split row holds the picture, not the cleared screen
    // Each bank is selected once, in order, as the rows reach it.
    std::vector<std::string> pages;
    for (const std::string& line : logLines(log))
        if (line.rfind("SetVidPage", 0) == 0)
            pages.push_back(line);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), "SetVidPage 1");
    EXPECT_EQ(pages.size(), size_t((visible + 65535) / 65536 - 1));
    fs.close();
}

TEST(FullScreenDisplay, ARowLongerThanTwoBanksGoesOnThroughTheBanksAfterIt)
{
    // 2560 pixels of 32 bits: 10240 bytes a line over banks of 4096 bytes, so row 0 fills
    // banks 0 and 1 and ends in bank 2, where row 1 begins; nothing may be written past the
    // bank window.
    PictureProject project(FOURCC_BGR3, 2560, 2, PictureProject::frames(1));
    std::vector<uint8_t> picture(size_t(2560) * 2 * 3);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i * 13 + 1);
    const std::string screen = "depth=32,width=2560,height=2,line=2560,ram=32";
    std::vector<uint8_t> linear;
    ASSERT_NO_FATAL_FAILURE(showOnce(screen, project, picture, linear));
    ProbedFrameBuffer fb(screen + ",bank=4096");
    ASSERT_TRUE(fb.env.banked);
    ZTFullScreen fs(project.data());
    ASSERT_TRUE(fs.initialize(2, 2));
    fs.displayimage(picture.data());
    const auto banked = fb.buffer.snapshot();
    const size_t visible = 2560 * 2 * 4;
    ASSERT_NO_FATAL_FAILURE(expectSameScreen(linear, banked, visible));
    // Pixel 2048 of row 0 (byte 8192, the start of bank 2) in the screen's blue-green-red order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(banked[8192 + size_t(i)], picture[2048 * 3 + size_t(i)]);
    fs.close();
}

TEST(FullScreenDisplay, AKeyPressIsNoticedWhenAFrameIsShown)
{
    PictureProject project(FOURCC_LUT8, 32, 20, PictureProject::frames(1));
    ProbedFrameBuffer fb("depth=16,key-after=3");
    ZTFullScreen fs(project.data());
    ASSERT_TRUE(fs.initialize(2, 2));
    const auto picture = solid(32, 20, 1, {1});
    EXPECT_FALSE(fs.displayimage(picture.data()));
    EXPECT_FALSE(fs.displayimage(picture.data()));
    EXPECT_TRUE(fs.displayimage(picture.data()));
    fs.close();
}

TEST(FullScreenDisplay, ClosingGivesTheScreenBackAndUndoesOnlyWhatWasDone)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("fb.log");
    PictureProject project(FOURCC_LUT8, 32, 20, PictureProject::frames(1));
    ProbedFrameBuffer fb("depth=16", log.toStdString());
    {
        ZTFullScreen fs(project.data());
        ASSERT_TRUE(fs.initialize(2, 2));
        QFile::remove(log);
        fs.close();
        EXPECT_EQ(logLines(log), std::vector<std::string>({"FreeColormap", "DirectVideo 0", "Ungrab", "Sync"}));
    }
    {
        // The display of the full-screen process cannot be opened.
        MemoryFrameBuffer noDisplay(ProbedFrameBuffer::config("display=fail", log.toStdString()));
        zt::platform::ScopedService<zt::platform::FullScreenPlatform> use(noDisplay);
        ZTFullScreen fs(project.data());
        QFile::remove(log);
        EXPECT_FALSE(fs.initialize(2, 2));
        EXPECT_EQ(fs.failure(), ZTFullScreen::Failure::NoDisplay);
        EXPECT_EQ(fs.lastNote(), "Unable to link to :memory\n");
        fs.close();
        EXPECT_EQ(logLines(log), std::vector<std::string>({"OpenDisplay fail"}));
    }
}

// --- The play in the full-screen process ------------------------------------------------------

class FullScreenPlayTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        fbLog = dir.filePath("fb.log");
    }
    QString fbLog;
    StatusProcess processes;
    zt::platform::ScopedService<zt::platform::Process> useProcesses {processes};
};

TEST_F(FullScreenPlayTest, TheWholePlayRunsOnTheFrameBufferUntilItEndsOrAKeyIsPressed)
{
    struct Case {
        const char* what;
        const char* keyAfter;
        int frames;
    };
    const Case cases[] = {{"to the end", "0", 20}, {"a key at the fifth frame", "5", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbedFrameBuffer fb(std::string("depth=16,width=64,height=48,line=64,ram=64,key-after=") + c.keyAfter,
            fbLog.toStdString());
        PictureProject project(FOURCC_BGR3, 16, 8, PictureProject::frames(20, 40));
        settings.fullScreen = 1;
        settings.scaleToScreen = 0;
        open(project);
        QFile::remove(fbLog);

        // The child's standard output goes to a file for the test to read.
        const QString out = dir.filePath("stdout");
        std::fflush(stdout);
        const int saved = dup(1);
        const int file = ::open(out.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
        player->play();
        std::fflush(stdout);
        dup2(saved, 1);
        ::close(saved);
        ::close(file);

        EXPECT_TRUE(WIFEXITED(processes.lastStatus));
        EXPECT_EQ(WEXITSTATUS(processes.lastStatus), 0);
        const auto lines = logLines(fbLog);
        EXPECT_EQ(countOf(lines, "KeyCheck"), c.frames);
        EXPECT_EQ(lines.back(), "Sync");
        std::ifstream in(out.toStdString());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "DGA process terminated normally \n");
        // The last frame shown, centred: frame n is (r, g, b) = (30 + n, 20 + n, 10 + n).
        const int n = c.frames;
        const uint16_t r565 = uint16_t((30 + n) >> 3 << 11 | (20 + n) >> 2 << 5 | (10 + n) >> 3);
        EXPECT_EQ(fb.pixel16(24, 20, 64), r565);
        EXPECT_EQ(fb.pixel16(23, 20, 64), 0);
        // The window's process played nothing itself and keeps full screen on.
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(settings.fullScreen, 1);
        EXPECT_TRUE(warnings.empty());
        player.reset();
    }
}

TEST_F(FullScreenPlayTest, AnEightBitScreenEndsTheChildAndTheWindowSaysWhy)
{
    ProbedFrameBuffer fb("depth=8", fbLog.toStdString());
    PictureProject project(FOURCC_BGR3, 16, 8, PictureProject::frames(5));
    settings.fullScreen = 1;
    open(project);
    player->play();
    EXPECT_TRUE(WIFEXITED(processes.lastStatus));
    EXPECT_NE(WEXITSTATUS(processes.lastStatus), 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, "Zoetra Warning");
    EXPECT_EQ(warnings[0].second,
        "Fullscreen mode at 8bpp is not supported.\nChange the color depth of your X server to 16bpp or more.\n");
    const auto lines = logLines(fbLog);
    EXPECT_EQ(countOf(lines, "KeyCheck"), 0);
    EXPECT_EQ(countOf(lines, "DirectVideo 0"), 2); // the probe's and the child's
}

TEST_F(FullScreenPlayTest, TheSoundChildBelongsToTheFullScreenProcessAndIsGoneAfterThePlay)
{
    useDevice();
    ProbedFrameBuffer fb("depth=16,width=64,height=48,line=64,ram=64", fbLog.toStdString());
    std::vector<PictureFrame> frames(10, PictureFrame {40, 320});
    PictureProject project(FOURCC_BGR3, 16, 8, frames, 0, true);
    settings.fullScreen = 1;
    settings.playAudio = 1;
    open(project);
    player->play();
    EXPECT_EQ(WEXITSTATUS(processes.lastStatus), 0);
    // The full-screen process set the rate, started the sound child, and reset the device
    // when it stopped it; none of it came from this process.
    const auto speed = soundLog("SNDCTL_DSP_SPEED");
    const auto reset = soundLog("SNDCTL_DSP_RESET");
    ASSERT_EQ(speed.size(), 1u);
    ASSERT_EQ(reset.size(), 1u);
    const std::string me = std::to_string(getpid()) + " ";
    EXPECT_NE(speed[0].rfind(me, 0), 0u);
    EXPECT_EQ(speed[0].substr(0, speed[0].find(' ')), reset[0].substr(0, reset[0].find(' ')));
    EXPECT_TRUE(noChildProcessLeft());
}

TEST(FullScreenDisplay, TrueColourPicturesReachA32BitScreen)
{
    PictureProject project(FOURCC_BGR3, 64, 32, PictureProject::frames(1));
    ProbedFrameBuffer fb("depth=32,width=256,height=128,line=256,ram=256");
    ZTFullScreen fs(project.data());
    ASSERT_TRUE(fs.initialize(2, 2));
    const auto picture = solid(64, 32, 3, {0x10, 0x20, 0x30}); // blue, green, red
    fs.displayimage(picture.data());
    const auto bytes = fb.buffer.snapshot();
    // Centred: rows 48 ... 79, columns 96 ... 159, four bytes a pixel, blue first.
    const auto at = [&](int x, int y) { return size_t(y * 256 + x) * 4; };
    EXPECT_EQ(bytes[at(96, 48)], 0x10);
    EXPECT_EQ(bytes[at(96, 48) + 1], 0x20);
    EXPECT_EQ(bytes[at(96, 48) + 2], 0x30);
    EXPECT_EQ(bytes[at(159, 79) + 2], 0x30);
    EXPECT_EQ(bytes[at(95, 48) + 2], 0);
    EXPECT_EQ(bytes[at(160, 79) + 2], 0);
    fs.close();
}
