// The raw frame-data saver: writes each frame's stored data, still in the source format's own
// coding, into a file of its own.
#include <zoetra/plugin_api.h>

#include "plugin_text.h"
#include "saver_target.h"

namespace {

ProjectData* target = nullptr;
int codecNumber = 0;

} // namespace

extern "C" ZT_PLUGIN_EXPORT int32_t checkProjectData(ProjectData* pd, int32_t codecIndex)
{
    if (!pd)
        return 1;
    codecNumber = codecIndex;
    pd->kind = KIND_PICTURE;
    pd->loopFrames = 0;
    pd->bitsPerPixel = 24;
    pd->colorSpace = FOURCC_BGR3;
    return 0;
}

extern "C" ZT_PLUGIN_EXPORT int32_t initEncodeFrame(ProjectData* pd)
{
    target = pd;
    return 0;
}

extern "C" ZT_PLUGIN_EXPORT int32_t encodeFrame(int32_t /*frameNumber*/, FrameData* frame, DisplayData* /*picture*/)
{
    if (!target)
        return 1;
    // A frame replaces an older file whole, also with no data (its file is then empty). A
    // repeat (no frame) reuses the name of the frame just written and must leave it alone.
    WholeFile file;
    if (!beginTargetFile(file, *target, frame ? WholeFile::Existing::Replace : WholeFile::Existing::Keep))
        return 1;
    if (frame && frame->data && frame->dataSize != 0)
        file.write(frame->data, frame->dataSize);
    return file.commit() ? 0 : 1;
}

extern "C" ZT_PLUGIN_EXPORT void endEncodeFrame(void) {}

extern "C" ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    static ModuleInfo info;
    describeModule(info, "Video Data", "1.0", "Splits Video from Anims", "*.DAT", KIND_PICTURE,
                   {"Binary: Video Frame Data"});
    return &info;
}
