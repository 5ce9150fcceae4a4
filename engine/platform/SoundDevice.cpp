#include "platform/SoundDevice.h"

#include "InstallPaths.h"
#include "platform/CaptureSoundDevice.h"
#include "platform/OssSoundDevice.h"

namespace zt::platform {

std::unique_ptr<SoundDevice> makeSoundDeviceFromEnvironment()
{
    const char* setting = zt::trustedEnv("ZOETRA_FAKE_DSP");
    if (setting && *setting) {
        if (auto capture = CaptureSoundDevice::fromSetting(setting))
            return capture;
    }
    return std::make_unique<OssSoundDevice>();
}

namespace {
SoundDevice* g_device = nullptr;
}

SoundDevice& soundDevice()
{
    if (g_device)
        return *g_device;
    static const std::unique_ptr<SoundDevice> fallback = makeSoundDeviceFromEnvironment();
    return *fallback;
}

void setSoundDevice(SoundDevice* replacement)
{
    g_device = replacement;
}

} // namespace zt::platform
