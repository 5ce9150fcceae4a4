// A loader that accepts every file but lacks decodeFrame: the host must never pick it.
#include <zoetra/plugin_api.h>

extern "C" {

int32_t isProject(int32_t)
{
    return 1;
}

ErrorInfo* initProject(int32_t, ProjectData* pd)
{
    pd->kind = KIND_ANIMATION;
    pd->frameCount = 1;
    return nullptr;
}

int32_t exNextFrame(int32_t, ProjectData*, FrameData*)
{
    return 1;
}

void initDecodeFrame(int32_t, ProjectData*, DisplayData*) {}

} // extern "C"
