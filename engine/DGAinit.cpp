/*
 * Probes for full-screen play. Each failed check (effective uid not 0, no display, no video
 * mapping) sets its status and returns with initialised still 0; only success fills the
 * environment and the global MyDisplay. The constructor resets the environment to its defaults,
 * status 99.
 */
#include "DGAinit.h"

#include "platform/FullScreenPlatform.h"

DGAenvironment* DGA_env = nullptr;
Display* MyDisplay = nullptr;

DGAinit::DGAinit(DGAenvironment* env)
{
    *env = DGAenvironment{};
}

DGAinit::~DGAinit() = default;

void DGAinit::initializeDGA(DGAenvironment* env)
{
    auto& fs = zt::platform::fullScreenPlatform();
    if (fs.effectiveUid() != 0) {
        env->status = DGA_STATUS_NOT_ROOT;
        return;
    }
    void* display = fs.openDisplay();
    if (!display) {
        env->status = DGA_STATUS_NO_DISPLAY;
        return;
    }
    char* base = nullptr;
    int lineWidth = 0, bankSize = 0, ramKB = 0;
    if (!fs.getVideo(display, &base, &lineWidth, &bankSize, &ramKB)) {
        // Nothing is mapped: full screen stays off and start-up goes on.
        fs.closeDisplay(display);
        env->status = DGA_STATUS_NO_FRAMEBUFFER;
        return;
    }
    MyDisplay = static_cast<Display*>(display);
    env->baseAddr = base;
    env->width = lineWidth;
    env->bankSize = bankSize;
    env->ramSize = ramKB;
    // Compared in 64 bits so that ramKB * 1024 cannot overflow: a 65536-byte bank with 8192 KB
    // (8388608 bytes) of memory is banked.
    env->banked = int64_t(bankSize) < int64_t(ramKB) * 1024;
    fs.directVideo(display, 0);
    env->initialised = 1;
    env->display = MyDisplay;
}
