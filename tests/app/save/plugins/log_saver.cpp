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
// Each build of the saver may override these defaults with its own name, kind, mask, codecs and
// audio flag.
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

struct Script {
    // Every field returns to these defaults on each logsaver_script call; keys left out of the
    // script keep them.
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

Script script;
std::string logText;
std::vector<uint8_t> sound;
// Set by initEncodeFrame; encodeFrame reads its name and frameCount, and logsaver_palette reads
// its palette.
ProjectData* target = nullptr;
ModuleInfo info;
void (*encodeHook)(int32_t) = nullptr;
// Counts encodeFrame calls that had a frame, not repeats, since the last script. failLoop compares
// it with frameCount.
int framesEncoded = 0;

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // A line longer than 511 characters is truncated, not overflowed.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    logText += line;
    logText += '\n';
}

uint32_t fourcc(const std::string& v)
{
    // Exactly four characters are packed as a FourCC ("BGR3"). Anything else is parsed as a number
    // with base 0, so "0x" hex also works.
    if (v.size() == 4)
        return ZT_FOURCC(v[0], v[1], v[2], v[3]);
    return uint32_t(std::strtoul(v.c_str(), nullptr, 0));
}

const char* baseName(const char* path)
{
    // Keeps only the file name, so logged lines do not depend on the directory the project was
    // saved to.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

} // namespace

