#include "FullScreenPlatform.h"

#include <cstdio>

#include "FullScreenMemory.h"
#include "InstallPaths.h"

namespace zt::platform {
namespace {

std::shared_ptr<FullScreenPlatform>& installed()
{
    static std::shared_ptr<FullScreenPlatform> platform;
    return platform;
}

std::shared_ptr<FullScreenPlatform> chooseDefault()
{
    if (const char* settings = zt::trustedEnv("ZOETRA_FAKE_FB")) {
        if (auto config = MemoryFrameBufferConfig::parse(settings))
            return std::make_shared<MemoryFrameBuffer>(*config);
        std::fprintf(stderr, "ZOETRA_FAKE_FB: cannot read \"%s\"; using the real display\n", settings);
    }
    return makeXlibDgaPlatform();
}

} // namespace

FullScreenPlatform& fullScreenPlatform()
{
    auto& platform = installed();
    if (!platform)
        platform = chooseDefault();
    return *platform;
}

void setFullScreenPlatform(std::shared_ptr<FullScreenPlatform> platform)
{
    installed() = std::move(platform);
}

} // namespace zt::platform
