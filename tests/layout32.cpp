// Compiled with -m32 -fsyntax-only: the records must have exactly the historical 32-bit layout.
#include <cstddef>

#include <zoetra/plugin_api.h>

// Every offset below assumes 4-byte pointers. A 64-bit build would move each pointer field, so
// this check stops the build before any other fails.
static_assert(sizeof(void*) == 4, "compile this file with -m32");

// Each use checks one field's byte offset and names it in the message. For example,
// AT(ProjectData, name, 1028) fails with "ProjectData.name".
#define AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

// The total size is checked as well as the offsets, so added trailing fields or padding also fail.
static_assert(sizeof(ProjectData) == 1336);
AT(ProjectData, frames, 0);
AT(ProjectData, palette, 4);
// Between palette at 4 and name at 1028 lie 1024 bytes, which is 256 PaletteEntry records of 4
// bytes each (that size is checked below).
AT(ProjectData, name, 1028);
AT(ProjectData, kind, 1108);
AT(ProjectData, flags, 1112);
AT(ProjectData, fileSize, 1116);
AT(ProjectData, colorSpace, 1120);
AT(ProjectData, width, 1124);
// width and height are 2 bytes each (1124, 1126), and bitsPerPixel starts 2 bytes after height.
AT(ProjectData, height, 1126);
AT(ProjectData, bitsPerPixel, 1128);
AT(ProjectData, frameCount, 1132);
AT(ProjectData, loopFrames, 1136);
AT(ProjectData, globalTimecode, 1140);
AT(ProjectData, cached, 1144);
AT(ProjectData, filePos, 1148);
AT(ProjectData, readBufferSize, 1152);
AT(ProjectData, codecs, 1156);
AT(ProjectData, readBuffer, 1160);
AT(ProjectData, samplesPerSecond, 1164);
AT(ProjectData, bitsPerSample, 1168);
AT(ProjectData, channels, 1172);
AT(ProjectData, audioReserved, 1176);
AT(ProjectData, maxAudioChunk, 1180);
AT(ProjectData, hasAudio, 1184);
AT(ProjectData, allocMem, 1188);
AT(ProjectData, freeMem, 1192);
AT(ProjectData, findCodec, 1196);
AT(ProjectData, openCodec, 1200);
AT(ProjectData, closeCodec, 1204);
AT(ProjectData, decodeCodec, 1208);
AT(ProjectData, encodeCodec, 1212);
AT(ProjectData, memSlots, 1216);
// Between memSlots at 1216 and repeatRatio at 1296 lie 80 bytes: twenty 4-byte slots. The
// memory-slot test relies on exactly twenty.
AT(ProjectData, repeatRatio, 1296);
AT(ProjectData, extensionBlock, 1300);
AT(ProjectData, reserved, 1304);
// hostTag fills the last 4 bytes, 1332 to 1336.
AT(ProjectData, hostTag, 1332);

static_assert(sizeof(ProjectExtension) == 168);
AT(ProjectExtension, extensionValue, 0);
AT(ProjectExtension, reserved, 8);

static_assert(sizeof(FrameData) == 68);
AT(FrameData, next, 0);
AT(FrameData, dataSize, 4);
AT(FrameData, fileOffset, 8);
AT(FrameData, audioSize, 12);
AT(FrameData, extraSize, 16);
AT(FrameData, extraFileOffset, 20);
AT(FrameData, data, 28);
AT(FrameData, extraData, 32);
AT(FrameData, audioData, 36);
AT(FrameData, timecode, 40);
AT(FrameData, loaderData, 44);
AT(FrameData, width, 48);
AT(FrameData, height, 50);
AT(FrameData, paletteChanged, 54);
AT(FrameData, codec, 56);
AT(FrameData, flags, 60);
AT(FrameData, sourcePath, 64);

static_assert(sizeof(DisplayData) == 16);
// The field order is pixels, width, height, bytesPerLine; brace initialisers such as {pixels, 160,
// 100, 160} rely on it.
AT(DisplayData, pixels, 0);
AT(DisplayData, width, 4);
AT(DisplayData, height, 8);
AT(DisplayData, bytesPerLine, 12);

