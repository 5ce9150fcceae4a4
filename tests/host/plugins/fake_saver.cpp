// Test savers describing FAKE_SAVER_RECORDS modules (1 or 2) in one ModuleInfo chain.
#include <zoetra/plugin_api.h>

#include <cstdio>
#include <cstring>

namespace {

// One record per module this build describes; the array is static, so the pointer moduleInfo
// returns stays valid after the call returns.
ModuleInfo records[FAKE_SAVER_RECORDS];

} // namespace

extern "C" {

ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    // Clearing every record first leaves the last record's next null, which ends the chain. Each
    // call rebuilds the same chain.
    std::memset(records, 0, sizeof records);
    for (int i = 0; i < FAKE_SAVER_RECORDS; ++i) {
        // The digit is '1' + i, so the names run "Fake saver 1" and, with two records, "Fake saver
        // 2".
        std::snprintf(records[i].name, sizeof records[i].name, "Fake saver %c", char('1' + i));
        std::strncpy(records[i].fileMask, "*.FAK", sizeof records[i].fileMask - 1);
        records[i].kind = KIND_PICTURE;
        // Only a record that has a successor gets a next link.
        if (i + 1 < FAKE_SAVER_RECORDS)
            records[i].next = &records[i + 1];
    }
    return records;
}

ZT_PLUGIN_EXPORT int32_t checkProjectData(ProjectData* target, int32_t)
{
    target->kind = KIND_PICTURE;
    target->colorSpace = FOURCC_LUT8;
    target->bitsPerPixel = 8;
    return 0;
}

ZT_PLUGIN_EXPORT int32_t initEncodeFrame(ProjectData*) { return 0; }
ZT_PLUGIN_EXPORT int32_t encodeFrame(int32_t, FrameData*, DisplayData*) { return 0; }
ZT_PLUGIN_EXPORT void endEncodeFrame(void) {}

} // extern "C"
