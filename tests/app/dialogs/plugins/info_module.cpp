// A plug-in that only describes itself; each build names a different module. Build settings:
// INFO_NAME, INFO_KIND, INFO_AUDIO, INFO_CODECS (0..3), INFO_SECOND (a second record's name),
// INFO_NULL (moduleInfo answers null), INFO_NO_ENTRY (no moduleInfo at all).
#include <cstring>

#include <zoetra/plugin_api.h>

#ifdef INFO_NO_ENTRY
extern "C" ZT_PLUGIN_EXPORT int notModuleInfo(void)
{
    return 0;
}
#elif defined(INFO_NULL)
extern "C" ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    return nullptr;
}
#else
namespace {

ModuleInfo first;
#ifdef INFO_SECOND
ModuleInfo second;
#endif

void fill(ModuleInfo& m, const char* name)
{
    std::memset(&m, 0, sizeof m);
    std::strncpy(m.name, name, sizeof m.name - 1);
    std::strncpy(m.version, "2.5", sizeof m.version - 1);
    std::strncpy(m.author, "A. Writer", sizeof m.author - 1);
    std::strncpy(m.rightsHolder, "Holder Ltd", sizeof m.rightsHolder - 1);
    std::strncpy(m.comments, "test module", sizeof m.comments - 1);
    m.kind = INFO_KIND;
    m.hasAudio = INFO_AUDIO;
    const char* codecs[] = {"Codec A", "Codec B", "Codec C"};
    for (int i = 0; i < INFO_CODECS; ++i)
        std::strncpy(m.codecNames[i], codecs[i], ZT_MODULE_CODEC_NAME_SIZE - 1);
}

} // namespace

extern "C" ZT_PLUGIN_EXPORT ModuleInfo* moduleInfo(void)
{
    fill(first, INFO_NAME);
#ifdef INFO_SECOND
    fill(second, INFO_SECOND);
    first.next = &second;
#endif
    return &first;
}
#endif
