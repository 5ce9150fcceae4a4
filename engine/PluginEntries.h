// The entry points of each kind of plug-in as one table of typed functions, resolved in one
// place. A table that is not complete is never used: the host calls its entries without tests.
#pragma once

#include <zoetra/plugin_api.h>

namespace zt {
class QLibrary;
}

struct LoaderEntries {
    IsProjectFn isProject = nullptr;
    InitProjectFn initProject = nullptr;
    ExNextFrameFn exNextFrame = nullptr;
    InitDecodeFrameFn initDecodeFrame = nullptr;
    DecodeFrameFn decodeFrame = nullptr;
    SetTimecodeFn setTimecode = nullptr;   // optional
    DecodeAudioFn decodeAudio = nullptr;   // optional
    ModuleInfoFn moduleInfo = nullptr;     // optional

    // isProject and the four entries the host calls while loading and decoding.
    bool complete() const { return isProject && initProject && exNextFrame && initDecodeFrame && decodeFrame; }
};

struct SaverEntries {
    ModuleInfoFn moduleInfo = nullptr;
    CheckProjectDataFn checkProjectData = nullptr;
    InitEncodeFrameFn initEncodeFrame = nullptr;
    EncodeFrameFn encodeFrame = nullptr;
    EndEncodeFrameFn endEncodeFrame = nullptr;
    ModuleGUIFn moduleGUI = nullptr;                     // optional: grid option dialog
    SetModuleGUIResultFn setModuleGUIResult = nullptr;   // optional
    ModuleGUI20Fn moduleGUI20 = nullptr;                 // optional: option pages
    SetModuleGUIResult20Fn setModuleGUIResult20 = nullptr; // optional

    // The four save entries the save loop calls without tests.
    bool complete() const { return checkProjectData && initEncodeFrame && encodeFrame && endEncodeFrame; }
};

// Every entry `lib` has; missing ones stay null. A null or unopened library gives an empty table.
LoaderEntries resolveLoaderEntries(const zt::QLibrary* lib);
SaverEntries resolveSaverEntries(const zt::QLibrary* lib);
