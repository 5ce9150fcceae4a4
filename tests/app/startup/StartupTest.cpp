// Start and end of the program: the order of the start-up steps, the splash, the message
// handler and the settings written at the end.
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <csignal>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "DGAinit.h"
#include "platform/FullScreenMemory.h"
#include "config/ztconfig.h"
#include "startup/GTSplash.h"
#include "startup/Startup.h"
#include "window/ZoetraWindow.h"

namespace {

// Runs `body` in a child with stderr caught; gives the child's wait status and its stderr.
std::pair<int, std::string> inChild(const std::function<void()>& body)
{
    // If pipe fails, the caller gets status -1 and empty text, and no child is started.
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {-1, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's stderr now goes into the pipe, and the read end is closed because only the
        // parent reads.
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        // Bodies normally end with their own _exit; falling off the end counts as exit 0.
        body();
        _exit(0);
    }
    // The parent must close its write end, or read would never see end-of-file while the parent
    // itself still holds a writer.
    close(pipeFds[1]);
    std::string err;
    char buf[256];
    ssize_t n;
    // Reading continues until end-of-file, which comes only once every holder of the write end has
    // closed it, normally when the child exits.
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
        err.append(buf, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    // The wait comes after draining, so a child writing more than the pipe holds cannot block
    // forever on a full pipe.
    waitpid(pid, &status, 0);
    return {status, err};
}

} // namespace

// Each case that runs zoetraMain needs a process without an application object yet, so those
// run in children.
TEST(StartupTest, FailedDropEndsBeforeTheToolkitStarts)
{
    // Both hooks record their call. A "+app" suffix would show that an application object already
    // existed, so the expected order {"probe", "drop"} proves both ran before the toolkit.
    auto [status, err] = inChild([] {
        std::vector<std::string> order;
        StartHooks hooks;
        // Both run before the toolkit exists: no display connection of the user's yet.
        hooks.probe = [&] { order.push_back(QCoreApplication::instance() ? "probe+app" : "probe"); };
        // The refused drop fills the error text. The test later looks for "refused" in the child's
        // stderr, which shows the error is printed.
        hooks.dropRights = [&](std::string* e) {
            order.push_back(QCoreApplication::instance() ? "drop+app" : "drop");
            *e = "refused";
            return false;
        };
        // myMessageOutput prints nothing (see MessageHandlerTest), so the program's handler stays
        // out here.
        hooks.installMessageHandler = false;
        int argc = 1;
        char name[] = "zoetra";
        char* argv[] = {name, nullptr};
        const int rc = zoetraMain(argc, argv, hooks);
        // A failed drop has to give a non-zero result with no QApplication made, while DGA_env is
        // already set.
        const bool ok = rc != 0 && QCoreApplication::instance() == nullptr && DGA_env != nullptr
            && order == std::vector<std::string>{"probe", "drop"};
        _exit(ok ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(err.find("refused"), std::string::npos);
}

TEST(StartupTest, ClosingTheWindowDuringTheSplashEndsTheLoopAndWritesSettings)
{
    // The temporary home is set up in the parent, so the child writes its settings file there and
    // the parent reads that file after the child exits.
    apptest::TempHome home;
    auto [status, err] = inChild([] {
        // The memory frame buffer serves as the full-screen platform for as long as useFrameBuffer
        // lives, which is the whole run of zoetraMain.
        zt::platform::MemoryFrameBuffer frameBuffer {zt::platform::MemoryFrameBufferConfig {}};
        zt::platform::ScopedService<zt::platform::FullScreenPlatform> useFrameBuffer(frameBuffer);
        StartHooks hooks;
        // The drop hook reports success without touching any ids.
        hooks.dropRights = [](std::string*) { return true; };
        hooks.installMessageHandler = false;
        bool splashUp = false;
        hooks.afterShow = [&](ZoetraWindow* w) {
            // Fifty milliseconds after the window shows, the splash ("Startup Screen") must still
            // be up. The window is then resized and closed while the splash is showing; the size
            // 321×234 must reach the settings file.
            QTimer::singleShot(50, w, [w, &splashUp] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t->objectName() == "Startup Screen" && t->isVisible())
                        splashUp = true;
                w->resize(321, 234);
                w->close();
            });
        };
        int argc = 1;
        char name[] = "zoetra";
        char* argv[] = {name, nullptr};
        // If the loop never ends, SIGALRM kills the child after 20 s, and WIFEXITED fails in the
        // parent instead of the run hanging.
        alarm(20); // a loop kept alive by the splash would hang here
        const int rc = zoetraMain(argc, argv, hooks);
        _exit(rc == 0 && splashUp && DGA_env->initialised ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    // The parent reads the settings file after the child is gone. playVolume 100 is the value
    // written when nothing changed it.
    QConfig c(home.rcFile().toLocal8Bit().constData(), true);
    EXPECT_EQ(c.readNumEntry("MainWinWidth", -1), 321);
    EXPECT_EQ(c.readNumEntry("MainWinHeight", -1), 234);
    EXPECT_EQ(c.readNumEntry("playVolume", -1), 100);
}

TEST(StartupTest, FileExitWritesSettingsToo)
{
    apptest::TempHome home;
    auto [status, err] = inChild([] {
        zt::platform::MemoryFrameBuffer frameBuffer {zt::platform::MemoryFrameBufferConfig {}};
        zt::platform::ScopedService<zt::platform::FullScreenPlatform> useFrameBuffer(frameBuffer);
        StartHooks hooks;
        hooks.dropRights = [](std::string*) { return true; };
        hooks.installMessageHandler = false;
        hooks.afterShow = [](ZoetraWindow* w) {
            // The 3500 ms wait lets the splash go first, so menu item 5 is triggered with only the
            // main window up. Its exit must still write the width 300.
            QTimer::singleShot(3500, w, [w] { // after the splash has gone
                w->resize(300, 200);
                w->menuItem(5)->trigger();
            });
        };
        int argc = 1;
        char name[] = "zoetra";
        char* argv[] = {name, nullptr};
        alarm(20);
        const int rc = zoetraMain(argc, argv, hooks);
        _exit(rc == 0 ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    QConfig c(home.rcFile().toLocal8Bit().constData(), true);
    EXPECT_EQ(c.readNumEntry("MainWinWidth", -1), 300);
}

// A set-user-id root start by "nobody" through the real start-up: the window runs as the real
// user for good, and a descriptor opened while the rights were raised is marked close-on-exec.
TEST(StartupTest, SetUserIdStartRunsTheWindowAsTheRealUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to imitate a set-user-id start";
    apptest::TempHome home;
    // After the drop the child runs as uid 65534, so that uid needs write access to the temporary
    // home to write the settings file.
    ASSERT_EQ(chmod(home.path().toLocal8Bit().constData(), 0777), 0);
    auto [status, err] = inChild([] {
        // The descriptor is opened while the process is still fully root, like a file opened
        // before the start-up marks descriptors.
        const int secret = ::open("/proc/self/status", O_RDONLY);
        if (secret < 3 || setresgid(65534, 0, 0) != 0 || setresuid(65534, 0, 0) != 0)
            _exit(2);
        // The frame buffer in memory, asked with the process's own rights.
        struct FrameBufferOfTheRealRights : zt::platform::MemoryFrameBuffer {
            // The effective uid is read live at each call, so the probe sees 0 while the rights
            // are held and 65534 afterwards.
            FrameBufferOfTheRealRights() : MemoryFrameBuffer(zt::platform::MemoryFrameBufferConfig{}) {}
            uid_t effectiveUid() override { return geteuid(); }
        };
        FrameBufferOfTheRealRights frameBuffer;
        zt::platform::ScopedService<zt::platform::FullScreenPlatform> useFrameBuffer(frameBuffer);
        StartHooks hooks;
        hooks.installMessageHandler = false;
        bool asUser = false;
        hooks.afterShow = [&](ZoetraWindow* w) {
            uid_t r, e, s;
            gid_t rg, eg, sg;
            getresuid(&r, &e, &s);
            getresgid(&rg, &eg, &sg);
            // afterShow runs once the window is up. By then all six ids must be 65534, setuid(0)
            // must fail, and the early descriptor must carry close-on-exec.
            asUser = r == 65534 && e == 65534 && s == 65534 && rg == 65534 && eg == 65534 && sg == 65534
                && setuid(0) != 0 && (fcntl(secret, F_GETFD) & FD_CLOEXEC);
            // The close is queued for the next loop turn, so afterShow returns before the window
            // goes.
            QTimer::singleShot(0, w, [w] { w->close(); });
        };
        int argc = 1;
        char name[] = "zoetra";
        char* argv[] = {name, nullptr};
        alarm(20);
        const int rc = zoetraMain(argc, argv, hooks);
        // The probe ran first, while the rights were still held.
        _exit(rc == 0 && asUser && DGA_env->initialised ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    // The settings file is owned by 65534 only if it was written after the drop.
    struct stat rc {};
    ASSERT_EQ(stat(home.rcFile().toLocal8Bit().constData(), &rc), 0);
    EXPECT_EQ(rc.st_uid, 65534u);
}

TEST(SplashTest, CentredFramelessAndGoneOnTime)
{
    apptest::app();
    // The QPointer turns null when the splash deletes itself, which the final wait relies on.
    QPointer<GTSplash> splash = new GTSplash(1);
    EXPECT_EQ(splash->objectName(), "Startup Screen");
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    // With WA_QuitOnClose off, the splash closing does not end the application while the main
    // window is still open.
    EXPECT_FALSE(splash->testAttribute(Qt::WA_QuitOnClose));
    const QSize d = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(splash->size(), QSize(485, 335));
    // On a 1920×1080 screen the position is ((1920−485)/2, (1080−335)/2) = (717, 372), using
    // integer division.
    EXPECT_EQ(splash->pos(), QPoint((d.width() - 485) / 2, (d.height() - 335) / 2));
    auto* label = splash->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(0, 0, 485, 335));
    // The splash must delete itself within 5000 ms.
    EXPECT_TRUE(apptest::waitFor([&] { return splash.isNull(); }, 5000));
}

TEST(MessageHandlerTest, OnlyFatalEndsTheProgramAndNothingIsPrinted)
{
    auto [quiet, quietErr] = inChild([] {
        // Debug, info, warning and critical messages go to the handler. The child reaching
        // _exit(0) with an empty stderr shows none of them ends the program or prints anything.
        qInstallMessageHandler(myMessageOutput);
        qDebug("debug text");
        qInfo("info text");
        qWarning("warning text");
        qCritical("critical text");
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(quiet));
    EXPECT_EQ(WEXITSTATUS(quiet), 0);
    EXPECT_EQ(quietErr, "");

    auto [fatal, fatalErr] = inChild([] {
        qInstallMessageHandler(myMessageOutput);
        // qFatal goes through the handler and then aborts, so the child ends by SIGABRT with
        // nothing written to stderr.
        qFatal("fatal text");
    });
    ASSERT_TRUE(WIFSIGNALED(fatal));
    EXPECT_EQ(WTERMSIG(fatal), SIGABRT);
    EXPECT_EQ(fatalErr, "");
}
