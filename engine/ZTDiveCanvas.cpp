/*
 * Plays a project's frames in a Qt widget. A ZTDecoder decodes a frame into its own buffer in the
 * project's format, copyPixels turns that into a QImage, and the image is drawn onto a back-buffer
 * pixmap that paintEvent copies to the screen. playProject runs the timed loop over the passes
 * that zt::playback::passes returns, and frameFate decides per frame whether to drop it, show it
 * at once or wait until it is due. The loop also keeps the window's position, its seconds display,
 * the FPS title and playStats. Full-screen play forks a child that owns FullScreenMode and sends
 * each frame there; the parent waits for that child to end.
 */
#include "ZTDiveCanvas.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QtDebug>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

#include "DGAinit.h"
#include "ZTDecoder.h"
#include "ZTDiveWindow.h"
#include "ZTFullScreen.h"
#include "ZTPlayAudio.h"
#include "language.h"
#include "platform/Process.h"
#include "platform/Warnings.h"

using zt::playback::Fate;

namespace {

// One canvas plays at a time in a process.
bool popup_enabled = false;
// Set only in the forked child, once FullScreenMode initialised.
bool fullScreenStart = false;       // this process is the full-screen process, display ready
ZTFullScreen* FullScreenMode = nullptr;
// Holds the result of waitFor in the parent; the child sets it to 0.
int DGA_PROC = 0;                   // the wait's result in the window's process

// The full-screen child reports a screen it cannot use this way; the window shows why.
constexpr int kExitEightBitScreen = 2;

// Indices of the texts passed to localText.
enum Text {
    WarningCaption = 226,
    NeedsRoot = 234,
    ProbeFailedXFree86 = 235,
    ProbeFailed = 236,
    NoFullScreenProcess = 237,
    EightBitScreen = 238,
};

// Walks the chain from frame 1: an n of 1 or less gives the first record, and an n past the end
// gives null.
FrameData* recordAt(ProjectData* pd, int n)
{
    FrameData* record = pd->frames;
    for (int i = 1; i < n && record; ++i)
        record = record->next;
    return record;
}

} // namespace

ZTDiveCanvas::ZTDiveCanvas(ZTDiveWindow* w, ProjectData* pd, int fileDescriptor, InitDecodeFrameFn init,
    DecodeFrameFn decode, PlaySettings* settings)
    : QWidget(w), window(w), projectData(pd), fd(fileDescriptor), initDecodeFrame(init), decodeFrame(decode),
      playSettings(settings)
{
    setObjectName(QStringLiteral("ZTDiveCanvas"));
    // The back buffer covers every pixel; nothing is erased before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    popup_enabled = false;
    fullScreenStart = false;
    // Only a LUT8 project gets an indexed image; every other format is shown through a 32-bit
    // image.
    paletted = pd->colorSpace == FOURCC_LUT8;
    forcedFrameTime = 0;

    // The message is printed for formats other than these three, yet the 32-bit image is still
    // used.
    if (pd->colorSpace != FOURCC_LUT8 && pd->colorSpace != FOURCC_BGR3 && pd->colorSpace != FOURCC_R555)
        qDebug("Unknown image depth; using 32 bits");
    image = new QImage(pd->width, pd->height, paletted ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    image->fill(0);
    if (paletted) {
        image->setColorCount(256);
        setSourcePalette();
    }
    // Target format 0 makes the decoder decode into its own buffer in the project's format, which
    // copyPixels reads.
    decoder = new ZTDecoder(pd, fd, initDecodeFrame, decodeFrame, nullptr, 0);
    setFixedSize(pd->width, pd->height);
    // Cleared to black so paints before the first frame show black.
    backBuffer = QPixmap(pd->width, pd->height);
    backBuffer.fill(Qt::black);
}

ZTDiveCanvas::~ZTDiveCanvas()
{
    // Sound is stopped before the decoder and image it plays beside are deleted.
    if (audio)
        audio->stopAudio();
    delete image;
    delete decoder;
    // FullScreenMode is a process-wide global, so it is nulled for the next canvas.
    delete FullScreenMode;
    FullScreenMode = nullptr;
}

void ZTDiveCanvas::setSourcePalette()
{
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = projectData->palette[i];
        image->setColor(i, qRgb(e.red, e.green, e.blue));
    }
}

