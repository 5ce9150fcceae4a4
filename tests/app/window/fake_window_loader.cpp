// A loader for the main window's tests, driven by the file it is handed: a text file starting
// "ZTWINFAKE" whose key=value lines give the project's kind, name, flags, sound and, per frame,
// duration, key flag, codec and size. Picture files give one frame each; "bad=1" makes a
// picture's frame fail. "loader=<file name>" lets only the library of that file name accept
// the file, so a test can give two picture projects two different loaders.
#include <zoetra/plugin_api.h>

#include "ScriptedLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace scripted = zt::test::scripted;
using scripted::at;

constexpr char kMagic[] = "ZTWINFAKE\n";

struct Script {
    int32_t kind = KIND_ANIMATION;
    std::string name = "Fake";
    uint32_t flags = 0;
    uint32_t colorSpace = FOURCC_LUT8;
    uint32_t hasAudio = 0;
    uint32_t rate = 0, bits = 0, channels = 0;
    uint32_t cached = 0;
    std::vector<uint32_t> timecodes{40};
    std::vector<uint32_t> keys;
    std::vector<uint32_t> codecs;
    std::vector<uint32_t> sizes;
    std::string loader;
    bool bad = false;
};

// Codec 2 is listed twice: the later name counts.
CodecEntry codecTable[] = {{"RLE", 1}, {"Raw", 2}, {"Delta", 3}, {"Raw (again)", 2}, {"Unknown", 0}};

bool read(int fd, Script& s)
{
    Script parsed;
    const bool ok = scripted::forEachSetting(scripted::readHead(fd, 1u << 20), kMagic,
                                             [&parsed](const std::string& key, const std::string& value) {
        const uint32_t number = uint32_t(std::strtoul(value.c_str(), nullptr, 0));
        if (key == "kind") parsed.kind = int32_t(number);
        else if (key == "name") parsed.name = value;
        else if (key == "flags") parsed.flags = number;
        else if (key == "colorSpace") parsed.colorSpace = number;
        else if (key == "hasAudio") parsed.hasAudio = number;
        else if (key == "rate") parsed.rate = number;
        else if (key == "bits") parsed.bits = number;
        else if (key == "channels") parsed.channels = number;
        else if (key == "cached") parsed.cached = number;
        else if (key == "timecodes") parsed.timecodes = scripted::numberList(value);
        else if (key == "keys") parsed.keys = scripted::numberList(value);
        else if (key == "codecs") parsed.codecs = scripted::numberList(value);
        else if (key == "sizes") parsed.sizes = scripted::numberList(value);
        else if (key == "loader") parsed.loader = value;
        else if (key == "bad") parsed.bad = number != 0;
    });
    if (ok)
        s = parsed;
    return ok;
}

std::string ownFileName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownFileName), &info) || !info.dli_fname)
        return {};
    const char* slash = std::strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

ErrorInfo refused{};

} // namespace

extern "C" {

int32_t isProject(int32_t fd)
{
    Script s;
    if (!read(fd, s))
        return 0;
    return s.loader.empty() || s.loader == ownFileName();
}

ErrorInfo* initProject(int32_t fd, ProjectData* pd)
{
    Script s;
    if (!read(fd, s))
        return scripted::refuse(refused, "not a script");
    pd->kind = s.kind;
    std::snprintf(pd->name, sizeof pd->name, "%s", s.name.c_str());
    pd->flags = s.flags;
    pd->colorSpace = s.colorSpace;
    pd->width = 8;
    pd->height = 4;
    pd->bitsPerPixel = 8;
    pd->frameCount = s.kind == KIND_PICTURE ? 1 : uint32_t(s.timecodes.size());
    pd->hasAudio = s.hasAudio;
    pd->samplesPerSecond = s.rate;
    pd->bitsPerSample = s.bits;
    pd->channels = s.channels;
    pd->cached = s.cached;
    pd->codecs = codecTable;
    pd->readBufferSize = 16;
    pd->fileSize = 1000;
    pd->filePos = 0;
    return nullptr;
}

// The frame index is kept in filePos: the loader holds no state of its own, so several
// projects and appended pictures never share a count.
int32_t exNextFrame(int32_t fd, ProjectData* pd, FrameData* frame)
{
    Script s;
    if (!read(fd, s))
        return -1;
    const size_t i = s.kind == KIND_PICTURE ? 0 : pd->filePos;
    frame->timecode = at(s.timecodes, i, 40);
    frame->flags = at(s.keys, i, i == 0 ? KEY_FRAME : 0);
    frame->codec = int32_t(at(s.codecs, i, 1));
    frame->dataSize = at(s.sizes, i, 100);
    frame->width = 8;
    frame->height = 4;
    if (s.kind == KIND_PICTURE)
        return s.bad ? 0 : 1;
    pd->filePos = uint32_t(i + 1);
    return i + 1 < s.timecodes.size() ? 0 : 1;
}

void initDecodeFrame(int32_t, ProjectData*, DisplayData*) {}
void decodeFrame(FrameData*) {}
int32_t decodeAudio(int32_t, FrameData*, uint8_t*)
{
    return 0;
}

} // extern "C"
