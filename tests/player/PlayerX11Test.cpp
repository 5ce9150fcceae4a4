// The player as a user sees it: a DL animation made by our own writer, opened through the
// delivered DL loader, played in a real window on the X server, and read back from the screen.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <functional>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include "DGAinit.h"
#include "Project.h"
#include "ProjectTestWindow.h"
#include "SoundChildCheck.h"
#include "TestInstallRoot.h"
#include "ZTDiveCanvas.h"
#include "ZTDiveWindow.h"
#include "dlgen.h"
#include "platform/CaptureSoundDevice.h"

using namespace zt::test;

namespace {

void waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The canvas as the X server holds it on screen (the player paints synchronously).
QImage onScreen(ZTDiveWindow& player)
{
    ZTDiveCanvas* canvas = player.diveCanvas();
    const QPoint at = canvas->mapTo(&player, QPoint(0, 0));
    QScreen* screen = player.windowHandle()->screen();
    return screen->grabWindow(player.winId(), at.x(), at.y(), canvas->width(), canvas->height()).toImage();
}

} // namespace

TEST(PlayerOnScreen, ADLAnimationPlaysInTheWindowAndShowsItsFramesPictures)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    ensureGuiApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TestInstallRoot root;
    root.addModule(builtModule("libldranim.so"));
    QTemporaryDir dir;
    zt::platform::CaptureSoundDevice capture(dir.path().toStdString(), {});
    zt::platform::ScopedService<zt::platform::SoundDevice> useCapture(capture);

    dlgen::Animation layout;
    const dlgen::Geometry g = dlgen::geometry(0);
    layout.format = 0;
    layout.screens = (3 + g.perScreen - 1) / g.perScreen;
    layout.showAll(3);
    const std::string file = dir.filePath("dance.dl").toStdString();
    ASSERT_TRUE(dlgen::writeFile(layout, file));
    ProjectTestWindow host;
    QString error;
    Project project(file.c_str(), QPixmap(), error, &host);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(project.projectData.frameCount, 3u);

    PlaySettings settings {};
    settings.startFrame = 1;
    settings.repeats = 1;
    settings.titlebarMode = 2;
    settings.volume = 100;
    ZTDiveWindow player(nullptr, &project.projectData, project.fd, project.loaderInitDecodeFrame,
        project.loaderDecodeFrame, project.loaderDecodeAudio, &settings, "dance.dl", file.c_str(), false);
    player.show();
    waitUntil([&] { return player.windowHandle() && player.windowHandle()->isExposed() && player.shownFrame() == 1; });
    ASSERT_EQ(player.shownFrame(), 1);

    const PaletteEntry* palette = project.projectData.palette;
    const auto expectFrame = [&](uint32_t picture) {
        const QImage seen = onScreen(player);
        const int w = int(g.width), h = int(g.height);
        ASSERT_EQ(seen.size(), QSize(w, h));
        const std::vector<uint8_t> indices = dlgen::expectedPicture(0, picture);
        for (const auto& [x, y] : std::vector<std::pair<int, int>> {{0, 0}, {w - 1, 0}, {17, h / 2}, {0, h - 1}, {w - 1, h - 1}}) {
            const PaletteEntry& e = palette[indices[size_t(y) * size_t(w) + size_t(x)]];
            EXPECT_EQ(seen.pixel(x, y), qRgb(e.red, e.green, e.blue)) << "picture " << picture << " at " << x << "," << y;
        }
    };
    expectFrame(0);
    EXPECT_EQ(player.windowTitle(), "Frame 1");

    // In real time, each frame a quarter of a second, so a busy machine drops none.
    player.diveCanvas()->setTimeCode(250);
    player.play();
    EXPECT_EQ(player.diveCanvas()->stats().shownFrames, std::vector<int>({1, 2, 3}));
    expectFrame(2);
    EXPECT_EQ(player.windowTitle(), "Frame 3");
    // The play rewinds to the first frame.
    waitUntil([&] { return player.shownFrame() == 1 && player.playerState() == ZTDiveWindow::Idle; });
    expectFrame(0);
    EXPECT_TRUE(noChildProcessLeft());
}
