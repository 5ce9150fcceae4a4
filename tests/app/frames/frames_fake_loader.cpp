// A loader for the frame command tests, driven by the file it is handed: "ZTFRAMESFAKE\n", then
// key=value lines up to the first NUL byte (the rest of the file is data the records point
// at). Lists are comma-separated, one value per record; records beyond `frames` are the
// animation's loop-frame records.
//
// Each record's loaderData is its 1-based position at load time. A decoded picture is filled
// with the first byte of the record's cached block when it has one, else with loaderData, so a
// test sees which record a frame number reaches and whether its data came from memory. The
// palette is a grey ramp, so the value survives a conversion to true colour.
// setTimecode calls are appended to the file named by `log`.
#include <zoetra/plugin_api.h>

#include "ScriptedLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace scripted = zt::test::scripted;
using scripted::at;

constexpr char kMagic[] = "ZTFRAMESFAKE\n";
constexpr size_t kMaxScript = 1 << 20;

struct Script {
    int32_t kind = KIND_ANIMATION;
    uint32_t flags = 0;
    uint32_t frames = 1;
    int32_t loopFrames = 0;
    uint32_t readBufferSize = 64;
    uint32_t globalTimecode = 40;
    std::vector<uint32_t> sizes, offsets, extraSizes, extraOffsets, codecs, timecodes, keys;
    std::string codecTable; // name:id,name:id
    std::string log;
};

Script script;
uint32_t calls = 0;
DisplayData* target = nullptr;

bool readScript(int fd)
{
    // The settings end at the first NUL byte; the data the records point at follows it.
    std::string text = scripted::readHead(fd, kMaxScript);
    text.resize(std::strlen(text.c_str()));
    Script parsed;
    const bool ok = scripted::forEachSetting(text, kMagic, [&parsed](const std::string& key, const std::string& value) {
        const unsigned long number = std::strtoul(value.c_str(), nullptr, 0);
        if (key == "kind") parsed.kind = int32_t(number);
        else if (key == "flags") parsed.flags = uint32_t(number);
        else if (key == "frames") parsed.frames = uint32_t(number);
        else if (key == "loopFrames") parsed.loopFrames = int32_t(number);
        else if (key == "readBufferSize") parsed.readBufferSize = uint32_t(number);
        else if (key == "globalTimecode") parsed.globalTimecode = uint32_t(number);
        else if (key == "sizes") parsed.sizes = scripted::numberList(value);
        else if (key == "offsets") parsed.offsets = scripted::numberList(value);
        else if (key == "extraSizes") parsed.extraSizes = scripted::numberList(value);
        else if (key == "extraOffsets") parsed.extraOffsets = scripted::numberList(value);
        else if (key == "codecs") parsed.codecs = scripted::numberList(value);
        else if (key == "timecodes") parsed.timecodes = scripted::numberList(value);
        else if (key == "keys") parsed.keys = scripted::numberList(value);
        else if (key == "codecTable") parsed.codecTable = value;
        else if (key == "log") parsed.log = value;
    });
    if (ok)
        script = parsed;
    return ok;
}

// The codec table in one block the host frees with the project: entries, then the names.
CodecEntry* makeCodecTable(ProjectData* pd)
{
    struct Entry {
        std::string name;
        int32_t id;
    };
    std::vector<Entry> entries;
    size_t pos = 0;
    const std::string& text = script.codecTable;
    while (pos < text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(pos, end - pos);
        const size_t colon = item.find(':');
        if (colon != std::string::npos)
            entries.push_back({item.substr(0, colon), int32_t(std::strtol(item.c_str() + colon + 1, nullptr, 0))});
        pos = end + 1;
    }
    size_t bytes = (entries.size() + 1) * sizeof(CodecEntry);
    for (const Entry& e : entries)
        bytes += e.name.size() + 1;
    auto* table = static_cast<CodecEntry*>(pd->allocMem(pd, uint32_t(bytes)));
    if (!table)
        return nullptr;
    char* names = reinterpret_cast<char*>(table + entries.size() + 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(names, entries[i].name.c_str(), entries[i].name.size() + 1);
        table[i].name = names;
        table[i].id = entries[i].id;
        names += entries[i].name.size() + 1;
    }
    table[entries.size()].name = nullptr;
    table[entries.size()].id = 0;
    return table;
}

void logLine(const std::string& line)
{
    if (script.log.empty())
        return;
    if (FILE* f = std::fopen(script.log.c_str(), "a")) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

} // namespace

extern "C" {

int32_t isProject(int32_t fd)
{
    return scripted::startsWith(fd, kMagic);
}

ErrorInfo* initProject(int32_t fd, ProjectData* pd)
{
    static ErrorInfo error;
    calls = 0;
    if (!readScript(fd))
        return scripted::refuse(error, "unreadable script");
    pd->kind = script.kind;
    pd->flags = script.flags;
    std::snprintf(pd->name, sizeof pd->name, "Frames");
    pd->frameCount = script.frames;
    pd->loopFrames = script.loopFrames;
    pd->fileSize = 1000;
    pd->readBufferSize = script.readBufferSize;
    pd->globalTimecode = script.globalTimecode;
    pd->width = 8;
    pd->height = 4;
    pd->colorSpace = FOURCC_LUT8;
    pd->bitsPerPixel = 8;
    // Grey steps: a picture converted to true colour still tells its record by its value.
    for (int i = 0; i < 256; ++i)
        pd->palette[i] = PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    if (!script.codecTable.empty())
        pd->codecs = makeCodecTable(pd);
    return nullptr;
}

int32_t exNextFrame(int32_t, ProjectData*, FrameData* frame)
{
    const uint32_t i = calls++;
    frame->dataSize = at(script.sizes, i, 100);
    frame->fileOffset = at(script.offsets, i, 10 * (i + 1));
    frame->extraSize = at(script.extraSizes, i, 0);
    frame->extraFileOffset = at(script.extraOffsets, i, 0);
    frame->codec = int32_t(at(script.codecs, i, 0));
    frame->timecode = at(script.timecodes, i, 40);
    frame->flags = at(script.keys, i, i == 0 ? 1 : 0) ? KEY_FRAME : 0;
    frame->width = 8;
    frame->height = 4;
    frame->loaderData = i + 1;
    const uint32_t records = script.frames + uint32_t(script.loopFrames > 0 ? script.loopFrames : 0);
    return calls < records ? 0 : 1;
}

void initDecodeFrame(int32_t, ProjectData*, DisplayData* picture)
{
    target = picture;
}

void decodeFrame(FrameData* frame)
{
    if (!target || !target->pixels)
        return;
    scripted::fillPicture(target, frame->data ? *static_cast<const uint8_t*>(frame->data) : int(frame->loaderData & 0xFF));
}

int32_t decodeAudio(int32_t, FrameData*, uint8_t*)
{
    return 0;
}

void setTimecode(const char* path, ProjectData*, FrameData* frame, uint32_t value)
{
    std::string line = "setTimecode path=";
    line += path ? path : "(null)";
    line += " frame=" + (frame ? std::to_string(frame->loaderData) : std::string("none"));
    line += " value=" + std::to_string(value);
    logLine(line);
}

} // extern "C"
