// The player's picture area and its playback loop. Decodes frames through its own ZTDecoder,
// draws them through a back-buffer picture, times every frame against the play clock (busy
// waiting while it processes the window's events), drops frames that are late, starts and
// stops the sound output, and repeats the project with its loop frames. For full-screen play
// it forks a process that runs the same loop on the frame buffer while the window waits.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <vector>

#include <zoetra/plugin_api.h>

#include "PlaySettings.h"
#include "PlaybackSchedule.h"

class ZTDecoder;
class ZTDiveWindow;
class ZTFullScreen;
class ZTPlayAudio;

// What the last play did, for tests and measurements.
struct PlaybackStats {
    int shown = 0;
    int dropped = 0;
    std::vector<int> shownFrames;   // frame numbers in the order they were drawn
    uint32_t maxLateMs = 0;         // latest a frame was drawn after its time
    std::vector<uint32_t> lateMs;   // per drawn frame after the first
    uint32_t elapsedMs = 0;         // play clock at the end
};

class ZTDiveCanvas : public QWidget {
    Q_OBJECT

public:
    ZTDiveCanvas(ZTDiveWindow* window, ProjectData* pd, int fd, InitDecodeFrameFn initDecodeFrame,
        DecodeFrameFn decodeFrame, PlaySettings* settings);
    ~ZTDiveCanvas() override;

    void playProject(ZTDiveWindow* window, ZTPlayAudio* audio, int repeats);
    void showImage(ZTDiveWindow* window);
    void stopProject() { stopRequested = true; }
    void setTimeCode(unsigned long ms) { forcedFrameTime = uint32_t(ms); }
    uint32_t timeCode() const { return forcedFrameTime; }
    PlaySettings* getPlaySettings() { return playSettings; }
    void gotoFrame(int& frameOut, int n);
    void blitCurrentImage();
    void setSourcePalette();

    const PlaybackStats& stats() const { return playStats; }
    const QImage& picture() const { return *image; }
    const QPixmap& drawn() const { return backBuffer; }
    ZTDecoder* frameDecoder() const { return decoder; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Full-screen choice of a play: false when the play is over for this process (the window's
    // process after its full-screen child has ended); true to play here.
    bool chooseFullScreen();
    // The full-screen child ends here.
    [[noreturn]] void endFullScreenProcess(int status);
    bool windowed() const { return playSettings->fullScreen == 0; }
    void processEvents();
    // Reads the play clock, processing events first in the window.
    uint32_t readClock();
    void copyPixels();

    FrameData* frameCursor = nullptr;
    ZTDiveWindow* window;
    ProjectData* projectData;
    int fd;
    InitDecodeFrameFn initDecodeFrame;
    DecodeFrameFn decodeFrame;
    bool stopRequested = false;
    bool paletted = false;
    PlaySettings* playSettings;
    uint32_t forcedFrameTime = 0;
    QImage* image = nullptr;
    ZTDecoder* decoder = nullptr;
    QPixmap backBuffer;
    zt::playback::PlayClock clock;
    ZTPlayAudio* audio = nullptr;
    PlaybackStats playStats;
};
