// A loader driven by the file it is handed: a text file starting "ZTPROJFAKE" whose key=value
// lines choose the kind, the counts and what each exNextFrame call answers. It lets the tests
// produce every case the host must survive, including the ones no honest file would give.
#include <zoetra/plugin_api.h>

#include "ScriptedLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace scripted = zt::test::scripted;

// The magic ends in a newline, so the file's first line must be exactly ZTPROJFAKE. At most
// kMaxScript bytes (1 MiB) of the file are read as script.
constexpr char kMagic[] = "ZTPROJFAKE\n";
constexpr size_t kMaxScript = 1 << 20;

// The defaults describe a small 16x8 animation of one frame at 40 ms. Any key the script leaves
// out keeps its default here.
struct Script {
    int32_t kind = KIND_ANIMATION;
    std::string name = "Fake";
    uint32_t frameCount = 1;
    int32_t loopFrames = 0;
    uint32_t records = 1; // exNextFrame calls; every one but the last answers 0
    int32_t last = 1;     // the answer of the last call
    uint32_t fileSize = 1000;
    std::vector<uint32_t> positions;
    uint32_t readBufferSize = 64;
    uint32_t globalTimecode = 0;
    int32_t severity = 0;
    int32_t data = 0;
    std::string message;
    size_t messageFill = 0;
    size_t nameFill = 0;
    int allocations = 0;
    uint16_t width = 16;
    uint16_t height = 8;
    uint32_t timecode = 40;
};

// State shared across the C entry points. initProject sets script and resets calls, exNextFrame
// counts calls, and initDecodeFrame stores the target that decodeFrame fills. error is the static
// block whose address is handed back to the host.
Script script;
ErrorInfo error;
uint32_t calls = 0;
DisplayData* target = nullptr;

// Parses into a fresh Script and commits it only when the whole script reads, so a failed read
// keeps the previous script.
bool readScript(int fd)
{
    Script parsed;
    const bool ok = scripted::forEachSetting(scripted::readHead(fd, kMaxScript), kMagic,
                                             [&parsed](const std::string& key, const std::string& value) {
        // Base 0 takes "0x40" as 64 and "010" as 8. A value that is not a number gives 0, and
        // unknown keys are ignored.
        const long number = std::strtol(value.c_str(), nullptr, 0);
        if (key == "kind") parsed.kind = int32_t(number);
        else if (key == "name") parsed.name = value;
        else if (key == "frameCount") parsed.frameCount = uint32_t(number);
        else if (key == "loopFrames") parsed.loopFrames = int32_t(number);
        else if (key == "records") parsed.records = uint32_t(number);
        else if (key == "last") parsed.last = int32_t(number);
        else if (key == "fileSize") parsed.fileSize = uint32_t(number);
        else if (key == "positions") parsed.positions = scripted::numberList(value, 10);
        else if (key == "readBufferSize") parsed.readBufferSize = uint32_t(number);
        else if (key == "globalTimecode") parsed.globalTimecode = uint32_t(number);
        else if (key == "severity") parsed.severity = int32_t(number);
        else if (key == "data") parsed.data = int32_t(number);
        else if (key == "message") parsed.message = value;
        else if (key == "messageFill") parsed.messageFill = size_t(number);
        else if (key == "nameFill") parsed.nameFill = size_t(number);
        else if (key == "alloc") parsed.allocations = int(number);
        else if (key == "width") parsed.width = uint16_t(number);
        else if (key == "height") parsed.height = uint16_t(number);
        else if (key == "timecode") parsed.timecode = uint32_t(number);
    });
    if (ok)
        script = parsed;
    return ok;
}

} // namespace

extern "C" {

int32_t isProject(int32_t fd)
{
    return scripted::startsWith(fd, kMagic);
}

ErrorInfo* initProject(int32_t fd, ProjectData* pd)
{
    // Reset first, so each opened file numbers its records from 1 again, even if the script then
    // fails to read.
    calls = 0;
    if (!readScript(fd))
        return scripted::refuse(error, "unreadable script");
    pd->kind = script.kind;
    // With nameFill set, that many bytes become 'N' up to the field's size, and no terminating
    // zero is written.
    if (script.nameFill)
        std::memset(pd->name, 'N', std::min(script.nameFill, sizeof pd->name));
    else
        std::snprintf(pd->name, sizeof pd->name, "%s", script.name.c_str());
    pd->frameCount = script.frameCount;
    pd->loopFrames = script.loopFrames;
    pd->fileSize = script.fileSize;
    pd->readBufferSize = script.readBufferSize;
    pd->globalTimecode = script.globalTimecode;
    pd->width = script.width;
    pd->height = script.height;
    pd->colorSpace = FOURCC_LUT8;
    pd->bitsPerPixel = 8;
    // Each allocation asks the host for 100 bytes through the project's allocMem.
    for (int i = 0; i < script.allocations; ++i)
        pd->allocMem(pd, 100);

    // Severity 0 means success, and no error block is returned.
    if (script.severity == 0)
        return nullptr;
    // The block is zeroed first, so a message shorter than the field ends in zeros. With
    // messageFill set, the whole fill is 'M' with no terminator added.
    std::memset(&error, 0, sizeof error);
    if (script.messageFill)
        std::memset(error.message, 'M', std::min(script.messageFill, sizeof error.message));
    else
        std::snprintf(error.message, sizeof error.message, "%s", script.message.c_str());
    error.data = script.data;
    error.severity = script.severity;
    return &error;
}

int32_t exNextFrame(int32_t, ProjectData* pd, FrameData* frame)
{
    // Calls count from 1, so the first record is the key frame, with dataSize 101 and fileOffset
    // 10.
    ++calls;
    frame->timecode = script.timecode;
    frame->dataSize = 100 + calls;
    frame->fileOffset = calls * 10;
    frame->width = script.width;
    frame->height = script.height;
    frame->flags = calls == 1 ? KEY_FRAME : 0;
    // Which call made the record; a picture record tells the length of the path it was given.
    frame->loaderData = calls;
    if (script.kind == KIND_PICTURE)
        frame->extraSize = frame->sourcePath ? uint32_t(std::strlen(frame->sourcePath)) : 0;
    // A listed position wins for its call. Past the list, filePos is fileSize * calls / records in
    // 64 bits: fileSize 1000 and 4 records give 500 on call 2. Zero records are taken as 1.
    if (calls <= script.positions.size())
        pd->filePos = script.positions[calls - 1];
    else
        pd->filePos = uint32_t(uint64_t(script.fileSize) * calls / (script.records ? script.records : 1));
    // With 3 records the answers are 0, 0, then last. With 0 records the first call already
    // answers last.
    return calls < script.records ? 0 : script.last;
}

void initDecodeFrame(int32_t, ProjectData*, DisplayData* picture)
{
    // decodeFrame fills this picture, so initDecodeFrame must run before it.
    target = picture;
}

// Every pixel of the picture holds the low byte of the record's call number.
void decodeFrame(FrameData* frame)
{
    // Call 300 gives 300 & 0xFF = 44, so records more than 256 calls apart show the same picture.
    scripted::fillPicture(target, int(frame->loaderData & 0xFF));
}

int32_t decodeAudio(int32_t, FrameData*, uint8_t*)
{
    // No sound: every call answers 0.
    return 0;
}

} // extern "C"
