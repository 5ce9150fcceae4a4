/*
 * The binary boundary between the Zoetra host and its loader and saver plug-ins.
 *
 * Host and plug-ins are built separately and meet only through these records, plain
 * pointers and integers. Field order is fixed; the structs use natural alignment and no
 * packing, so a 32-bit build gets the historical byte layout and a 64-bit build widens
 * the pointer fields while keeping the order. Plain C so a plug-in may be written in C.
 */
#ifndef ZOETRA_PLUGIN_API_H
#define ZOETRA_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Media kinds, shared by ProjectData.kind and ModuleInfo.kind. */
enum {
    KIND_ANIMATION = 1,
    KIND_PICTURE = 2,
    KIND_SOUND = 3,
    KIND_VIDEO_STREAM = 4
};

/* ProjectData.flags */
enum {
    PROJECT_FLAG_0001 = 0x0001, /* set by the DL loader, no meaning to the host */
    DELTA_FRAMES = 0x0004,
    GLOBAL_TIMECODE = 0x0010,
    LOCAL_TIMECODES = 0x0020,
    CACHEABLE = 0x0100,
    RESET_DECODER = 0x1000
};

/* FrameData.flags */
enum { KEY_FRAME = 0x1 };

/* Pixel formats: four characters read as a little-endian 32-bit number. */
#define ZT_FOURCC(a, b, c, d) \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
     ((uint32_t)(uint8_t)(d) << 24))

#define FOURCC_LUT8 0x3854554Cu
#define FOURCC_BGR3 0x33524742u
#define FOURCC_RGB3 0x33424752u
#define FOURCC_R555 0x35353552u
#define FOURCC_R565 0x35363552u
#define FOURCC_YUV9 0x39565559u
#define FOURCC_BGRA 0x41524742u

/* Error severities of ErrorInfo.severity */
enum { ZT_SEVERITY_NONE = 0, ZT_SEVERITY_WARNING = 1, ZT_SEVERITY_ERROR = 2 };

typedef struct FrameData FrameData;
typedef struct ProjectData ProjectData;
typedef struct DisplayData DisplayData;
typedef struct CodecEntry CodecEntry;
typedef struct ErrorInfo ErrorInfo;
typedef struct ModuleInfo ModuleInfo;
typedef struct ProjectExtension ProjectExtension;
typedef struct PaletteEntry PaletteEntry;

/* Host services a plug-in may call through its ProjectData. */
typedef void* (*AllocMemFn)(ProjectData* pd, uint32_t size);
typedef void (*FreeMemFn)(ProjectData* pd, void* block);
typedef int32_t (*FindCodecFn)(uint32_t fourcc, uint32_t unused, const void* options);
typedef int32_t (*OpenCodecFn)(uint32_t unused, DisplayData* picture);
typedef void (*CloseCodecFn)(void);
typedef int32_t (*DecodeCodecFn)(void);
typedef int32_t (*EncodeCodecFn)(void);

struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t zero; /* kept 0 */
};

struct DisplayData {
    uint8_t* pixels;       /* rows bytesPerLine apart, top row first */
    uint32_t width;        /* the host's allocator rounds it up to a multiple of 4 */
    uint32_t height;
    uint32_t bytesPerLine; /* width x bytes per pixel */
};

struct CodecEntry {
    const char* name;
    int32_t id; /* 0 ends the table */
};

struct ErrorInfo {
    char message[200];
    int32_t data;     /* non-zero: its low byte is appended to the warning as a character */
    int32_t severity; /* ZT_SEVERITY_* */
};

struct ProjectExtension {
    double extensionValue;
    uint8_t reserved[160];
};

