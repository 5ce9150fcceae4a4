// A saver that writes nothing and logs every call, built several times with different names,
// kinds, masks and codec lists. What it answers comes from a script the test sets:
// key=value lines, e.g. "kind=2\ncolorSpace=BGR3\nflags=16\nloopFrames=2\nfailFrame=3".
#include <zoetra/plugin_api.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef LOGSAVER_NAME
#define LOGSAVER_NAME "Log"
#endif
#ifndef LOGSAVER_KIND
#define LOGSAVER_KIND KIND_PICTURE
#endif
#ifndef LOGSAVER_MASK
#define LOGSAVER_MASK "*.LOG"
#endif
#ifndef LOGSAVER_CODECS
#define LOGSAVER_CODECS "First codec|Second codec"
#endif
#ifndef LOGSAVER_AUDIO
#define LOGSAVER_AUDIO 0
#endif

namespace {

// The answers the saver gives, reset to these defaults by each `logsaver_script` call. A failure
// field of 0 leaves that failure off wherever the check tests for non-zero.
struct Script {
    int32_t kind = LOGSAVER_KIND;
    uint32_t colorSpace = FOURCC_BGR3;
    uint32_t flags = 0;
    int32_t loopFrames = 0;
    int refuse = 0;
    int failInit = 0;
    int failFrame = 0;  // encodeFrame with this frame number and a frame fails
    int failRepeat = 0; // a repeat (no frame) of this frame number fails
    int failLoop = 0;   // a loop frame fails
    int allocate = 0;   // blocks taken through AllocMem at init and never given back
};

// State shared by every entry point, kept until the next script call resets it. `target` is set
// only by `initEncodeFrame`, and `encodeFrame` reads it.
Script script;
std::string logText;
std::vector<uint8_t> sound;
ProjectData* target = nullptr;
ModuleInfo info;
void (*encodeHook)(int32_t) = nullptr;
int framesEncoded = 0;

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends one formatted line to the log. `vsnprintf` cuts anything longer than 511 characters, and
// a newline is added after each line.
void logLine(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    logText += line;
    logText += '\n';
}

// A four-character value is packed as a FOURCC. Anything else is read as a number, with a 0x
// prefix taken as hex.
uint32_t fourcc(const std::string& v)
{
    if (v.size() == 4)
        return ZT_FOURCC(v[0], v[1], v[2], v[3]);
    return uint32_t(std::strtoul(v.c_str(), nullptr, 0));
}

const char* baseName(const char* path)
{
    // Only the part after the last '/' is logged, so the log does not depend on the test's
    // temporary directory.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

extern "C" {

ZT_PLUGIN_EXPORT void logsaver_script(const char* text)
{
    // Each call starts from the defaults and clears the log, the sound bytes, the hook and the
    // frame count, so one test's run cannot leak into the next.
    script = Script{};
    logText.clear();
    sound.clear();
    encodeHook = nullptr;
    framesEncoded = 0;
    std::string s = text ? text : "";
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find('\n', pos);
        if (end == std::string::npos)
            end = s.size();
        const std::string line = s.substr(pos, end - pos);
        // A final line without '\n' is still read, because `end` falls back to the string's
        // length.
        pos = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Values go through `strtol` with base 0, so "16" and "0x10" are equal. Unknown keys and
        // lines without '=' are ignored.
        const long n = std::strtol(value.c_str(), nullptr, 0);
        if (key == "kind") script.kind = int32_t(n);
        else if (key == "colorSpace") script.colorSpace = fourcc(value);
        else if (key == "flags") script.flags = uint32_t(n);
        else if (key == "loopFrames") script.loopFrames = int32_t(n);
        else if (key == "refuse") script.refuse = int(n);
        else if (key == "failInit") script.failInit = int(n);
        else if (key == "failFrame") script.failFrame = int(n);
        else if (key == "failRepeat") script.failRepeat = int(n);
        else if (key == "failLoop") script.failLoop = int(n);
        else if (key == "allocate") script.allocate = int(n);
    }
}

ZT_PLUGIN_EXPORT const char* logsaver_log(void) { return logText.c_str(); }

ZT_PLUGIN_EXPORT const uint8_t* logsaver_sound(size_t* size)
{
    *size = sound.size();
    return sound.data();
}

// Null until `initEncodeFrame` has recorded a project.
ZT_PLUGIN_EXPORT const PaletteEntry* logsaver_palette(void) { return target ? target->palette : nullptr; }

// Called at the start of every encodeFrame with its frame number, so a test can act mid-run.
ZT_PLUGIN_EXPORT void logsaver_hook(void (*hook)(int32_t)) { encodeHook = hook; }

ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    // Zeroing first and copying at most size−1 characters keeps every name terminated.
    std::memset(&info, 0, sizeof info);
    std::strncpy(info.name, LOGSAVER_NAME, sizeof info.name - 1);
    std::strncpy(info.fileMask, LOGSAVER_MASK, sizeof info.fileMask - 1);
    info.kind = LOGSAVER_KIND;
    info.hasAudio = LOGSAVER_AUDIO;
    const std::string codecs = LOGSAVER_CODECS;
    size_t pos = 0;
    // The codec names are split on '|', filling at most `ZT_MODULE_CODEC_NAMES` slots. "First
    // codec|Second codec" fills two; after the last piece `pos` passes the end and the loop stops.
    for (int i = 0; i < ZT_MODULE_CODEC_NAMES && pos <= codecs.size(); ++i) {
        size_t end = codecs.find('|', pos);
        if (end == std::string::npos)
            end = codecs.size();
        std::strncpy(info.codecNames[i], codecs.substr(pos, end - pos).c_str(), ZT_MODULE_CODEC_NAME_SIZE - 1);
        pos = end + 1;
    }
    return &info;
}

ZT_PLUGIN_EXPORT int32_t checkProjectData(ProjectData* pd, int32_t codecIndex)
{
    logLine("check codec=%d flags=%u", codecIndex, pd->flags);
    // A refusal returns before any field is written, so the host's data stays as it was.
    if (script.refuse)
        return 1;
    pd->kind = script.kind;
    pd->colorSpace = script.colorSpace;
    pd->flags = script.flags;
    pd->loopFrames = script.loopFrames;
    // 8 bits per pixel for an 8-bit palette colour space, 24 for every other.
    pd->bitsPerPixel = script.colorSpace == FOURCC_LUT8 ? 8 : 24;
    return 0;
}

ZT_PLUGIN_EXPORT int32_t initEncodeFrame(ProjectData* pd)
{
    target = pd;
    // The line is logged before the failure check, so a failed init still shows in the log.
    logLine("init name=%s frameCount=%u size=%ux%u repeatRatio=%u globalTimecode=%u audio=%u", baseName(pd->name),
            pd->frameCount, pd->width, pd->height, pd->repeatRatio, pd->globalTimecode, pd->hasAudio);
    if (script.failInit)
        return 1;
    // Each block is 100 bytes, taken through the host's allocator.
    for (int i = 0; i < script.allocate; ++i)
        pd->allocMem(pd, 100);
    return 0;
}

ZT_PLUGIN_EXPORT int32_t encodeFrame(int32_t number, FrameData* frame, DisplayData* picture)
{
    if (encodeHook)
        encodeHook(number);
    // -1 is logged when no picture or no pixels came with the call.
    const int pixel = picture && picture->pixels ? picture->pixels[0] : -1;
    // A null frame is a repeat of the previous picture. It is logged but does not count as an
    // encoded frame.
    if (!frame) {
        logLine("encode %d repeat name=%s", number, baseName(target->name));
        return script.failRepeat == number ? 1 : 0;
    }
    ++framesEncoded;
    if (frame->audioData && frame->audioSize)
        sound.insert(sound.end(), static_cast<uint8_t*>(frame->audioData),
                     static_cast<uint8_t*>(frame->audioData) + frame->audioSize);
    logLine("encode %d pixel=%d name=%s audio=%u", number, pixel, baseName(target->name), frame->audioSize);
    if (script.failFrame == number)
        return 1;
    // Only real frames are counted. With `frameCount` 3, the fourth real frame is the first loop
    // frame and fails when `failLoop` is set.
    if (script.failLoop && framesEncoded > int(target->frameCount))
        return 1;
    return 0;
}

ZT_PLUGIN_EXPORT void endEncodeFrame(void)
{
    logLine("end");
}

} // extern "C"
