// Texts into the fixed-width character fields of the plug-in records, and the description every
// plug-in gives of itself.
#ifndef ZOETRA_PLUGIN_TEXT_H
#define ZOETRA_PLUGIN_TEXT_H

#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include <zoetra/plugin_api.h>

// Cut to the field, always zero-terminated within it, the rest of the field zero.
template <std::size_t N>
void setText(char (&field)[N], const char* text)
{
    const std::size_t n = text ? strnlen(text, N - 1) : 0;
    if (n)
        std::memcpy(field, text, n);
    std::memset(field + n, 0, N - n);
}

// A field read back as a zero-terminated text: a field filled to its width has no zero of its own.
template <std::size_t N>
std::array<char, N + 1> fieldText(const char (&field)[N])
{
    std::array<char, N + 1> text{};
    std::memcpy(text.data(), field, strnlen(field, N));
    return text;
}

// The whole description, zero where nothing is given; at most ZT_MODULE_CODEC_NAMES codec names.
inline void describeModule(ModuleInfo& info, const char* name, const char* version, const char* comments,
                           const char* fileMask, int32_t kind, std::initializer_list<const char*> codecNames)
{
    std::memset(&info, 0, sizeof info);
    setText(info.name, name);
    setText(info.version, version);
    setText(info.author, "The Zoetra developers");
    setText(info.rightsHolder, "The Zoetra developers");
    setText(info.comments, comments);
    setText(info.fileMask, fileMask);
    info.kind = kind;
    info.hasAudio = 0;
    std::size_t i = 0;
    for (const char* codec : codecNames)
        if (i < ZT_MODULE_CODEC_NAMES)
            setText(info.codecNames[i++], codec);
}

#endif