struct FrameData {
    FrameData* next; /* written by the host only */
    uint32_t dataSize;
    uint32_t fileOffset;
    uint32_t audioSize;
    uint32_t extraSize;
    uint32_t extraFileOffset;
    uint32_t reserved0;
    void* data;      /* cached block, or the block handed to a saver */
    void* extraData; /* cached second block */
    void* audioData; /* sound handed to a saver with this call */
    uint32_t timecode; /* duration in milliseconds */
    uint32_t loaderData;
    uint16_t width;
    uint16_t height;
    uint16_t reserved1;
    uint16_t paletteChanged;
    int32_t codec;
    uint32_t flags; /* KEY_FRAME */
    char* sourcePath; /* picture projects: host-owned 256-byte copy of the picture's path */
};

struct ProjectData {
    FrameData* frames;
    PaletteEntry palette[256];
    char name[80];
    int32_t kind;
    uint32_t flags;
    uint32_t fileSize;
    uint32_t colorSpace;
    uint16_t width;
    uint16_t height;
    uint16_t bitsPerPixel;
    uint16_t padding0;
    uint32_t frameCount;
    int32_t loopFrames;
    uint32_t globalTimecode;
    uint32_t cached;
    uint32_t filePos;
    uint32_t readBufferSize;
    CodecEntry* codecs;
    uint8_t* readBuffer;
    uint32_t samplesPerSecond;
    uint32_t bitsPerSample;
    uint32_t channels;
    uint32_t audioReserved;
    uint32_t maxAudioChunk;
    uint32_t hasAudio;
    AllocMemFn allocMem;
    FreeMemFn freeMem;
    FindCodecFn findCodec;
    OpenCodecFn openCodec;
    CloseCodecFn closeCodec;
    DecodeCodecFn decodeCodec;
    EncodeCodecFn encodeCodec;
    void* memSlots[20];
    uint32_t repeatRatio;
    ProjectExtension* extensionBlock;
    uint8_t reserved[28];
    uint32_t hostTag;
};

#define ZT_MODULE_CODEC_NAMES 20
#define ZT_MODULE_CODEC_NAME_SIZE 50

struct ModuleInfo {
    ModuleInfo* next;
    char name[20];
    char version[10];
    char author[40];
    char rightsHolder[40];
    char comments[40];
    char fileMask[10];
    int32_t kind;
    int32_t hasAudio;
    void* library; /* host copies only: the zt::QLibrary the record came from */
    uint8_t reserved[8];
    char codecNames[ZT_MODULE_CODEC_NAMES][ZT_MODULE_CODEC_NAME_SIZE];
};

/*
 * The older option description (grid dialog), returned by moduleGUI and handed back through
 * setModuleGUIResult. The host reads the first 92 bytes of each object.
 */
typedef struct ZTMGUI ZTMGUI;
typedef struct ZTMGUIObject ZTMGUIObject;

/* ZTMGUIObject.type */
enum {
    OBJECT_CHECKBOX = 1,
    OBJECT_NUMERICSPINBUTTON = 2,
    OBJECT_LABEL = 3,
    OBJECT_RADIOBUTTON = 4,
    OBJECT_COMBOBOX = 5
};

#define ZT_MGUI_MAX_OBJECTS 30

struct ZTMGUIObject {
    uint16_t column; /* grid cell, counted from 1 */
    uint16_t row;
    uint16_t columnSpan;
    uint16_t rowSpan;
    int32_t type; /* OBJECT_* */
    uint8_t reserved0[4];
    union {
        int32_t aux;    /* label: 1 = dark blue; radio: 0 = in the exclusive group; check box: object index */
        char* auxItems; /* combo box: item texts, 40 bytes each, ending at an empty text */
    };
    int32_t sizeLimit; /* combo box: visible items */
    uint8_t reserved1[4];
    int32_t initialValue;
    int32_t result; /* written by the host on Ok */
    char text[52];
    void* widget; /* written by the host */
};

struct ZTMGUI {
    char caption[30];
    uint8_t objectCount; /* used entries of objects, 0..30 */
    uint8_t padding0;
    ZTMGUIObject* objects[ZT_MGUI_MAX_OBJECTS];
    int32_t accepted; /* written by the host: 1 after Ok, never cleared */
};

