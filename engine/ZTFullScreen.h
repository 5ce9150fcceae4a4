// Full-screen play: the frames go straight into the X server's frame buffer, mapped at
// start-up by the probe (DGAinit). Lives only in the full-screen process the playback loop
// forks, for one play: a window over the whole screen takes the keyboard and the pointer,
// direct video is on, and every frame is converted into the screen's pixel format (scaled to
// the screen or centred) in video memory, or through an off-screen picture on banked hardware.
// No toolkit call is made here: this runs in a forked child of a toolkit process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <zoetra/plugin_api.h>

class ZTCSpaceConverter;

class ZTFullScreen {
public:
    // Why initialize() said no.
    enum class Failure { None, NotAvailable, NoDisplay, NoWindow, EightBit, UnsupportedDepth, TooLarge, NoMemory };

    explicit ZTFullScreen(ProjectData* pd);
    ~ZTFullScreen();

    ZTFullScreen(const ZTFullScreen&) = delete;
    ZTFullScreen& operator=(const ZTFullScreen&) = delete;

    // scale 1: scaled to the screen, 2: centred unscaled; best 1: bilinear with error
    // diffusion, 2: nearest. false when full screen cannot be used; then close() and delete.
    bool initialize(int scale, int best);
    // Shows one decoded frame (the project's format and size); true when a key was pressed.
    bool displayimage(const uint8_t* pixels);
    // Leaves full screen and drops queued events.
    void close();

    bool InitDGAEnvironment();
    void CloseDGAEnvironment();

    // Rows of the decoded frames this many bytes apart (the decoder pads its rows); without
    // it rows are taken as project width x bytes per pixel.
    void useSourceBytesPerLine(uint32_t bytesPerLine) { sourceBytesPerLine = bytesPerLine; }

    Failure failure() const { return failed; }
    // The debug note of the last step that failed or succeeded, for whoever wants to know.
    const std::string& lastNote() const { return note; }
    uint32_t screenFormat() const { return destFormat; }
    int screenBytesPerPixel() const { return destBytesPerPixel; }
    uint32_t pictureOffset() const { return screenOffset; }

    // The detected layout of 24-bit screens is kept for the process; tests start afresh.
    static void forgetVideoMemoryLayout();

private:
    bool fail(Failure why, const char* text);
    void clearScreen();
    void copyToBanks();
    void selectBank(int bank);

    uint8_t* baseAddr = nullptr;
    std::unique_ptr<uint8_t[]> offscreen;
    bool banked = false;
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t lineWidth = 0;
    int32_t bankSize = 0;
    int32_t ramSize = 0;
    int32_t currentBank = 0;
    uint32_t sourceFormat = 0;
    uint32_t destFormat = 0;
    uint32_t screenOffset = 0;
    int errorDiffusion = 0;
    int scaleType = 0;
    int32_t sourceBytesPerPixel = 0;
    int32_t destBytesPerPixel = 0;

    // The display side: what the real program keeps at file scope of the full-screen code.
    ProjectData* prData;
    void* TheDisplay = nullptr;
    bool windowMade = false;
    bool inputGrabbed = false;
    bool directVideoOn = false;
    std::unique_ptr<ZTCSpaceConverter> converter;
    bool converterSetUp = false;
    DisplayData source {};
    DisplayData dest {};
    size_t mappedBytes = 0;
    uint32_t sourceBytesPerLine = 0;
    Failure failed = Failure::None;
    std::string note;
};