void ZTDiveCanvas::copyPixels()
{
    const DisplayData& picture = decoder->displayData;
    const int width = projectData->width;
    const int height = projectData->height;
    // Every row is read through bytesPerLine, so a buffer shorter than the project, or rows
    // narrower than width pixels, leaves the image as it was.
    if (!picture.pixels || picture.height < uint32_t(height))
        return;
    switch (projectData->colorSpace) {
    case FOURCC_BGR3:
        if (picture.bytesPerLine < uint32_t(width) * 3)
            return;
        for (int y = 0; y < height; ++y) {
            const uint8_t* from = picture.pixels + size_t(y) * picture.bytesPerLine;
            auto* to = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = 0; x < width; ++x, from += 3)
                to[x] = qRgb(from[2], from[1], from[0]);
        }
        break;
    case FOURCC_LUT8:
        if (picture.bytesPerLine < uint32_t(width))
            return;
        // Indices are copied as they are; their colours come from the image's colour table.
        for (int y = 0; y < height; ++y)
            std::memcpy(image->scanLine(y), picture.pixels + size_t(y) * picture.bytesPerLine, size_t(width));
        break;
    case FOURCC_R555:
        if (picture.bytesPerLine < uint32_t(width) * 2)
            return;
        for (int y = 0; y < height; ++y) {
            const uint8_t* from = picture.pixels + size_t(y) * picture.bytesPerLine;
            auto* to = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = 0; x < width; ++x, from += 2) {
                const unsigned w = unsigned(from[0]) | unsigned(from[1]) << 8;
                // The 5-5-5 bits are widened by three zero bits: w 0x7C00 gives red 0xF8 with
                // green and blue 0.
                to[x] = qRgb((w >> 7) & 0xF8, (w >> 2) & 0xF8, (w << 3) & 0xF8);
            }
        }
        break;
    default:
        qDebug("Sorry, not implemented: Copying pixel data for colour formats other than FOURCC_BGR3 or FOURCC_LUT8");
        break;
    }
}

void ZTDiveCanvas::blitCurrentImage()
{
    if (playSettings->fullScreen != 0 && fullScreenStart) {
        // In the full-screen child the frame goes to FullScreenMode, and its answer becomes
        // stopRequested for the play loop.
        stopRequested = FullScreenMode->displayimage(decoder->displayData.pixels);
        return;
    }
    if (paletted) {
        // The colour table is reloaded before each copy, so a palette changed by the loader shows
        // with its frame.
        image->setColorCount(256);
        setSourcePalette();
    }
    copyPixels();
    {
        // The painter is scoped so it ends before repaint reads the back buffer.
        QPainter painter(&backBuffer);
        painter.drawImage(0, 0, *image);
    }
    repaint();
}

void ZTDiveCanvas::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.drawPixmap(e->rect(), backBuffer, e->rect());
}

void ZTDiveCanvas::resizeEvent(QResizeEvent* e)
{
    // The old picture stays at the top left, and any new area is black.
    QPixmap resized(e->size());
    resized.fill(Qt::black);
    QPainter painter(&resized);
    painter.drawPixmap(0, 0, backBuffer);
    painter.end();
    backBuffer = resized;
}

void ZTDiveCanvas::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::RightButton)
        return;
    if (window->state == ZTDiveWindow::Playing) {
        // Pause, and open the popup once the loop has ended.
        window->diveTBPlay();
        // The pause ends the play loop, and the popup opens at the end of playProject once the
        // loop is over.
        popup_enabled = true;
    } else {
        window->popup();
    }
}

void ZTDiveCanvas::gotoFrame(int& frameOut, int n)
{
    // init starts the loader's decoder for this single frame and, on RESET_DECODER projects,
    // releases it again.
    decoder->displayFrame(uint32_t(n), true, nullptr);
    frameOut = n;
}

void ZTDiveCanvas::processEvents()
{
    QCoreApplication::processEvents();
}

uint32_t ZTDiveCanvas::readClock()
{
    // Handling events during waits lets a stop or pause set stopRequested while the loop spins.
    if (windowed())
        processEvents();
    return clock.read();
}

void ZTDiveCanvas::showImage(ZTDiveWindow* w)
{
    // A play, a show or a pending request in progress leaves the frame as it is.
    if (w->state != ZTDiveWindow::Idle || w->requestPending)
        return;
    w->state = ZTDiveWindow::Showing;
    gotoFrame(w->currentFrame, w->frameToShow);
    int ms = 0;
    FrameData* record = projectData->frames;
    // The position is the sum of the timecodes before the shown frame: frame 3 after timecodes 40
    // and 40 starts at 80 ms, second 0.
    for (int i = 1; i < w->currentFrame && record; ++i, record = record->next)
        ms += int(record->timecode);
    w->positionMs = ms;
    w->shownSecond = ms / 1000;
    w->init(true);
    w->drawCurrentSecond();
    if (paletted)
        setSourcePalette();
    blitCurrentImage();
    processEvents();
    w->init(false);
    w->setTitleText();
    w->state = ZTDiveWindow::Idle;
}

