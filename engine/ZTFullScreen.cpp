/*
 * Sets up and drives full-screen output. initialize() runs InitDGAEnvironment() to open the
 * display, read the probe's frame-buffer geometry, cover the screen with a window, grab input and
 * turn direct video on. It then picks the screen pixel format, sizes the source and destination
 * pictures and, on banked hardware, allocates an off-screen picture. displayimage() converts each
 * frame with the ZTCSpaceConverter, which is set up on the first call and only updated after that,
 * and copies the result bank by bank when the hardware is banked. Every failure goes through
 * fail(), which records a Failure code and a note.
 */
#include "ZTFullScreen.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "DGAinit.h"
#include "ZTCSpaceConverter.h"
#include "platform/FullScreenPlatform.h"

using zt::platform::fullScreenPlatform;

namespace {
// 0 not yet detected, 3 packed, 4 padded; found once per process.
int video_memory_depth = 0;
} // namespace

// Resetting to 0 makes the next 24-bit initialize() probe the memory layout again instead of
// reusing the result kept for the process.
void ZTFullScreen::forgetVideoMemoryLayout()
{
    video_memory_depth = 0;
}

ZTFullScreen::ZTFullScreen(ProjectData* pd)
    : prData(pd)
{
}

ZTFullScreen::~ZTFullScreen() = default;

// fail() always returns false, so callers can write return fail(...). Its note replaces whatever
// note the last successful step left.
bool ZTFullScreen::fail(Failure why, const char* text)
{
    failed = why;
    note = text;
    return false;
}

// The probe's DGA_env must already be initialised. A step that fails returns at once, and the
// flags of the steps already done stay set, so CloseDGAEnvironment() undoes exactly those steps.
bool ZTFullScreen::InitDGAEnvironment()
{
    if (!DGA_env || !DGA_env->initialised)
        return fail(Failure::NotAvailable, "");
    auto& fs = fullScreenPlatform();
    TheDisplay = fs.openDisplay();
    if (!TheDisplay) {
        char text[256];
        std::snprintf(text, sizeof text, "Unable to link to %s\n", fs.displayName().c_str());
        return fail(Failure::NoDisplay, text);
    }
    banked = DGA_env->banked;
    baseAddr = reinterpret_cast<uint8_t*>(DGA_env->baseAddr);
    lineWidth = DGA_env->width;
    bankSize = DGA_env->bankSize;
    ramSize = DGA_env->ramSize;
    // Only the bank window (on linear hardware all video memory) is mapped.
    mappedBytes = bankSize > 0 ? size_t(bankSize) : 0;

    // When the mode line cannot be read, the size is taken as 0 x 0. The window is created at that
    // size, and initialize() later refuses any project with a width or height above zero as
    // TooLarge.
    if (!fs.modeLine(TheDisplay, &screenWidth, &screenHeight))
        screenWidth = screenHeight = 0;
    int depth = 0;
    windowMade = fs.createWindow(TheDisplay, screenWidth, screenHeight, &depth);
    if (!windowMade)
        return fail(Failure::NoWindow, "Unable to open Window.");
    // depth is in bits, so 24 gives 3 bytes, which initialize() may still widen to 4 for a padded
    // layout.
    destBytesPerPixel = depth / 8;

    fs.grabInput(TheDisplay);
    inputGrabbed = true;
    fs.directVideo(TheDisplay, zt::platform::kDirectGraphics | zt::platform::kDirectMouse
            | zt::platform::kDirectKeyboard);
    directVideoOn = true;
    fs.installColormap(TheDisplay);
    fs.setViewPort(TheDisplay, 0, 0);
    char text[160];
    std::snprintf(text, sizeof text, "Baseaddress %" PRIxPTR ". Width %i,PhysWidth %i, BankSize %i\n",
        reinterpret_cast<uintptr_t>(baseAddr), screenWidth, lineWidth, bankSize);
    note = text;
    return true;
}

void ZTFullScreen::CloseDGAEnvironment()
{
    // Undoes only what was done: nothing at all without a display.
    if (!TheDisplay)
        return;
    auto& fs = fullScreenPlatform();
    // Each flag is cleared as its step is undone, so a second call undoes nothing more.
    if (windowMade) {
        fs.freeColormap(TheDisplay);
        windowMade = false;
    }
    if (directVideoOn) {
        fs.directVideo(TheDisplay, 0);
        directVideoOn = false;
    }
    if (inputGrabbed) {
        fs.releaseInput(TheDisplay);
        inputGrabbed = false;
    }
}

