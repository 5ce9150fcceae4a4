// The 64-bit build keeps the field order of the records; pointers widen, nothing moves ahead.
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include <zoetra/plugin_api.h>

namespace {

// The order and size checks below hold only where pointers are eight bytes wide, so a 32-bit build
// stops here with one clear message instead of failing every size check.
static_assert(sizeof(void*) == 8, "these checks describe the 64-bit build");

// Compares only the relative offsets of two fields, so padding or a widened pointer between them
// never trips it; the message names the record and both fields, e.g. "ProjectData: frames before
// palette".
#define BEFORE(type, a, b) static_assert(offsetof(type, a) < offsetof(type, b), #type ": " #a " before " #b)

// Each check links one field to the next, so together the chain fixes the order of every field
// listed; a new field between two of them needs links to both neighbours.
BEFORE(ProjectData, frames, palette);
BEFORE(ProjectData, palette, name);
BEFORE(ProjectData, name, kind);
BEFORE(ProjectData, kind, flags);
BEFORE(ProjectData, flags, fileSize);
BEFORE(ProjectData, fileSize, colorSpace);
BEFORE(ProjectData, colorSpace, width);
BEFORE(ProjectData, width, height);
BEFORE(ProjectData, height, bitsPerPixel);
BEFORE(ProjectData, bitsPerPixel, frameCount);
BEFORE(ProjectData, frameCount, loopFrames);
BEFORE(ProjectData, loopFrames, globalTimecode);
BEFORE(ProjectData, globalTimecode, cached);
BEFORE(ProjectData, cached, filePos);
BEFORE(ProjectData, filePos, readBufferSize);
BEFORE(ProjectData, readBufferSize, codecs);
BEFORE(ProjectData, codecs, readBuffer);
BEFORE(ProjectData, readBuffer, samplesPerSecond);
BEFORE(ProjectData, samplesPerSecond, bitsPerSample);
BEFORE(ProjectData, bitsPerSample, channels);
BEFORE(ProjectData, channels, audioReserved);
BEFORE(ProjectData, audioReserved, maxAudioChunk);
BEFORE(ProjectData, maxAudioChunk, hasAudio);
BEFORE(ProjectData, hasAudio, allocMem);
BEFORE(ProjectData, allocMem, freeMem);
BEFORE(ProjectData, freeMem, findCodec);
BEFORE(ProjectData, findCodec, openCodec);
BEFORE(ProjectData, openCodec, closeCodec);
BEFORE(ProjectData, closeCodec, decodeCodec);
BEFORE(ProjectData, decodeCodec, encodeCodec);
BEFORE(ProjectData, encodeCodec, memSlots);
BEFORE(ProjectData, memSlots, repeatRatio);
BEFORE(ProjectData, repeatRatio, extensionBlock);
BEFORE(ProjectData, extensionBlock, reserved);
BEFORE(ProjectData, reserved, hostTag);
// Order alone cannot catch a field growing, so the total size and the last field's offset are
// pinned too: 1464 - 1460 leaves four bytes from hostTag to the end.
static_assert(sizeof(ProjectData) == 1464);
static_assert(offsetof(ProjectData, hostTag) == 1460);

BEFORE(FrameData, next, dataSize);
BEFORE(FrameData, dataSize, fileOffset);
BEFORE(FrameData, fileOffset, audioSize);
BEFORE(FrameData, audioSize, extraSize);
BEFORE(FrameData, extraSize, extraFileOffset);
BEFORE(FrameData, extraFileOffset, data);
BEFORE(FrameData, data, extraData);
BEFORE(FrameData, extraData, audioData);
BEFORE(FrameData, audioData, timecode);
BEFORE(FrameData, timecode, loaderData);
BEFORE(FrameData, loaderData, width);
BEFORE(FrameData, width, height);
BEFORE(FrameData, height, paletteChanged);
BEFORE(FrameData, paletteChanged, codec);
BEFORE(FrameData, codec, flags);
BEFORE(FrameData, flags, sourcePath);
// Only the total size is fixed for FrameData, so a field that changes width shows up here as a
// size mismatch rather than as an order failure.
static_assert(sizeof(FrameData) == 88);

// DisplayData and CodecEntry are checked for order only; their sizes are not held by these tests.
BEFORE(DisplayData, pixels, width);
BEFORE(DisplayData, width, height);
BEFORE(DisplayData, height, bytesPerLine);

BEFORE(CodecEntry, name, id);

// ErrorInfo's size is checked before its order, so a changed width fails even when the fields
// still follow each other.
static_assert(sizeof(ErrorInfo) == 208);
BEFORE(ErrorInfo, message, data);
BEFORE(ErrorInfo, data, severity);

BEFORE(ModuleInfo, next, name);
BEFORE(ModuleInfo, name, version);
BEFORE(ModuleInfo, version, author);
BEFORE(ModuleInfo, author, rightsHolder);
BEFORE(ModuleInfo, rightsHolder, comments);
BEFORE(ModuleInfo, comments, fileMask);
BEFORE(ModuleInfo, fileMask, kind);
BEFORE(ModuleInfo, kind, hasAudio);
BEFORE(ModuleInfo, hasAudio, library);
BEFORE(ModuleInfo, library, codecNames);
static_assert(sizeof(ModuleInfo) == 1192);

BEFORE(ZTMGUI, caption, objectCount);
BEFORE(ZTMGUI, objectCount, objects);
BEFORE(ZTMGUI, objects, accepted);
// Dividing the array's bytes by one element's bytes counts its entries, which fixes objects at 30
// whatever size an element has.
static_assert(sizeof(ZTMGUI::objects) / sizeof(ZTMGUI::objects[0]) == 30);

BEFORE(ZTMGUIObject, column, row);
BEFORE(ZTMGUIObject, row, columnSpan);
BEFORE(ZTMGUIObject, columnSpan, rowSpan);
BEFORE(ZTMGUIObject, rowSpan, type);
BEFORE(ZTMGUIObject, type, aux);
BEFORE(ZTMGUIObject, aux, sizeLimit);
BEFORE(ZTMGUIObject, sizeLimit, initialValue);
BEFORE(ZTMGUIObject, initialValue, result);
BEFORE(ZTMGUIObject, result, text);
BEFORE(ZTMGUIObject, text, widget);
// Equal offsets mean the two names start at the same byte; order checks alone would not notice one
// of them moving.
static_assert(offsetof(ZTMGUIObject, aux) == offsetof(ZTMGUIObject, auxItems));

BEFORE(GTMGUI, title, configFile);
BEFORE(GTMGUI, configFile, groups);
BEFORE(GTMGUI, groups, reserved);

BEFORE(GTMGUIGroup, id, flags);
BEFORE(GTMGUIGroup, flags, title);
BEFORE(GTMGUIGroup, title, next);
BEFORE(GTMGUIGroup, next, objects);
BEFORE(GTMGUIGroup, objects, hostReserved);
BEFORE(GTMGUIGroup, hostReserved, labelWidth);
BEFORE(GTMGUIGroup, labelWidth, reserved);

BEFORE(GTMGUIObject, id, type);
BEFORE(GTMGUIObject, type, flags);
BEFORE(GTMGUIObject, flags, value);
BEFORE(GTMGUIObject, value, defaultValue);
BEFORE(GTMGUIObject, defaultValue, spare);
BEFORE(GTMGUIObject, spare, minimum);
BEFORE(GTMGUIObject, minimum, maximum);
BEFORE(GTMGUIObject, maximum, dependent1);
BEFORE(GTMGUIObject, dependent1, dependent2);
BEFORE(GTMGUIObject, dependent2, dependent3);
BEFORE(GTMGUIObject, dependent3, label);
BEFORE(GTMGUIObject, label, toolTip);
BEFORE(GTMGUIObject, toolTip, next);
BEFORE(GTMGUIObject, next, widget);
BEFORE(GTMGUIObject, widget, labelWidget);
BEFORE(GTMGUIObject, labelWidget, hostReserved);
BEFORE(GTMGUIObject, hostReserved, reserved);
// minimum and items, and likewise maximum and maxCount, must start at the same byte, so each pair
// reads one storage.
static_assert(offsetof(GTMGUIObject, minimum) == offsetof(GTMGUIObject, items));
static_assert(offsetof(GTMGUIObject, maximum) == offsetof(GTMGUIObject, maxCount));
// The fixed text buffers are part of the layout, so a change in any of their lengths fails here
// even when the field order stays.
static_assert(sizeof(GTMGUIObject::label) == 40 && sizeof(GTMGUIObject::toolTip) == 32);
static_assert(sizeof(GTMGUIGroup::title) == 60 && sizeof(GTMGUI::title) == 60 && sizeof(GTMGUI::configFile) == 32);

// The extension record and the palette array are held by size alone.
static_assert(sizeof(ProjectExtension) == 168);
static_assert(sizeof(ProjectData::palette) == 1024);

// For each code, its four bytes as they lie in memory must spell its name, and ZT_FOURCC built
// from those four characters must give the same value.
TEST(PluginApi, FourCharacterCodesReadInMemoryOrder)
{
    struct Case {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {FOURCC_LUT8, "LUT8"}, {FOURCC_BGR3, "BGR3"}, {FOURCC_RGB3, "RGB3"}, {FOURCC_R555, "R555"},
        {FOURCC_R565, "R565"}, {FOURCC_YUV9, "YUV9"}, {FOURCC_BGRA, "BGRA"},
    };
    for (const Case& c : cases) {
        // The fifth byte stays zero, which ends the copied characters as a string for
        // EXPECT_STREQ.
        char bytes[5] = {};
        std::memcpy(bytes, &c.code, 4); // little-endian: first character in the low byte
        EXPECT_STREQ(bytes, c.text);
        EXPECT_EQ(c.code, ZT_FOURCC(c.text[0], c.text[1], c.text[2], c.text[3]));
    }
}

} // namespace
