// The start-up probe of full-screen play against the frame buffer in memory.
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "DGAinit.h"
#include "platform/FullScreenMemory.h"

using zt::platform::MemoryFrameBuffer;
using zt::platform::MemoryFrameBufferConfig;

namespace {

// Each test installs one memory frame buffer at a time as the FullScreenPlatform service, and the
// scoped registration `useInstalled` holds a reference to `*installed`.
class ProbeTest : public ::testing::Test {
protected:
    // The registration refers to `*installed`, so it is released before the buffer it points at.
    // Reversing the order would leave the service registered against a destroyed buffer.
    void TearDown() override
    {
        useInstalled.reset();
        installed.reset();
    }

    // Parses the settings and records a test failure if they are refused, then goes on with a
    // default config so the test can continue. The old registration is dropped before the old
    // buffer is replaced, as in TearDown. The returned pointer stays valid until the next install
    // or TearDown.
    MemoryFrameBuffer* install(const std::string& settings)
    {
        auto config = MemoryFrameBufferConfig::parse(settings);
        EXPECT_TRUE(config.has_value()) << settings;
        useInstalled.reset();
        installed = std::make_unique<MemoryFrameBuffer>(config.value_or(MemoryFrameBufferConfig{}));
        useInstalled.emplace(*installed);
        return installed.get();
    }

    std::unique_ptr<MemoryFrameBuffer> installed;
    std::optional<zt::platform::ScopedService<zt::platform::FullScreenPlatform>> useInstalled;

    // Runs the start-up probe as start-up does. The wrong values set first prove that the DGAinit
    // constructor alone resets status to 99 and initialised to 0. initializeDGA then fills env
    // from the installed platform, and the copy returned is what each test inspects after the
    // DGAinit is deleted.
    static DGAenvironment probe()
    {
        DGAenvironment env;
        env.status = 12345; // the constructor must reset everything
        env.initialised = 7;
        DGAinit* init = new DGAinit(&env);
        EXPECT_EQ(env.status, 99u);
        EXPECT_EQ(env.initialised, 0);
        init->initializeDGA(&env);
        delete init;
        return env;
    }
};

// Reads the whole file into a string. A file that cannot be opened yields an empty string.
std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Status 1 means no root, 2 means the display cannot open, 3 means the extension is missing or the
// video query fails, and 99 means success. Banked is set only when the bank is smaller than the
// video memory. For example, ram=1024 KB is 1048576 bytes, so bank=1048576 counts as linear while
// bank=65536 is banked.
TEST_F(ProbeTest, OutcomeFollowsRightsDisplayAndFrameBuffer)
{
    struct Case {
        const char* settings;
        bool initialised;
        uint32_t status;
        bool banked;
    } cases[] = {
        {"root=0", false, 1, false},
        {"root=1,display=fail", false, 2, false},
        {"dga=missing", false, 3, false},
        {"getvideo=fail", false, 3, false},
        {"ram=1024", true, 99, false},                  // linear: bank = all memory
        {"ram=1024,bank=1048576", true, 99, false},     // bank equal to the memory
        {"ram=1024,bank=65536", true, 99, true},        // a 64 KB bank window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        install(c.settings);
        const DGAenvironment env = probe();
        EXPECT_EQ(env.initialised != 0, c.initialised);
        EXPECT_EQ(env.status, c.status);
        EXPECT_EQ(env.banked != 0, c.banked);
        // On failure neither the mapping nor the display may be left set; on success both must be.
        if (!c.initialised) {
            EXPECT_EQ(env.baseAddr, nullptr);
            EXPECT_EQ(env.display, nullptr);
        } else {
            EXPECT_NE(env.baseAddr, nullptr);
            EXPECT_NE(env.display, nullptr);
        }
    }
}

// A 1280-pixel line, 4096 KB and 64 KB banks must reach env unchanged, and baseAddr must be the
// buffer's own mapping.
TEST_F(ProbeTest, SuccessNotesTheGeometryAndGivesTheScreenBack)
{
    QTemporaryDir dir;
    const QString log = dir.path() + "/fb.log";
    auto fb = install("line=1280,ram=4096,bank=65536,log=" + log.toStdString());
    const DGAenvironment env = probe();
    ASSERT_TRUE(env.initialised);
    EXPECT_EQ(env.width, 1280);
    EXPECT_EQ(env.bankSize, 65536);
    EXPECT_EQ(env.ramSize, 4096);
    EXPECT_EQ(env.baseAddr, fb->mappedBase());
    const std::string text = readFile(log);
    // `rfind` finds the last DirectVideo entry, and the text from there to the end must be exactly
    // "DirectVideo 0\n". Direct video must therefore end switched off, with nothing logged after
    // it.
    EXPECT_EQ(text.substr(text.rfind("DirectVideo")), "DirectVideo 0\n");
}

// When the video query fails, the log must show no DirectVideo call at all, neither on nor off.
TEST_F(ProbeTest, FailedMappingLeavesDirectVideoAlone)
{
    QTemporaryDir dir;
    const QString log = dir.path() + "/fb.log";
    install("getvideo=fail,log=" + log.toStdString());
    const DGAenvironment env = probe();
    EXPECT_EQ(env.status, 3u);
    EXPECT_EQ(readFile(log).find("DirectVideo"), std::string::npos);
}

// The mapping is made before any fork and reaches the children, as the real one does.
TEST_F(ProbeTest, ChildrenShareTheMappedFrameBuffer)
{
    install("ram=64");
    const DGAenvironment env = probe();
    ASSERT_TRUE(env.initialised);
    // The child writes through its copy of baseAddr and leaves with `_exit`, which skips the test
    // framework's exit handlers. The parent sees 42 at byte 100 only if the mapping is shared
    // across the fork rather than copied.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        env.baseAddr[100] = 42;
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(env.baseAddr[100], 42);
}

// A full spec sets every field, and the empty string is accepted. Malformed values, an unknown
// key, a key without a value and an oversized ram are all refused.
TEST(MemoryFrameBufferConfigTest, ReadsItsSpecAndRefusesNonsense)
{
    auto c = MemoryFrameBufferConfig::parse("root=0,display=fail,dga=missing,getvideo=fail,w=800,h=600,depth=8,line=832,ram=512,bank=65536");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->root);
    EXPECT_FALSE(c->displayOk);
    EXPECT_FALSE(c->extension);
    EXPECT_FALSE(c->getVideoOk);
    EXPECT_EQ(c->width, 800);
    EXPECT_EQ(c->height, 600);
    EXPECT_EQ(c->depth, 8);
    EXPECT_EQ(c->lineWidth, 832);
    EXPECT_EQ(c->ramKB, 512);
    EXPECT_EQ(c->bankSize, 65536);
    EXPECT_TRUE(MemoryFrameBufferConfig::parse(""));
    for (const char* bad : {"root=maybe", "ram=-1", "ram=99999999999", "width=abc", "nonsense=1", "depth", "ram=2000000"})
        EXPECT_FALSE(MemoryFrameBufferConfig::parse(bad)) << bad;
}

