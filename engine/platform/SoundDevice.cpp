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

SoundDevice& soundDevice()
{
    return installedOrDefault<SoundDevice>(makeSoundDeviceFromEnvironment);
}

} // namespace zt::platform