extern "C" {

ZT_PLUGIN_EXPORT void logsaver_script(const char* text)
{
    // All state is reset before parsing, so a script never inherits the previous test's answers,
    // log or sound.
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
        // Skips the newline. When the last line has no newline, pos passes size() and the loop
        // ends.
        pos = end + 1;
        const size_t eq = line.find('=');
        // Lines without '=' are skipped; unknown keys also fall through and change nothing.
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Parsed once for every key. Non-numeric text gives 0, which is why colorSpace uses the
        // text through fourcc instead.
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

ZT_PLUGIN_EXPORT const PaletteEntry* logsaver_palette(void) { return target ? target->palette : nullptr; }

// Called at the start of every encodeFrame with its frame number, so a test can act mid-run.
ZT_PLUGIN_EXPORT void logsaver_hook(void (*hook)(int32_t)) { encodeHook = hook; }

ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    // Zeroed on each call, so unused codec slots stay empty. Each strncpy copies at most size - 1
    // bytes, which keeps a terminating zero.
    std::memset(&info, 0, sizeof info);
    std::strncpy(info.name, LOGSAVER_NAME, sizeof info.name - 1);
    std::strncpy(info.fileMask, LOGSAVER_MASK, sizeof info.fileMask - 1);
    info.kind = LOGSAVER_KIND;
    info.hasAudio = LOGSAVER_AUDIO;
    const std::string codecs = LOGSAVER_CODECS;
    size_t pos = 0;
    // Splits on '|', so "First codec|Second codec" fills two slots. After the last name, pos
    // becomes size() + 1 and the loop stops, at most ZT_MODULE_CODEC_NAMES times.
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
    // Logged before the refuse check, so a test also sees checks that were refused.
    logLine("check codec=%d flags=%u", codecIndex, pd->flags);
    if (script.refuse)
        return 1;
    pd->kind = script.kind;
    pd->colorSpace = script.colorSpace;
    pd->flags = script.flags;
    pd->loopFrames = script.loopFrames;
    // LUT8 gets 8 bits per pixel; every other colour space gets 24.
    pd->bitsPerPixel = script.colorSpace == FOURCC_LUT8 ? 8 : 24;
    return 0;
}

ZT_PLUGIN_EXPORT int32_t initEncodeFrame(ProjectData* pd)
{
    target = pd;
    // Logged before failInit is tested, so a failed init still appears in the log.
    logLine("init name=%s frameCount=%u size=%ux%u repeatRatio=%u globalTimecode=%u audio=%u", baseName(pd->name),
            pd->frameCount, pd->width, pd->height, pd->repeatRatio, pd->globalTimecode, pd->hasAudio);
    if (script.failInit)
        return 1;
    // Each block is 100 bytes from the host's allocMem; allocate sets how many are taken.
    for (int i = 0; i < script.allocate; ++i)
        pd->allocMem(pd, 100);
    return 0;
}

ZT_PLUGIN_EXPORT int32_t encodeFrame(int32_t number, FrameData* frame, DisplayData* picture)
{
    // The hook runs first, for repeats as well as frames, before anything is logged.
    if (encodeHook)
        encodeHook(number);
    // The test loader fills the picture with the frame's number, so its first byte tells which
    // frame was decoded; -1 means there was no picture.
    const int pixel = picture && picture->pixels ? picture->pixels[0] : -1;
    // A null frame is a repeat. It is neither counted nor given audio, and it fails only when
    // failRepeat equals its number.
    if (!frame) {
        logLine("encode %d repeat name=%s", number, baseName(target->name));
        return script.failRepeat == number ? 1 : 0;
    }
    ++framesEncoded;
    // Appends this frame's audio to the buffer that logsaver_sound returns.
    if (frame->audioData && frame->audioSize)
        sound.insert(sound.end(), static_cast<uint8_t*>(frame->audioData),
                     static_cast<uint8_t*>(frame->audioData) + frame->audioSize);
    logLine("encode %d pixel=%d name=%s audio=%u", number, pixel, baseName(target->name), frame->audioSize);
    if (script.failFrame == number)
        return 1;
    // Fails once more frames are encoded than the project has, i.e. on loop frames. With
    // frameCount 3, the fourth encoded frame fails.
    if (script.failLoop && framesEncoded > int(target->frameCount))
        return 1;
    return 0;
}

ZT_PLUGIN_EXPORT void endEncodeFrame(void)
{
    logLine("end");
}

#ifdef LOGSAVER_GUI
// The grid description: a label, two radio buttons that exclude each other, one that stands
// alone, and a list. Built once, so an Ok stays recorded in it.
namespace {
// A zero objectCount marks the grid as unbuilt; results written by the host persist across calls.
ZTMGUI grid;
ZTMGUIObject gridObjects[5];
char gridItems[3][40] = {"Low", "High", ""};
} // namespace

ZT_PLUGIN_EXPORT ZTMGUI* moduleGUI(void)
{
    // Built only on the first call; later calls return the same objects with their recorded
    // results.
    if (grid.objectCount == 0) {
        std::strncpy(grid.caption, "Grid options", sizeof grid.caption - 1);
        const struct {
            int type, column, row, aux, initial;
            const char* text;
        } made[5] = {{OBJECT_LABEL, 1, 1, 1, 0, "Quality"}, {OBJECT_RADIOBUTTON, 1, 2, 0, 1, "Fast"},
                     {OBJECT_RADIOBUTTON, 2, 2, 0, 0, "Small"}, {OBJECT_RADIOBUTTON, 1, 3, 1, 1, "Alone"},
                     {OBJECT_COMBOBOX, 2, 3, 0, 1, ""}};
        for (int i = 0; i < 5; ++i) {
            ZTMGUIObject& o = gridObjects[i];
            o.type = made[i].type;
            o.column = uint16_t(made[i].column);
            o.row = uint16_t(made[i].row);
            o.columnSpan = o.rowSpan = 1;
            o.aux = made[i].aux;
            o.initialValue = made[i].initial;
            // -1 until the host writes a result into the object.
            o.result = -1;
            std::strncpy(o.text, made[i].text, sizeof o.text - 1);
            grid.objects[i] = &o;
        }
        // The list reads its items from gridItems, where "Low" and "High" are followed by an empty
        // row.
        gridObjects[4].auxItems = &gridItems[0][0];
        gridObjects[4].sizeLimit = 2;
        grid.objectCount = 5;
    }
    logLine("moduleGUI");
    return &grid;
}

ZT_PLUGIN_EXPORT void setModuleGUIResult(ZTMGUI* gui)
{
    // Logs the results of objects 1 to 4; the label at index 0 is skipped.
    logLine("setModuleGUIResult accepted=%d results=%d,%d,%d,%d", gui->accepted, gui->objects[1]->result,
            gui->objects[2]->result, gui->objects[3]->result, gui->objects[4]->result);
}
#endif

#ifdef LOGSAVER_GUI20
// The page description: a check box enabling a number, and a list; made afresh on each call.
namespace {
GTMGUI pages;
GTMGUIGroup pageGroup;
GTMGUIObject pageObjects[3];
char pageItems[4][40] = {"One", "Two", "Three", ""};
} // namespace

ZT_PLUGIN_EXPORT GTMGUI* moduleGUI20(int32_t, TextCallbackFn)
{
    // Unlike the grid, the pages are cleared on each call, so no earlier values survive.
    std::memset(&pages, 0, sizeof pages);
    std::memset(&pageGroup, 0, sizeof pageGroup);
    std::memset(pageObjects, 0, sizeof pageObjects);
    std::strncpy(pages.title, "Page options", sizeof pages.title - 1);
    std::strncpy(pages.configFile, "logsaver.cfg", sizeof pages.configFile - 1);
    pages.groups = &pageGroup;
    pageGroup.id = 10;
    pageGroup.objects = &pageObjects[0];
    pageObjects[0] = GTMGUIObject{};
    pageObjects[0].id = 11;
    pageObjects[0].type = GTOBJECT_TYPE_CHECKBOX;
    // The check box points at object 12 (Strength) through dependent1.
    pageObjects[0].flags = ENABLE_WHEN_ON;
    pageObjects[0].dependent1 = 12;
    std::strncpy(pageObjects[0].label, "Dither", sizeof pageObjects[0].label - 1);
    pageObjects[0].next = &pageObjects[1];
    pageObjects[1].id = 12;
    pageObjects[1].type = GTOBJECT_TYPE_NUMERIC;
    pageObjects[1].value = pageObjects[1].defaultValue = 5;
    pageObjects[1].minimum = 0;
    pageObjects[1].maximum = 9;
    std::strncpy(pageObjects[1].label, "Strength", sizeof pageObjects[1].label - 1);
    pageObjects[1].next = &pageObjects[2];
    pageObjects[2].id = 13;
    pageObjects[2].type = GTOBJECT_TYPE_LIST;
    pageObjects[2].items = &pageItems[0][0];
    // The list reads its items from pageItems: "One", "Two", "Three", then an empty row.
    pageObjects[2].maxCount = 3;
    logLine("moduleGUI20");
    return &pages;
}

ZT_PLUGIN_EXPORT void setModuleGUIResult20(void)
{
    // Reads back the values the host wrote into the three objects of the last moduleGUI20 call.
    logLine("setModuleGUIResult20 values=%d,%d,%d", pageObjects[0].value, pageObjects[1].value, pageObjects[2].value);
}
#endif

} // extern "C"
