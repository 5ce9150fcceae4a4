// A loader for the main window's tests, driven by the file it is handed: a text file starting
// "ZTWINFAKE" whose key=value lines give the project's kind, name, flags, sound and, per frame,
// duration, key flag, codec and size. Picture files give one frame each; "bad=1" makes a
// picture's frame fail. "loader=<file name>" lets only the library of that file name accept
// the file, so a test can give two picture projects two different loaders.
#include <zoetra/plugin_api.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

std::vector<uint32_t> numbers(const std::string& text)
{
    std::vector<uint32_t> values;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        values.push_back(uint32_t(std::strtoul(p, &end, 0)));
        if (end == p)
            break;
        p = *end == ',' ? end + 1 : end;
    }
    return values;
}

bool read(int fd, Script& s)
{
    std::string text;
    char chunk[4096];
    off_t at = 0;
    ssize_t got;
    while ((got = pread(fd, chunk, sizeof chunk, at)) > 0 && text.size() < (1u << 20)) {
        text.append(chunk, size_t(got));
        at += got;
    }
    if (text.compare(0, sizeof kMagic - 1, kMagic) != 0)
        return false;
    s = Script{};
    size_t pos = sizeof kMagic - 1;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        const uint32_t number = uint32_t(std::strtoul(value.c_str(), nullptr, 0));
        if (key == "kind") s.kind = int32_t(number);
        else if (key == "name") s.name = value;
        else if (key == "flags") s.flags = number;
        else if (key == "colorSpace") s.colorSpace = number;
        else if (key == "hasAudio") s.hasAudio = number;
        else if (key == "rate") s.rate = number;
        else if (key == "bits") s.bits = number;
        else if (key == "channels") s.channels = number;
        else if (key == "cached") s.cached = number;
        else if (key == "timecodes") s.timecodes = numbers(value);
        else if (key == "keys") s.keys = numbers(value);
        else if (key == "codecs") s.codecs = numbers(value);
        else if (key == "sizes") s.sizes = numbers(value);
        else if (key == "loader") s.loader = value;
        else if (key == "bad") s.bad = number != 0;
    }
    return true;
}

std::string ownFileName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownFileName), &info) || !info.dli_fname)
        return {};
    const char* slash = std::strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

uint32_t at(const std::vector<uint32_t>& list, size_t i, uint32_t otherwise)
{
    return i < list.size() ? list[i] : otherwise;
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
    if (!read(fd, s)) {
        std::snprintf(refused.message, sizeof refused.message, "not a script");
        refused.severity = ZT_SEVERITY_ERROR;
        return &refused;
    }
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