void ZTFullScreen::close()
{
    CloseDGAEnvironment();
    if (TheDisplay)
        fullScreenPlatform().syncDiscard(TheDisplay);
}

// currentBank mirrors the page last set, so copyToBanks() switches pages only when a row lands in
// another bank.
void ZTFullScreen::selectBank(int bank)
{
    fullScreenPlatform().setVidPage(TheDisplay, bank);
    currentBank = bank;
}

// The loop zeroes every bank the visible screen spans. For example, a 1024-pixel line, 768 rows
// and 2 bytes a pixel make 1572864 bytes, which is 24 banks of 65536 bytes.
void ZTFullScreen::clearScreen()
{
    if (bankSize <= 0 || !baseAddr)
        return;
    const uint64_t visible = uint64_t(lineWidth) * uint64_t(screenHeight) * uint64_t(destBytesPerPixel);
    const uint64_t banks = (visible + uint64_t(bankSize) - 1) / uint64_t(bankSize);
    for (uint64_t b = 0; b < banks; ++b) {
        selectBank(int(b));
        std::memset(baseAddr, 0, size_t(bankSize));
    }
}

bool ZTFullScreen::initialize(int scale, int best)
{
    if (!InitDGAEnvironment())
        return false;
    converter = std::make_unique<ZTCSpaceConverter>();

    // A 24-bit depth does not say whether pixels take 3 or 4 bytes in memory. Banked screens are
    // taken as padded. A linear screen is probed once per process, and the answer is kept in
    // video_memory_depth.
    if (destBytesPerPixel == 3) {
        if (banked) {
            video_memory_depth = 4;
        } else if (video_memory_depth == 0) {
            // A padded screen leaves its fourth bytes zero; sampling stops at the mapping's end.
            video_memory_depth = 4;
            for (int y = 1; y < screenHeight; ++y) {
                const uint64_t at = 4 * uint64_t(y) * uint64_t(std::max(lineWidth - 1, 0)) + 3;
                if (at >= mappedBytes)
                    break;
                if (baseAddr[at] != 0) {
                    video_memory_depth = 3;
                    break;
                }
            }
            note = video_memory_depth == 3 ? "Autodetect display video depth : 24/24bpp packed pixel format\n"
                                           : "Autodetect display video depth : 32/24bpp padded pixel format\n";
        }
        // From here on the byte count comes from the detected layout, not from the window's depth.
        destBytesPerPixel = video_memory_depth;
    }

    // The screen is cleared before the depth is checked, so a refused depth still leaves it blank.
    clearScreen();

    switch (destBytesPerPixel) {
    case 2:
        destFormat = FOURCC_R565;
        break;
    case 3:
        destFormat = FOURCC_BGR3;
        break;
    case 4:
        destFormat = FOURCC_BGRA;
        break;
    case 1:
        // The screen goes back to the server first; the warning is the parent's to show.
        CloseDGAEnvironment();
        return fail(Failure::EightBit, "");
    // Any other byte count is refused without undoing the environment; the caller's close() undoes
    // it.
    default:
        return fail(Failure::UnsupportedDepth, "");
    }

    // A bitsPerPixel of 9 counts as three bytes. Every other depth is taken in whole bytes, so 16
    // gives 2.
    if (prData->bitsPerPixel == 9)
        sourceBytesPerPixel = 3;
    else if (prData->bitsPerPixel == 32)
        sourceBytesPerPixel = 4; // a 32-bit row is four bytes a pixel
    else
        sourceBytesPerPixel = prData->bitsPerPixel / 8;
    errorDiffusion = 0;
    scaleType = 0;
    sourceFormat = prData->colorSpace;

    dest.width = uint32_t(screenWidth);
    dest.height = uint32_t(screenHeight);
    dest.bytesPerLine = uint32_t(lineWidth) * uint32_t(destBytesPerPixel);
    source.width = prData->width;
    source.height = prData->height;
    // A stride set through useSourceBytesPerLine() before initialize() takes precedence. Without
    // one, a 320-pixel project at 3 bytes a pixel gets 960.
    source.bytesPerLine = sourceBytesPerLine ? sourceBytesPerLine : uint32_t(prData->width) * uint32_t(sourceBytesPerPixel);

    // Frames are never downscaled, so a project wider or taller than the screen is refused even in
    // scaled mode.
    if (prData->width > screenWidth || prData->height > screenHeight)
        return fail(Failure::TooLarge, "Video format is larger than screen size.No Downscaling. \n");

    screenOffset = 0;
    // In centred mode, a 640 x 480 picture on an 800 x 600 screen at 3 bytes a pixel (a 2400-byte
    // line) is offset by 60 rows and 80 pixels: 60*2400 + 80*3 = 144240 bytes. The converter then
    // draws only the picture's own size.
    if (scale == 2) {
        screenOffset = uint32_t((screenHeight - prData->height) / 2) * dest.bytesPerLine
            + uint32_t((screenWidth - prData->width) / 2) * uint32_t(destBytesPerPixel);
        dest.width = prData->width;
        dest.height = prData->height;
    }
    dest.pixels = baseAddr + screenOffset;

    // Any best value other than 1 keeps the zero defaults set above.
    if (best == 1) {
        errorDiffusion = 1;
        scaleType = 1;
    }

    // On banked hardware the converter writes into an in-memory picture of the destination size
    // with packed rows. copyToBanks() then places that picture at screenOffset. An empty size
    // still gets one byte, so the pointer is not null.
    if (banked) {
        note = "Allocating memory ... \n";
        const size_t bytes = size_t(destBytesPerPixel) * dest.width * dest.height;
        offscreen.reset(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
        if (!offscreen)
            return fail(Failure::NoMemory, "Memory allocation failed.\n");
        dest.pixels = offscreen.get();
        dest.bytesPerLine = dest.width * uint32_t(destBytesPerPixel);
        selectBank(0);
    }
    currentBank = 0;
    note = "DGA Mode initialization succesfull\n";
    return true;
}

// Off-screen rows are packed, while screen rows are lineWidth pixels apart. Each row's screen
// offset is split into a bank number and a position inside that bank. For example, with 65536-byte
// banks, 3 bytes a pixel and a 1024-pixel line, row 30 starts at 92160 plus screenOffset, which is
// bank 1 at 26624 when screenOffset is 0.
void ZTFullScreen::copyToBanks()
{
    const size_t rowBytes = size_t(dest.width) * size_t(destBytesPerPixel);
    const uint64_t lineBytes = uint64_t(lineWidth) * uint64_t(destBytesPerPixel);
    for (uint32_t r = 0; r < dest.height; ++r) {
        const uint8_t* from = offscreen.get() + size_t(r) * rowBytes;
        const uint64_t offset = uint64_t(r) * lineBytes + screenOffset;
        int bank = int(offset / uint64_t(bankSize));
        size_t within = size_t(offset % uint64_t(bankSize));
        if (bank != currentBank)
            selectBank(bank);
        // A row that crosses a bank's end goes on at the start of the next bank; with banks
        // much smaller than a row it may run through several.
        for (size_t done = 0; done < rowBytes;) {
            if (within == size_t(bankSize)) {
                selectBank(++bank);
                within = 0;
            }
            const size_t part = std::min(rowBytes - done, size_t(bankSize) - within);
            std::memcpy(baseAddr + within, from + done, part);
            done += part;
            within += part;
        }
    }
}

// The first frame sets up the converter with the formats, dithering and scaling chosen in
// initialize(). Later frames only hand over the new source pointer. The return value tells the
// caller whether a key was pressed.
bool ZTFullScreen::displayimage(const uint8_t* pixels)
{
    source.pixels = const_cast<uint8_t*>(pixels);
    if (!converterSetUp) {
        converterSetUp = true;
        converter->setupConverter(sourceFormat, destFormat, errorDiffusion, scaleType, &source, &dest, prData);
    } else {
        converter->updateDisplays(&source, &dest);
    }
    converter->convertFrame();
    if (banked && offscreen && bankSize > 0)
        copyToBanks();
    return fullScreenPlatform().takeKeyPress(TheDisplay);
}
