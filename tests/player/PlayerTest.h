// The fixture of the player's widget tests: a fake clock, recorded warnings, the capture sound
// device, and a player window on a picture project served by the fake loader.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QLCDNumber>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FakeAudioLoader.h"
#include "PlayerFixture.h"
#include "SoundChildCheck.h"
#include "ZTDiveCanvas.h"
#include "ZTDiveWindow.h"
#include "platform/CaptureSoundDevice.h"
#include "platform/Clock.h"
#include "platform/Warnings.h"

namespace zt::test {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        playerApp();
        ASSERT_TRUE(dir.isValid());
        zt::platform::setWarningHandler(
            [this](const QString& caption, const QString& text) { warnings.emplace_back(caption, text); });
        // No device unless a test asks for one: a device that cannot be opened.
        zt::platform::CaptureSoundDevice::Capabilities none;
        none.failOpen = true;
        useDevice(none);
        settings.repeats = 1;
        settings.titlebarMode = 1;
        settings.volume = 100;
    }
    void TearDown() override
    {
        player.reset();
        zt::platform::setWarningHandler({});
        fakeframes::onDecode({});
        useCapture.reset();
        EXPECT_TRUE(noChildProcessLeft());
    }

    void useDevice(zt::platform::CaptureSoundDevice::Capabilities caps = {})
    {
        useCapture.reset();
        device = std::make_unique<zt::platform::CaptureSoundDevice>(dir.path().toStdString(), caps);
        useCapture.emplace(*device);
    }

    // A player on `project`, shown, with its first frame on screen.
    ZTDiveWindow& open(PictureProject& project)
    {
        fakeframes::attach(project.data(), &clock);
        fakeaudio::attach(project.data());
        if (settings.startFrame == 0)
            settings.startFrame = 1;
        player = std::make_unique<ZTDiveWindow>(nullptr, project.data(), -1, fakeInitDecodeFrame, fakeDecodeFrame,
            fakeDecodeAudio, &settings, "Project Title", project.path(), false);
        player->show();
        settle();
        return *player;
    }

    // Runs what the player has posted to itself.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    std::vector<int> shown() const { return player->diveCanvas()->stats().shownFrames; }

    QRgb pixelOnScreen(int x = 0, int y = 0) const { return player->diveCanvas()->drawn().toImage().pixel(x, y); }

    std::vector<std::string> soundLog(const std::string& what) const
    {
        std::vector<std::string> lines;
        std::ifstream in(device->logPath());
        for (std::string line; std::getline(in, line);)
            if (line.find(" " + what + " ") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    QTemporaryDir dir;
    zt::platform::FakeClock clock {1000, 1};
    zt::platform::ScopedService<zt::platform::Clock> useClock {clock};
    std::unique_ptr<zt::platform::CaptureSoundDevice> device;
    std::optional<zt::platform::ScopedService<zt::platform::SoundDevice>> useCapture;
    std::vector<std::pair<QString, QString>> warnings;
    PlaySettings settings {};
    std::unique_ptr<ZTDiveWindow> player;
};

} // namespace zt::test
