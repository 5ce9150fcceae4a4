// The full-screen display as the engine sees it: everything that touches the X server's
// frame buffer goes through this interface, so the probe and the full-screen player run the
// same code against the real server or against a frame buffer in memory.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/ScopedService.h"

namespace zt::platform {

class FullScreenPlatform {
public:
    virtual ~FullScreenPlatform() = default;

    virtual uid_t effectiveUid() = 0;
    // The default display; null when none can be opened.
    virtual void* openDisplay() = 0;
    virtual void closeDisplay(void* display) = 0;
    // The name of the display openDisplay() connects to, for messages.
    virtual std::string displayName() = 0;
    // Maps the frame buffer of the default screen. Answers false, with nothing mapped and
    // direct video untouched, when the server lacks the extension or any step fails.
    virtual bool getVideo(void* display, char** base, int* lineWidth, int* bankSize, int* ramKB) = 0;
    // 0 gives the screen back to the server; else the process owns the frame buffer, the
    // pointer and the keyboard.
    virtual void directVideo(void* display, int flags) = 0;
    // The visible size of the screen's current video mode (the mode is never changed).
    virtual bool modeLine(void* display, int* width, int* height) = 0;
    // An override-redirect window over the whole screen that takes key and button presses,
    // mapped and raised, with the screen's default colormap installed and set on it.
    // Answers false when no window was made; the depth of the window goes to *depth.
    virtual bool createWindow(void* display, int width, int height, int* depth) = 0;
    // Keyboard and pointer grabbed for that window, and given back.
    virtual void grabInput(void* display) = 0;
    virtual void releaseInput(void* display) = 0;
    // The window's colormap stays in force while direct video is on.
    virtual void installColormap(void* display) = 0;
    virtual void freeColormap(void* display) = 0;
    // The visible part of the frame buffer starts at (x, y).
    virtual void setViewPort(void* display, int x, int y) = 0;
    // Banked hardware: bank `bank` appears in the mapped window.
    virtual void setVidPage(void* display, int bank) = 0;
    // Takes one waiting key press on the window from the queue; false when there is none.
    virtual bool takeKeyPress(void* display) = 0;
    // Waits until the server has handled every request, dropping queued events.
    virtual void syncDiscard(void* display) = 0;
};

// Flags of directVideo.
inline constexpr int kDirectGraphics = 0x0002;
inline constexpr int kDirectMouse = 0x0004;
inline constexpr int kDirectKeyboard = 0x0008;

// The process-wide display backend: the stand-in that ZOETRA_FAKE_FB asks for (when the
// environment may be trusted), else the real one, unless a ScopedService<FullScreenPlatform>
// replaces it.
FullScreenPlatform& fullScreenPlatform();

// The default backend as the environment chooses it.
std::unique_ptr<FullScreenPlatform> makeFullScreenPlatformFromEnvironment();
std::unique_ptr<FullScreenPlatform> makeXlibDgaPlatform();

} // namespace zt::platform