// Whole-program runs pick the stand-in through the environment.
TEST(FullScreenSelectionTest, EnvironmentChoosesTheStandIn)
{
    // `makeFullScreenPlatformFromEnvironment` reads this variable. With root=1,ram=16 the probe
    // must succeed and report a ramSize of 16.
    setenv("ZOETRA_FAKE_FB", "root=1,ram=16", 1);
    auto chosen = zt::platform::makeFullScreenPlatformFromEnvironment();
    zt::platform::ScopedService<zt::platform::FullScreenPlatform> useChosen(*chosen);
    DGAenvironment env;
    DGAinit init(&env);
    init.initializeDGA(&env);
    EXPECT_TRUE(env.initialised);
    EXPECT_EQ(env.ramSize, 16);
    unsetenv("ZOETRA_FAKE_FB");
}

// Without any X display the real backend reports status 2 (or 1 when not root).
TEST(RealFullScreenTest, NoDisplayGivesStatusTwo)
{
    // Runs in a forked child so that removing DISPLAY and opening the real backend cannot affect
    // the test process. The child's exit code carries the verdict: it is 0 only when nothing was
    // initialised and the status matches the one expected for the effective user.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("DISPLAY");
        auto real = zt::platform::makeXlibDgaPlatform();
        zt::platform::ScopedService<zt::platform::FullScreenPlatform> useReal(*real);
        DGAenvironment env;
        DGAinit init(&env);
        init.initializeDGA(&env);
        const uint32_t expected = geteuid() == 0 ? 2 : 1;
        _exit(env.status == expected && !env.initialised ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