static_assert(sizeof(CodecEntry) == 8);
AT(CodecEntry, name, 0);
AT(CodecEntry, id, 4);

static_assert(sizeof(ErrorInfo) == 208);
AT(ErrorInfo, message, 0);
AT(ErrorInfo, data, 200);
// message takes bytes 0 to 200, so a refusal message has at most 199 characters before its
// terminator.
AT(ErrorInfo, severity, 204);

static_assert(sizeof(ModuleInfo) == 1184);
AT(ModuleInfo, next, 0);
AT(ModuleInfo, name, 4);
// version spans 24 to 34, 10 bytes, so it holds at most 9 characters plus a terminator.
AT(ModuleInfo, version, 24);
AT(ModuleInfo, author, 34);
AT(ModuleInfo, rightsHolder, 74);
AT(ModuleInfo, comments, 114);
AT(ModuleInfo, fileMask, 154);
AT(ModuleInfo, kind, 164);
AT(ModuleInfo, hasAudio, 168);
AT(ModuleInfo, library, 172);
// codecNames runs from 184 to the end of the 1184-byte record, 1000 bytes.
AT(ModuleInfo, codecNames, 184);

static_assert(sizeof(PaletteEntry) == 4);

static_assert(sizeof(ZTMGUI) == 156);
AT(ZTMGUI, caption, 0);
AT(ZTMGUI, objectCount, 30);
AT(ZTMGUI, objects, 32);
AT(ZTMGUI, accepted, 152);

static_assert(sizeof(ZTMGUIObject) == 92);
AT(ZTMGUIObject, column, 0);
AT(ZTMGUIObject, row, 2);
AT(ZTMGUIObject, columnSpan, 4);
AT(ZTMGUIObject, rowSpan, 6);
AT(ZTMGUIObject, type, 8);
AT(ZTMGUIObject, aux, 16);
// aux and auxItems share offset 16, so they occupy the same bytes and writing one changes the
// other.
AT(ZTMGUIObject, auxItems, 16);
AT(ZTMGUIObject, sizeLimit, 20);
AT(ZTMGUIObject, initialValue, 28);
AT(ZTMGUIObject, result, 32);
AT(ZTMGUIObject, text, 36);
AT(ZTMGUIObject, widget, 88);

static_assert(sizeof(GTMGUI) == 116);
AT(GTMGUI, title, 0);
AT(GTMGUI, configFile, 60);
AT(GTMGUI, groups, 92);
AT(GTMGUI, reserved, 96);

static_assert(sizeof(GTMGUIGroup) == 96);
AT(GTMGUIGroup, id, 0);
AT(GTMGUIGroup, flags, 4);
AT(GTMGUIGroup, title, 8);
AT(GTMGUIGroup, next, 68);
AT(GTMGUIGroup, objects, 72);
AT(GTMGUIGroup, hostReserved, 76);
AT(GTMGUIGroup, labelWidth, 80);
AT(GTMGUIGroup, reserved, 84);

static_assert(sizeof(GTMGUIObject) == 180);
AT(GTMGUIObject, id, 0);
AT(GTMGUIObject, type, 4);
AT(GTMGUIObject, flags, 8);
AT(GTMGUIObject, value, 12);
AT(GTMGUIObject, defaultValue, 16);
AT(GTMGUIObject, spare, 20);
AT(GTMGUIObject, minimum, 24);
// minimum and items share offset 24, as maximum and maxCount share 28: each pair holds the same
// bytes.
AT(GTMGUIObject, items, 24);
AT(GTMGUIObject, maximum, 28);
AT(GTMGUIObject, maxCount, 28);
AT(GTMGUIObject, dependent1, 32);
AT(GTMGUIObject, dependent2, 36);
AT(GTMGUIObject, dependent3, 40);
AT(GTMGUIObject, label, 44);
AT(GTMGUIObject, toolTip, 84);
// The next link sits at 116, after the 32-byte toolTip that starts at 84.
AT(GTMGUIObject, next, 116);
AT(GTMGUIObject, widget, 120);
AT(GTMGUIObject, labelWidget, 124);
AT(GTMGUIObject, hostReserved, 128);
AT(GTMGUIObject, reserved, 132);