/*
 * The option-page description returned by moduleGUI20: a chain of groups, each a chain of
 * objects. The host writes object values into the records and into the module config file.
 */
typedef struct GTMGUI GTMGUI;
typedef struct GTMGUIGroup GTMGUIGroup;
typedef struct GTMGUIObject GTMGUIObject;

/* GTMGUIObject.flags; NEW_ROW also serves GTMGUIGroup.flags, beside STACKED. */
enum { NEW_ROW = 0x01, DISABLE_WHEN_ON = 0x02, ENABLE_WHEN_ON = 0x04, VALUESWITCH = 0x10 };
enum { STACKED = 0x04 };

/* GTMGUIObject.type (7 has no name and builds nothing) */
enum {
    GTOBJECT_TYPE_NUMERIC = 1,
    GTOBJECT_TYPE_CHECKBOX = 2,
    GTOBJECT_TYPE_RADIOBUTTON = 3,
    GTOBJECT_TYPE_TEXT = 4,
    GTOBJECT_TYPE_COLORBOX = 5,
    GTOBJECT_TYPE_RADIOCIRCLE = 6,
    GTOBJECT_TYPE_LIST = 8
};

#define ZT_GTMGUI_ITEM_SIZE 40 /* one list item text */

struct GTMGUIObject {
    int32_t id;
    int32_t type;  /* GTOBJECT_TYPE_* */
    int32_t flags; /* NEW_ROW, DISABLE_WHEN_ON, ENABLE_WHEN_ON, VALUESWITCH */
    int32_t value;
    int32_t defaultValue;
    int32_t spare; /* not read by the host */
    union {
        int32_t minimum; /* numeric */
        char* items;     /* list: item texts, 40 bytes each, ending at an empty text */
    };
    union {
        int32_t maximum;  /* numeric */
        int32_t maxCount; /* list */
    };
    int32_t dependent1; /* ids whose enabled state follows this check box; 0 = none */
    int32_t dependent2;
    int32_t dependent3;
    char label[40];
    char toolTip[32];
    GTMGUIObject* next;
    void* widget;      /* written by the host */
    void* labelWidget; /* written by the host */
    int32_t hostReserved;
    uint8_t reserved[48];
};

struct GTMGUIGroup {
    int32_t id;
    int32_t flags; /* NEW_ROW, STACKED */
    char title[60]; /* not empty: the group is framed with this title */
    GTMGUIGroup* next;
    GTMGUIObject* objects;
    int32_t hostReserved; /* written by the host, never read back */
    int32_t labelWidth;   /* written by the host */
    uint8_t reserved[12];
};

struct GTMGUI {
    char title[60];
    char configFile[32]; /* opened as given; relative to the working directory */
    GTMGUIGroup* groups;
    uint8_t reserved[20];
};

/* The text callback handed to moduleGUI20: copies text `id` into `buffer`. */
typedef void (*TextCallbackFn)(int32_t id, char* buffer);

