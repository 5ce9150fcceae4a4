// The platform layer: clocks, processes, the capture sound device and its setting, warnings.
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SoundTestHelpers.h"
#include "platform/CaptureSoundDevice.h"
#include "platform/Clock.h"
#include "platform/HeapPolicy.h"
#include "platform/OssSoundDevice.h"
#include "platform/Process.h"
#include "platform/SoundDevice.h"
#include "platform/Warnings.h"

using namespace zt::platform;

namespace {

// Registered during static initialisation; the environment's TearDown runs after all tests and
// fails if any child process is still around.
[[maybe_unused]] const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new zt::test::NoChildLeftEnvironment);

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, so the result is an empty string instead of an
    // error.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Clock, TheFakeClockMovesOnWithEveryReadAndWhenAdvanced)
{
    // From the checks below, the clock starts at 100 and moves 2 per read: 100, then 102, then 104
    // + 40 = 144 after advance(40).
    FakeClock fake(100, 2);
    {
        // The fake serves clock() only within these braces; afterwards clock() is a MonotonicClock
        // again.
        ScopedService<Clock> useFake(fake);
        EXPECT_EQ(zt::platform::clock().wallMs(), 100u);
        EXPECT_EQ(zt::platform::clock().wallMs(), 102u);
        fake.advance(40);
        EXPECT_EQ(zt::platform::clock().wallMs(), 144u);
    }
    EXPECT_NE(dynamic_cast<MonotonicClock*>(&zt::platform::clock()), nullptr);
    const uint32_t a = zt::platform::clock().wallMs();
    const uint32_t b = zt::platform::clock().wallMs();
    // The unsigned subtraction still gives the small difference if wallMs wrapped between the two
    // reads.
    EXPECT_LE(uint32_t(b - a), 1000u);
}

TEST(Processes, AChildIsReapedByItsIdWithItsStatus)
{
    Process& p = process();
    const pid_t child = p.fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        p.endChild(5);
    int status = 0;
    EXPECT_EQ(p.waitFor(child, &status), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    // errno is cleared so that a stale ECHILD cannot pass the check; the second wait fails because
    // the first one already reaped the child.
    errno = 0;
    EXPECT_EQ(p.waitFor(child, &status), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Processes, TheFailingVariantNeverForks)
{
    FailingForkProcess failing;
    {
        ScopedService<Process> useFailing(failing);
        errno = 0;
        // No process is created: fork returns -1 with errno EAGAIN. After the scope, process() no
        // longer refers to the failing variant.
        EXPECT_EQ(process().fork(), -1);
        EXPECT_EQ(errno, EAGAIN);
    }
    EXPECT_EQ(dynamic_cast<FailingForkProcess*>(&process()), nullptr);
}

TEST(CaptureSetting, TheSettingNamesTheFolderAndTheDeviceCapabilities)
{
    // The folder comes first, then comma-separated options; the raw and log files are dsp.raw and
    // dsp.log in that folder. fail=SPEED/RESET maps to Rate and Reset, and noopen sets failOpen.
    auto device = CaptureSoundDevice::fromSetting("/tmp/x,bits=8,channels=1,rates=22050/44100,fail=SPEED/RESET,pace,noopen");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->rawPath(), "/tmp/x/dsp.raw");
    EXPECT_EQ(device->logPath(), "/tmp/x/dsp.log");
    const auto& caps = device->capabilities();
    EXPECT_EQ(caps.bits, 8);
    EXPECT_EQ(caps.channels, 1);
    EXPECT_EQ(caps.rates, (std::vector<int> {22050, 44100}));
    EXPECT_EQ(caps.failing, (std::vector<SoundOperation> {SoundOperation::Rate, SoundOperation::Reset}));
    EXPECT_TRUE(caps.pace);
    EXPECT_TRUE(caps.failOpen);

    // A folder alone is accepted, with bits at 0 and pace off.
    auto plain = CaptureSoundDevice::fromSetting("/tmp/y");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->capabilities().bits, 0);
    EXPECT_FALSE(plain->capabilities().pace);

    // Rejected settings: an empty one, a missing folder, a non-numeric bits value, an unknown
    // flag, an unknown fail name, a zero rate, an empty rate list, and a value given to pace.
    for (const char* bad : {"", ",bits=8", "/tmp/x,bits=eight", "/tmp/x,loud", "/tmp/x,fail=FOO", "/tmp/x,rates=0",
             "/tmp/x,rates=", "/tmp/x,pace=1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CaptureSoundDevice::fromSetting(bad));
    }
}

TEST(CaptureSetting, TheEnvironmentChoosesTheCaptureDevice)
{
    // The third argument overwrites any earlier value, so each setenv here replaces the setting.
    setenv("ZOETRA_FAKE_DSP", "/tmp/zoetra-capture,bits=8", 1);
    auto chosen = makeSoundDeviceFromEnvironment();
    auto* capture = dynamic_cast<CaptureSoundDevice*>(chosen.get());
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->rawPath(), "/tmp/zoetra-capture/dsp.raw");
    EXPECT_EQ(capture->capabilities().bits, 8);

    // A malformed setting does not pretend to capture.
    setenv("ZOETRA_FAKE_DSP", "/tmp/zoetra-capture,volume=11", 1);
    // Both a malformed setting and an unset variable fall back to the OSS device.
    EXPECT_NE(dynamic_cast<OssSoundDevice*>(makeSoundDeviceFromEnvironment().get()), nullptr);
    unsetenv("ZOETRA_FAKE_DSP");
    EXPECT_NE(dynamic_cast<OssSoundDevice*>(makeSoundDeviceFromEnvironment().get()), nullptr);
}

