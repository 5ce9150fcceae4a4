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

template <>
SoundDevice*& installedService<SoundDevice>()
{
    static SoundDevice* installed = nullptr;
    return installed;
}

SoundDevice& soundDevice()
{
    if (SoundDevice* installed = installedService<SoundDevice>())
        return *installed;
    static const std::unique_ptr<SoundDevice> fallback = makeSoundDeviceFromEnvironment();
    return *fallback;
}

} // namespace zt::platform
