// The GIF saver: one GIF file per saved frame, 256 colours, optionally interlaced and with a
// transparent colour. Options come from the host's option page (moduleGUI20).
#include <zoetra/plugin_api.h>

#include <cstring>

#include "GifBlocks.h"
#include "GifSink.h"
#include "InterlaceOrder.h"
#include "LzwEncoder.h"
#include "plugin_text.h"
#include "saver_target.h"

using namespace svrlzw;

namespace {

// Settings; they start like this when the library is loaded and change only when the user
// accepts the option page.
int Interlace = 0;
int Background = 0;
int Transparent = -1;
const int BitsPerPixel = 8; // the host converts every frame to 8-bit palette pictures

ProjectData* target = nullptr;

// Large, so kept out of the stack: one save at a time.
GifSink sink;
LzwEncoder encoder;

// Writes the whole file; false on any failed write.
bool writeGif(int fd, const DisplayData& picture, uint16_t width, uint16_t height)
{
    sink.open(writeToDescriptor, &fd);

    GifRgb palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {target->palette[i].red, target->palette[i].green, target->palette[i].blue};

    const bool transparent = Transparent >= 0;
    writeScreen(sink, transparent, width, height, static_cast<uint8_t>(Background), palette);
    if (transparent)
        writeTransparency(sink, static_cast<uint8_t>(Transparent));
    writeImageStart(sink, width, height, Interlace != 0);

    encoder.begin(&sink);
    for (RowOrder rows(height, Interlace != 0); !rows.done(); rows.advance())
        encoder.addPixels(picture.pixels + size_t(rows.current()) * picture.bytesPerLine, width);
    encoder.finish();

    writeImageEnd(sink);
    return sink.flush();
}

} // namespace

extern "C" ZT_PLUGIN_EXPORT int32_t checkProjectData(ProjectData* pd, int32_t /*codecIndex*/)
{
    if (!pd)
        return 1;
    pd->kind = KIND_PICTURE;
    pd->loopFrames = 0;
    pd->bitsPerPixel = BitsPerPixel;
    pd->colorSpace = FOURCC_LUT8;
    return 0;
}

extern "C" ZT_PLUGIN_EXPORT int32_t initEncodeFrame(ProjectData* pd)
{
    target = pd;
    return 0;
}

extern "C" ZT_PLUGIN_EXPORT int32_t encodeFrame(int32_t /*frameNumber*/, FrameData* /*frame*/, DisplayData* picture)
{
    if (!target || !picture || !picture->pixels)
        return 1;
    const uint16_t width = target->width;
    const uint16_t height = target->height;
    // A picture of no pixels has nothing to code, and a target larger than the converted
    // picture would read beyond its rows.
    if (width == 0 || height == 0 || width > picture->width || width > picture->bytesPerLine ||
        height > picture->height)
        return 1;

    // A repeat (no frame) writes the same picture again. Either way the file takes the picture
    // only once it is all written, so a failed repeat keeps the frame's file whole.
    WholeFile file;
    if (!beginTargetFile(file, *target))
        return 1;
    return file.commit(writeGif(file.fd(), *picture, width, height)) ? 0 : 1;
}

extern "C" ZT_PLUGIN_EXPORT void endEncodeFrame(void) {}

extern "C" ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    static ModuleInfo info;
    describeModule(info, "GIF", "1.0", "Officially licensed", "*.GIF", KIND_PICTURE, {"256 Colors: GIF-LZW"});
    return &info;
}

namespace {

GTMGUI gui;
GTMGUIGroup optionsGroup;    // 1000
GTMGUIGroup backgroundGroup; // 1100
GTMGUIObject interlaceBox;    // 1001
GTMGUIObject backgroundIndex; // 1101
GTMGUIObject transparencyBox; // 1102
GTMGUIObject transparentIndex; // 1103

// The host's callback has no length argument; it is handed a buffer far larger than any
// locale line it copies, and the text is then cut to the field.
template <size_t N>
void fetchText(TextCallbackFn text, int32_t id, char (&field)[N])
{
    char scratch[1024] = {};
    text(id, scratch);
    scratch[sizeof scratch - 1] = '\0';
    setText(field, scratch);
}

void setObject(GTMGUIObject& o, int32_t id, int32_t type, int32_t flags, const char* toolTip)
{
    o.id = id;
    o.type = type;
    o.flags = flags;
    o.value = 0;
    o.defaultValue = 0;
    setText(o.toolTip, toolTip);
}

void setNumeric(GTMGUIObject& o, int32_t minimum, int32_t maximum)
{
    o.minimum = minimum;
    o.maximum = maximum;
    o.spare = 3;
}

} // namespace

extern "C" ZT_PLUGIN_EXPORT GTMGUI* moduleGUI20(int32_t language, TextCallbackFn text)
{
    std::memset(&interlaceBox, 0, sizeof interlaceBox);
    std::memset(&backgroundIndex, 0, sizeof backgroundIndex);
    std::memset(&transparencyBox, 0, sizeof transparencyBox);
    std::memset(&transparentIndex, 0, sizeof transparentIndex);
    std::memset(&gui, 0, sizeof gui);
    std::memset(&optionsGroup, 0, sizeof optionsGroup);
    std::memset(&backgroundGroup, 0, sizeof backgroundGroup);

    if (text) {
        char fileName[] = "svrlzw.loc";
        text(-1, fileName);
        // Unsigned so that no language value overflows; the host passes 0 or 1.
        const int32_t base = static_cast<int32_t>(500u * static_cast<uint32_t>(language));
        fetchText(text, base + 0, gui.title);
        fetchText(text, base + 1, backgroundGroup.title);
        fetchText(text, base + 2, interlaceBox.label);
        fetchText(text, base + 3, backgroundIndex.label);
        fetchText(text, base + 4, transparencyBox.label);
        text(-2, nullptr);
    }

    setText(gui.configFile, "config/svrlzw.cfg");
    gui.groups = &optionsGroup;

    optionsGroup.id = 1000;
    optionsGroup.flags = 3;
    optionsGroup.next = &backgroundGroup;
    optionsGroup.objects = &interlaceBox;

    backgroundGroup.id = 1100;
    backgroundGroup.flags = 3;
    backgroundGroup.next = nullptr;
    backgroundGroup.objects = &backgroundIndex;

    setObject(interlaceBox, 1001, GTOBJECT_TYPE_CHECKBOX, DISABLE_WHEN_ON, "INTERLACE");

    setObject(backgroundIndex, 1101, GTOBJECT_TYPE_NUMERIC, 0, "BACKGROUND_INDEX");
    setNumeric(backgroundIndex, 0, 255);
    backgroundIndex.next = &transparencyBox;

    setObject(transparencyBox, 1102, GTOBJECT_TYPE_CHECKBOX, NEW_ROW | ENABLE_WHEN_ON, "USE_TRANSPARENCY");
    transparencyBox.dependent1 = 1103;
    transparencyBox.next = &transparentIndex;

    setObject(transparentIndex, 1103, GTOBJECT_TYPE_NUMERIC, 0, "TRANSPARENT_INDEX");
    setNumeric(transparentIndex, 0, 255);

    return &gui;
}

extern "C" ZT_PLUGIN_EXPORT void setModuleGUIResult20(void)
{
    Interlace = interlaceBox.value;
    Background = backgroundIndex.value;
    Transparent = transparencyBox.value != 0 ? transparentIndex.value : -1;
}
