/*
 * Chooses the process-wide display backend. A readable ZOETRA_FAKE_FB from the trusted environment
 * gives the in-memory frame buffer; an unreadable one is reported on stderr and, like no setting,
 * falls back to the X backend.
 */
#include "FullScreenPlatform.h"

#include <cstdio>

#include "FullScreenMemory.h"
#include "InstallPaths.h"

namespace zt::platform {

std::unique_ptr<FullScreenPlatform> makeFullScreenPlatformFromEnvironment()
{
    if (const char* settings = zt::trustedEnv("ZOETRA_FAKE_FB")) {
        if (auto config = MemoryFrameBufferConfig::parse(settings))
            return std::make_unique<MemoryFrameBuffer>(*config);
        std::fprintf(stderr, "ZOETRA_FAKE_FB: cannot read \"%s\"; using the real display\n", settings);
    }
    return makeXlibDgaPlatform();
}

FullScreenPlatform& fullScreenPlatform()
{
    return installedOrDefault<FullScreenPlatform>(makeFullScreenPlatformFromEnvironment);
}

} // namespace zt::platform