// Returns true in the child and whenever full screen is given up, with fullScreen set to 0 so
// playProject plays in the window. Returns false in the parent after the child has ended, and
// playProject then stops.
bool ZTDiveCanvas::chooseFullScreen()
{
    if (!DGA_env || !DGA_env->initialised) {
        const uint32_t status = DGA_env ? DGA_env->status : DGA_STATUS_UNPROBED;
        const int text = status == DGA_STATUS_NOT_ROOT ? NeedsRoot
            : status == DGA_STATUS_NO_DISPLAY          ? ProbeFailedXFree86
                                                       : ProbeFailed;
        zt::platform::showWarning(localText(WarningCaption), localText(text));
        playSettings->fullScreen = 0;
        return true;
    }
    auto& processes = zt::platform::process();
    const pid_t pid = processes.fork();
    if (pid == -1) {
        zt::platform::showWarning(localText(WarningCaption), localText(NoFullScreenProcess));
        playSettings->fullScreen = 0;
        return true;
    }
    if (pid == 0) {
        // The full-screen process: no toolkit call from here on.
        DGA_PROC = 0;
        FullScreenMode = new ZTFullScreen(projectData);
        fullScreenStart = true;
        FullScreenMode->useSourceBytesPerLine(decoder->displayData.bytesPerLine);
        // On failure the child ends at once with exit code 2 for an eight-bit screen and 1
        // otherwise, so only the parent reports the reason.
        if (!FullScreenMode->initialize(playSettings->scaleToScreen ? 1 : 2, playSettings->useBestMode ? 1 : 2)) {
            const bool eightBit = FullScreenMode->failure() == ZTFullScreen::Failure::EightBit;
            fullScreenStart = false;
            FullScreenMode->close();
            delete FullScreenMode;
            FullScreenMode = nullptr;
            processes.endChild(eightBit ? kExitEightBitScreen : 1);
        }
        return true;
    }
    int status = 0;
    DGA_PROC = processes.waitFor(pid, &status);
    // Only a normal exit with code 2 gets the eight-bit warning; other ends of the child show
    // nothing.
    if (DGA_PROC == pid && WIFEXITED(status) && WEXITSTATUS(status) == kExitEightBitScreen)
        zt::platform::showWarning(localText(WarningCaption), localText(EightBitScreen));
    return false;
}

// Ends the full-screen child and does not return.
void ZTDiveCanvas::endFullScreenProcess(int status)
{
    FullScreenMode->close();
    delete FullScreenMode;
    FullScreenMode = nullptr;
    // stdout is flushed by hand because _exit ends the process without flushing stdio buffers or
    // running atexit handlers.
    std::fputs("DGA process terminated normally \n", stdout);
    std::fflush(stdout);
    zt::platform::process().endChild(status);
    ::_exit(status);
}

