// Test loaders. One source, several builds chosen by definitions:
//   FAKE_SCRIPTED      isProject accepts when the file names this library's file
//   FAKE_ACCEPT_ALL    isProject accepts every file
//   FAKE_NO_IS_PROJECT no isProject entry
//   FAKE_NO_DECODE     no decodeFrame entry
//   FAKE_UNRESOLVED    needs a symbol nothing defines, so immediate binding fails
// Every isProject call appends "<library file name> <file position>" to the file named by
// ZT_TEST_LOADER_LOG, when set.
#include <zoetra/plugin_api.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

ErrorInfo errorInfo;
ModuleInfo info;
CodecEntry codecs[] = {{"Fake", 1}, {"", 0}};

const char* ownFileName()
{
    Dl_info where {};
    if (!dladdr(reinterpret_cast<void*>(&ownFileName), &where) || !where.dli_fname)
        return "?";
    const char* slash = std::strrchr(where.dli_fname, '/');
    return slash ? slash + 1 : where.dli_fname;
}

[[maybe_unused]] void logCall(int fd)
{
    const char* path = std::getenv("ZT_TEST_LOADER_LOG");
    if (!path)
        return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %ld\n", ownFileName(), long(lseek(fd, 0, SEEK_CUR)));
        std::fclose(f);
    }
}

} // namespace

#ifdef FAKE_UNRESOLVED
extern "C" int zoetraTestSymbolNobodyDefines(int);
#endif

extern "C" {

#ifndef FAKE_NO_IS_PROJECT
ZT_PLUGIN_EXPORT int32_t isProject(int32_t fd)
{
    logCall(fd);
#if defined(FAKE_UNRESOLVED)
    return zoetraTestSymbolNobodyDefines(fd);
#elif defined(FAKE_SCRIPTED)
    // Positions the file itself, as every loader must, and leaves it behind what it read.
    char text[256] = {};
    if (lseek(fd, 0, SEEK_SET) != 0)
        return 0;
    const ssize_t n = read(fd, text, sizeof text - 1);
    if (n <= 0)
        return 0;
    return std::strstr(text, ownFileName()) ? 1 : 0;
#else
    return 1;
#endif
}
#endif

ZT_PLUGIN_EXPORT ErrorInfo* initProject(int32_t, ProjectData* pd)
{
    std::memset(&errorInfo, 0, sizeof errorInfo);
    pd->kind = KIND_ANIMATION;
    pd->frameCount = 1;
    pd->width = 4;
    pd->height = 4;
    pd->colorSpace = FOURCC_LUT8;
    pd->codecs = codecs;
    return &errorInfo;
}

ZT_PLUGIN_EXPORT int32_t exNextFrame(int32_t, ProjectData*, FrameData* frame)
{
    frame->codec = 1;
    frame->flags = KEY_FRAME;
    return 1;
}

ZT_PLUGIN_EXPORT void initDecodeFrame(int32_t, ProjectData*, DisplayData*) {}

#ifndef FAKE_NO_DECODE
ZT_PLUGIN_EXPORT void decodeFrame(FrameData*) {}
#endif

ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    std::memset(&info, 0, sizeof info);
    std::strncpy(info.name, "Fake loader", sizeof info.name - 1);
    info.kind = KIND_ANIMATION;
    return &info;
}

} // extern "C"
