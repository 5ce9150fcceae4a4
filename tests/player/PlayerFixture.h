// A picture project in memory and a loader whose frames say which frame they are, for the
// player's tests: the decoded picture of frame n has a colour made from n, decoding can cost
// time on the fake clock, and a test can act (press keys, post events) while a frame decodes.
#pragma once

#include <QApplication>
#include <QColor>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <zoetra/plugin_api.h>

#include "FakeProject.h"
#include "platform/Clock.h"

namespace zt::test {

inline QApplication* playerApp()
{
    static int argc = 1;
    static char name[] = "player_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return instance;
}

struct PictureFrame {
    uint32_t timecode = 100;
    uint32_t audioSize = 0;
    uint32_t flags = KEY_FRAME;
    uint16_t paletteChanged = 0;
};

class PictureProject {
public:
    // A `format` project of width x height; no sound unless `withSound`.
    PictureProject(uint32_t format, int width, int height, const std::vector<PictureFrame>& frames,
        int loopFrames = 0, bool withSound = false, int32_t firstCodecId = 2);
    // n frames of `timecode` ms each.
    static std::vector<PictureFrame> frames(int n, uint32_t timecode = 100);

    ProjectData* data() { return sound.data(); }
    FrameData* frame(int n) { return sound.frame(n); }
    const char* path() const { return sound.path(); }

private:
    FakeProject sound;
    CodecEntry codecs[2];
};

// The loader's picture of frame n, as the window shows it.
QRgb frameColour(uint32_t format, int n);

namespace fakeframes {
// Serves this project; decodes cost `costMs` on `clock` (when given).
void attach(ProjectData* pd, zt::platform::FakeClock* clock = nullptr);
void setCost(int frame, uint32_t ms);
// Runs while frame n decodes (after its picture is written).
void onDecode(std::function<void(int n)> action);
std::vector<int> decoded();
int initCalls();
int releaseCalls(); // initDecodeFrame(0, null, null)
} // namespace fakeframes

} // namespace zt::test

extern "C" void fakeInitDecodeFrame(int32_t fd, ProjectData* pd, DisplayData* dd);
extern "C" void fakeDecodeFrame(FrameData* frame);