// sum is the due time of the next frame in clock milliseconds, counted from the moment the first
// frame is on screen. A dropped frame still adds its time, so the frames after it stay on
// schedule.
void ZTDiveCanvas::playProject(ZTDiveWindow* w, ZTPlayAudio* soundOutput, int repeats)
{
    bool skipped = false;
    if (w->state != ZTDiveWindow::Idle)
        return;
    audio = soundOutput;
    uint32_t lastSecondFrameTime = 0;
    // Frame 0 means no frame shown yet, and play then starts at frame 1.
    int n = w->currentFrame;
    stopRequested = false;
    playStats = PlaybackStats {};

    if (playSettings->fullScreen != 0 && !chooseFullScreen())
        stopRequested = true; // the full-screen process has played; the window is left as it is
    else if (!stopRequested) {
        w->state = ZTDiveWindow::Playing;
        if (decoder->loaderInitDecodeFrame)
            decoder->loaderInitDecodeFrame(decoder->fd, decoder->projectData, &decoder->displayData);
        if (n == 0)
            n = 1;
        const int first = n;
        if (audio)
            audio->startFilling(n);
        if (windowed())
            w->init(true);
        frameCursor = recordAt(projectData, n);
        clock.clear();
        const int frameCount = int(projectData->frameCount);
        uint32_t sum = 0;
        if (windowed()) {
            w->fpsFrames = 1;
            w->fpsInterval = 4;
            // A one-frame project shows its full length at once.
            if (frameCount == 1)
                w->positionMs = w->totalMs;
        }

        bool ended = false;
        const auto schedule = zt::playback::passes(first, frameCount, projectData->loopFrames, repeats);
        for (size_t j = 0; j < schedule.size() && !ended; ++j) {
            if (j > 0) {
                n = schedule[j].first;
                // Each later pass starts at its own first frame, found by walking the chain again.
                frameCursor = recordAt(projectData, n);
            }
            const int passStart = n;
            for (; n <= schedule[j].last; ++n) {
                const bool firstOfPlay = j == 0 && n == first;
                // A stop request or the end of the chain ends the whole play, not only this pass.
                if (stopRequested || !frameCursor) {
                    if (windowed())
                        w->positionMs -= int(lastSecondFrameTime);
                    ended = true;
                    break;
                }
                uint32_t now = clock.read();
                const bool dependent = zt::playback::dependsOnFrameBefore(projectData, frameCursor);
                const Fate fate = zt::playback::frameFate(now, sum, forcedFrameTime, n == passStart, skipped, dependent);
                if (fate == Fate::Drop) {
                    skipped = true;
                    ++playStats.dropped;
                } else {
                    if (windowed())
                        w->currentFrame = n;
                    decoder->displayFrame(uint32_t(n), false, nullptr);
                    if (windowed())
                        processEvents();
                    now = clock.read();
                    if (windowed()) {
                        // fpsFrames is 0 only just after a title update, so fpsStart marks the
                        // first frame of each FPS span.
                        if (w->fpsFrames == 0)
                            w->fpsStart = int(now);
                        w->fpsFrames += 1;
                    }
                    if (fate == Fate::ShowWhenDue) {
                        // A frame shown early waits here until due, reading the clock through
                        // readClock so events are still handled.
                        while (now < sum && !stopRequested)
                            now = readClock();
                    }
                    // Only frames the loader marks paletteChanged reload the window's colours.
                    if (paletted && windowed() && decoder->currentFrameData && decoder->currentFrameData->paletteChanged)
                        setSourcePalette();
                    blitCurrentImage();
                    skipped = false;
                    // The first frame has no lateness because the clock restarts after it.
                    if (!firstOfPlay) {
                        const uint32_t late = now > sum ? now - sum : 0;
                        playStats.lateMs.push_back(late);
                        playStats.maxLateMs = std::max(playStats.maxLateMs, late);
                    }
                    ++playStats.shown;
                    playStats.shownFrames.push_back(n);
                }

                if (firstOfPlay) {
                    // Sound starts after the first frame is shown, and not at maximum speed.
                    if (audio && playSettings->playAudio && forcedFrameTime != zt::playback::kMaximumSpeed) {
                        audio->setSpeed(playSettings->timedAudio ? forcedFrameTime + 1 : 2);
                        audio->startAudio();
                    }
                    // The play's timing starts once the first frame is on screen.
                    clock.restart();
                    sum = 0;
                }
                sum += zt::playback::frameTime(forcedFrameTime, frameCursor->timecode);

                if (windowed()) {
                    const int sec = w->positionMs / 1000;
                    if (unsigned(sec) > unsigned(w->shownSecond)) {
                        lastSecondFrameTime = frameCursor->timecode;
                        w->shownSecond = sec;
                        w->drawCurrentSecond();
                    }
                    w->positionMs += int(frameCursor->timecode);
                }
                frameCursor = frameCursor->next;

                if (windowed()) {
                    processEvents();
                    // Title mode 3 shows a rate over fpsInterval shown frames, with the interval
                    // chosen again after each update; mode 2 refreshes the plain title every
                    // frame.
                    if (w->titlebarMode == 3) {
                        if (w->fpsFrames >= w->fpsInterval) {
                            now = clock.read();
                            w->fpsElapsed = int(now) - w->fpsStart;
                            w->setFPSTitle();
                            w->fpsFrames = 0;
                            w->fpsInterval = zt::playback::nextFpsInterval(w->fpsInterval, w->fpsElapsed);
                        }
                    } else if (w->titlebarMode == 2) {
                        w->setTitleText();
                    }
                }
            }
            if (ended)
                break;
            // The pass ends when its last frame's time is over.
            while (sum > readClock()) {
                if (stopRequested) {
                    ended = true;
                    break;
                }
            }
            if (ended)
                break;
            if (windowed()) {
                w->shownSecond = w->positionMs / 1000;
                w->drawCurrentSecond();
            }
        }
        // Elapsed time is the clock's last reading, taken at the final wait or frame.
        playStats.elapsedMs = clock.lastReading();

        if (audio)
            audio->stopAudio();
        if (playSettings->fullScreen != 0 && fullScreenStart)
            endFullScreenProcess(0);

        if (projectData->flags & RESET_DECODER) {
            if (decoder->loaderInitDecodeFrame)
                decoder->loaderInitDecodeFrame(0, nullptr, nullptr);
            // decoderReleased makes the decoder restart from a key frame if it is next asked for
            // the frame it already holds.
            decoder->decoderReleased = true;
        }
        w->init(false);
        if (w->titlebarMode == 3) {
            w->fpsElapsed = 0;
            w->setFPSTitle();
        }
        w->state = ZTDiveWindow::Idle;
    }

    // Opens the popup asked for by a right-click during play, now that the loop is over.
    if (popup_enabled) {
        popup_enabled = false;
        w->popup();
    }
}
