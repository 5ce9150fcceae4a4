// The full-screen display as the engine sees it: everything that touches the X server's
// frame buffer goes through this interface, so the probe and the full-screen player run the
// same code against the real server or against a frame buffer in memory.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace zt::platform {

class FullScreenPlatform {
public:
    virtual ~FullScreenPlatform() = default;

    virtual uid_t effectiveUid() = 0;
    // The default display; null when none can be opened.
    virtual void* openDisplay() = 0;
    virtual void closeDisplay(void* display) = 0;
    // Maps the frame buffer of the default screen. Answers false, with nothing mapped and
    // direct video untouched, when the server lacks the extension or any step fails.
    virtual bool getVideo(void* display, char** base, int* lineWidth, int* bankSize, int* ramKB) = 0;
    // 0 gives the screen back to the server.
    virtual void directVideo(void* display, int flags) = 0;
};

// The process-wide display backend: the one set last, else the stand-in that ZOETRA_FAKE_FB
// asks for (when the environment may be trusted), else the real one.
FullScreenPlatform& fullScreenPlatform();
// Tests: installs a backend (null restores the choice above).
void setFullScreenPlatform(std::shared_ptr<FullScreenPlatform> platform);

std::shared_ptr<FullScreenPlatform> makeXlibDgaPlatform();

} // namespace zt::platform
