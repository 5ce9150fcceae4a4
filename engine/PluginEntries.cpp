/*
 * Fills the loader and saver entry tables from an opened library, looking each entry up by name;
 * an entry the library lacks stays null, and the caller's complete() decides whether the table may
 * be used.
 */
#include "PluginEntries.h"

#include "QLibrary.h"
#include "ZTModuleHandler.h"

namespace {

// Casts the looked-up address to the entry's own function type, which is taken from the field
// being filled.
template <typename Fn>
void bind(const zt::QLibrary* lib, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(lib->procAddress(name));
}

// Numbered entries take their exported name from ZTModuleHandler::entryName.
template <typename Fn>
void bind(const zt::QLibrary* lib, int entry, Fn& fn)
{
    bind(lib, ZTModuleHandler::entryName(entry), fn);
}

} // namespace

LoaderEntries resolveLoaderEntries(const zt::QLibrary* lib)
{
    LoaderEntries e;
    if (!lib || !lib->isOpened())
        return e;
    bind(lib, ENTRY_IS_PROJECT, e.isProject);
    bind(lib, ENTRY_INIT_PROJECT, e.initProject);
    bind(lib, ENTRY_EX_NEXT_FRAME, e.exNextFrame);
    bind(lib, ENTRY_INIT_DECODE_FRAME, e.initDecodeFrame);
    bind(lib, ENTRY_DECODE_FRAME, e.decodeFrame);
    bind(lib, ENTRY_SET_TIMECODE, e.setTimecode);
    bind(lib, ENTRY_DECODE_AUDIO, e.decodeAudio);
    bind(lib, ENTRY_MODULE_INFO, e.moduleInfo);
    return e;
}

SaverEntries resolveSaverEntries(const zt::QLibrary* lib)
{
    SaverEntries e;
    if (!lib || !lib->isOpened())
        return e;
    bind(lib, ENTRY_MODULE_INFO, e.moduleInfo);
    bind(lib, ENTRY_CHECK_PROJECT_DATA, e.checkProjectData);
    bind(lib, ENTRY_INIT_ENCODE_FRAME, e.initEncodeFrame);
    bind(lib, ENTRY_ENCODE_FRAME, e.encodeFrame);
    bind(lib, ENTRY_END_ENCODE_FRAME, e.endEncodeFrame);
    bind(lib, ENTRY_MODULE_GUI, e.moduleGUI);
    bind(lib, ENTRY_SET_MODULE_GUI_RESULT, e.setModuleGUIResult);
    // These two are looked up by literal name rather than through the entry numbers.
    bind(lib, "moduleGUI20", e.moduleGUI20);
    bind(lib, "setModuleGUIResult20", e.setModuleGUIResult20);
    return e;
}