TEST(CaptureDevice, AnswersFromItsCapabilitiesAndLogsEveryCall)
{
    QTemporaryDir dir;
    CaptureSoundDevice::Capabilities caps;
    caps.bits = 8;
    caps.rates = {11025, 22050, 44100};
    caps.failing = {SoundOperation::Reset};
    // Channels is left at its default, and the device answers the channel request unchanged (2 ->
    // 2).
    CaptureSoundDevice device(dir.path().toStdString(), caps);
    const int fd = device.open();
    ASSERT_GE(fd, 0);

    struct Case {
        int (SoundDevice::*set)(int, int&);
        int asked, answer, result;
    };
    // Each case gives the request, the value the device writes back, and the result. 30000 gets
    // 22050 and 40000 gets 44100, the listed rate nearest to each request.
    const Case cases[] = {
        {&SoundDevice::setFormat, 16, 8, 0},
        {&SoundDevice::setChannels, 2, 2, 0},
        {&SoundDevice::setRate, 30000, 22050, 0},
        {&SoundDevice::setRate, 40000, 44100, 0},
    };
    for (const Case& c : cases) {
        int arg = c.asked;
        EXPECT_EQ((device.*c.set)(fd, arg), c.result);
        EXPECT_EQ(arg, c.answer);
    }
    // 0x3232 appears in the log as the decimal 12850.
    EXPECT_EQ(device.setVolume(fd, 0x3232), 0);
    EXPECT_EQ(device.sync(fd), 0);
    // Reset is in the failing list, so it returns -1, and the log records -1 as its answer.
    EXPECT_EQ(device.reset(fd), -1);
    EXPECT_EQ(device.write(fd, "abc", 3), 3);
    EXPECT_EQ(device.close(fd), 0);

    EXPECT_EQ(readFile(device.rawPath()), "abc");
    const std::string me = std::to_string(getpid());
    // Each log line holds the caller's pid, the call, its argument ('-' when there is none), and
    // the answer; a write logs only its byte count.
    EXPECT_EQ(readFile(device.logPath()),
        me + " OPEN -> " + std::to_string(fd) + "\n" +
        me + " SNDCTL_DSP_SETFMT 16 -> 8\n" +
        me + " SNDCTL_DSP_CHANNELS 2 -> 2\n" +
        me + " SNDCTL_DSP_SPEED 30000 -> 22050\n" +
        me + " SNDCTL_DSP_SPEED 40000 -> 44100\n" +
        me + " SOUND_MIXER_WRITE_VOLUME 12850 -> 12850\n" +
        me + " SNDCTL_DSP_SYNC - -> 0\n" +
        me + " SNDCTL_DSP_RESET - -> -1\n" +
        me + " WRITE 3\n" +
        me + " CLOSE " + std::to_string(fd) + "\n");
}

TEST(CaptureDevice, AForkedChildWritesIntoTheSameCapture)
{
    QTemporaryDir dir;
    CaptureSoundDevice device(dir.path().toStdString(), {});
    const int fd = device.open();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(device.write(fd, "parent ", 7), 7);
    // The child writes through the descriptor it inherited; the parent waits for it before
    // closing, so the raw file reads "parent child" in that order.
    const pid_t child = process().fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        device.write(fd, "child", 5);
        process().endChild(0);
    }
    ASSERT_EQ(process().waitFor(child, nullptr), child);
    device.close(fd);
    EXPECT_EQ(readFile(device.rawPath()), "parent child");
    // The write line carries the child's pid, which shows that the log tells the two processes
    // apart.
    EXPECT_NE(readFile(device.logPath()).find(std::to_string(child) + " WRITE 5\n"), std::string::npos);
}

// A long project's many small blocks, once freed, stay with the process for the next project
// instead of going back to the system and coming back page by page.
TEST(HeapPolicy, FreedSmallBlocksStayWithTheProcess)
{
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
    // mallinfo2 is glibc's own, and ASan replaces malloc, so the arena figures mean nothing there.
    GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#else
    // 200000 blocks of 256 bytes make 51,200,000 bytes of payload, just under 50 MiB (52,428,800);
    // malloc's per-block bookkeeping takes the arena past it.
    zt::platform::keepFreedHeap();
    std::vector<void*> blocks(200000);
    for (void*& block : blocks)
        block = std::malloc(256);
    const size_t grown = mallinfo2().arena;
    ASSERT_GE(grown, size_t(50) << 20);
    for (void* block : blocks)
        std::free(block);
    // After every block is freed, the arena may shrink by at most 1 MiB.
    EXPECT_GE(mallinfo2().arena, grown - (size_t(1) << 20));
#endif
}

TEST(Warnings, TestsSeeTheWarningsInsteadOfABox)
{
    std::vector<std::pair<QString, QString>> shown;
    // The handler writes into the local vector by reference; it is cleared again before the
    // checks, so later warnings cannot write into it.
    setWarningHandler([&](const QString& caption, const QString& text) { shown.emplace_back(caption, text); });
    showWarning(QStringLiteral("Zoetra"), QStringLiteral("something"));
    setWarningHandler({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Zoetra");
    EXPECT_EQ(shown[0].second, "something");
}

TEST(Warnings, TheBoxHasNoParentAndOneOkButton)
{
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = {name, nullptr};
    // Without a display, QApplication needs the offscreen platform; any platform already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication must exist before any widget is made, and argc is passed by reference, so it
    // has to outlive app.
    QApplication app(argc, argv);
    auto box = makeWarningBox(QStringLiteral("Caption"), QStringLiteral("Text"));
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(box->windowTitle(), "Caption");
    EXPECT_EQ(box->text(), "Text");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    const auto buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "OK");
}
