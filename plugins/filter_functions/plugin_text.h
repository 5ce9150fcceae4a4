// Texts into the fixed-width character fields of the plug-in records.
#ifndef ZOETRA_PLUGIN_TEXT_H
#define ZOETRA_PLUGIN_TEXT_H

#include <cstddef>
#include <cstring>

// Cut to the field, always zero-terminated within it, the rest of the field zero.
template <std::size_t N>
void setText(char (&field)[N], const char* text)
{
    const std::size_t n = text ? strnlen(text, N - 1) : 0;
    if (n)
        std::memcpy(field, text, n);
    std::memset(field + n, 0, N - n);
}

#endif