/* Entry points, in the order of their lookup index. */
typedef int32_t (*IsProjectFn)(int32_t fd);
typedef ErrorInfo* (*InitProjectFn)(int32_t fd, ProjectData* pd);
typedef int32_t (*ExNextFrameFn)(int32_t fd, ProjectData* pd, FrameData* frame);
typedef void (*InitDecodeFrameFn)(int32_t fd, ProjectData* pd, DisplayData* picture);
typedef void (*DecodeFrameFn)(FrameData* frame);
typedef void (*SetTimecodeFn)(const char* path, ProjectData* pd, FrameData* frame, uint32_t value);
typedef int32_t (*DecodeAudioFn)(int32_t fd, FrameData* frame, uint8_t* buffer);
typedef ModuleInfo* (*ModuleInfoFn)(void);
typedef int32_t (*CheckProjectDataFn)(ProjectData* target, int32_t codecIndex);
typedef int32_t (*InitEncodeFrameFn)(ProjectData* target);
typedef int32_t (*EncodeFrameFn)(int32_t frameNumber, FrameData* frame, DisplayData* picture);
typedef void (*EndEncodeFrameFn)(void);
typedef ZTMGUI* (*ModuleGUIFn)(void);
typedef void (*SetModuleGUIResultFn)(ZTMGUI* gui);
typedef void (*GenerateTransitionFn)(void); /* looked up, never called */
typedef void (*TransitionInfoFn)(void);     /* looked up, never called */
typedef GTMGUI* (*ModuleGUI20Fn)(int32_t language, TextCallbackFn text);
typedef void (*SetModuleGUIResult20Fn)(void);

/* Lookup indices of the entry points resolved by index. */
enum {
    ENTRY_IS_PROJECT = 0,
    ENTRY_INIT_PROJECT = 1,
    ENTRY_EX_NEXT_FRAME = 2,
    ENTRY_INIT_DECODE_FRAME = 3,
    ENTRY_DECODE_FRAME = 4,
    ENTRY_SET_TIMECODE = 5,
    ENTRY_DECODE_AUDIO = 6,
    ENTRY_MODULE_INFO = 7,
    ENTRY_CHECK_PROJECT_DATA = 8,
    ENTRY_INIT_ENCODE_FRAME = 9,
    ENTRY_ENCODE_FRAME = 10,
    ENTRY_END_ENCODE_FRAME = 11,
    ENTRY_MODULE_GUI = 12,
    ENTRY_SET_MODULE_GUI_RESULT = 13,
    ENTRY_GENERATE_TRANSITION = 14,
    ENTRY_TRANSITION_INFO = 15,
    ENTRY_COUNT = 16
};

/*
 * Plug-ins build with hidden visibility; only their entry points are exported. Defining
 * ZOETRA_PLUGIN before including this header declares the entry points so that the
 * compiler checks each definition against its prototype.
 */
#if defined(__GNUC__)
#define ZT_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define ZT_PLUGIN_EXPORT
#endif

#ifdef ZOETRA_PLUGIN
ZT_PLUGIN_EXPORT int32_t isProject(int32_t fd);
ZT_PLUGIN_EXPORT ErrorInfo* initProject(int32_t fd, ProjectData* pd);
ZT_PLUGIN_EXPORT int32_t exNextFrame(int32_t fd, ProjectData* pd, FrameData* frame);
ZT_PLUGIN_EXPORT void initDecodeFrame(int32_t fd, ProjectData* pd, DisplayData* picture);
ZT_PLUGIN_EXPORT void decodeFrame(FrameData* frame);
ZT_PLUGIN_EXPORT void setTimecode(const char* path, ProjectData* pd, FrameData* frame, uint32_t value);
ZT_PLUGIN_EXPORT int32_t decodeAudio(int32_t fd, FrameData* frame, uint8_t* buffer);
ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void);
ZT_PLUGIN_EXPORT int32_t checkProjectData(ProjectData* target, int32_t codecIndex);
ZT_PLUGIN_EXPORT int32_t initEncodeFrame(ProjectData* target);
ZT_PLUGIN_EXPORT int32_t encodeFrame(int32_t frameNumber, FrameData* frame, DisplayData* picture);
ZT_PLUGIN_EXPORT void endEncodeFrame(void);
ZT_PLUGIN_EXPORT ZTMGUI* moduleGUI(void);
ZT_PLUGIN_EXPORT void setModuleGUIResult(ZTMGUI* gui);
ZT_PLUGIN_EXPORT GTMGUI* moduleGUI20(int32_t language, TextCallbackFn text);
ZT_PLUGIN_EXPORT void setModuleGUIResult20(void);
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZOETRA_PLUGIN_API_H */
