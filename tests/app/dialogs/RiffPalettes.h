// RIFF palette files as the published form lays them out, built byte by byte for the palette
// tests: other lengths, further chunks, damaged sizes.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace rifftest {

inline QByteArray u32(uint32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

inline QByteArray u16(uint16_t v)
{
    return QByteArray(1, char(v & 0xff)) + char(v >> 8);
}

// `count` entries whose bytes count up from `seed`.
inline QByteArray entryBytes(int count, uint8_t seed)
{
    QByteArray b;
    for (int i = 0; i < 4 * count; ++i)
        b.append(char(uint8_t(i * 5 + seed)));
    return b;
}

// A RIFF palette file as the published form lays it out: `before` (chunks other programs put
// first), the "data" chunk with version, count and entries, then `after` (further chunks) inside
// the form.
inline QByteArray riffPalette(const QByteArray& entries, const QByteArray& after = {}, const QByteArray& before = {})
{
    const QByteArray data = u16(0x0300) + u16(uint16_t(entries.size() / 4)) + entries;
    const QByteArray form = QByteArray("PAL ") + before + "data" + u32(uint32_t(data.size())) + data + after;
    return QByteArray("RIFF") + u32(uint32_t(form.size())) + form;
}

inline QByteArray chunk(const char* id, const QByteArray& content)
{
    QByteArray c = QByteArray(id) + u32(uint32_t(content.size())) + content;
    if (content.size() % 2 == 1)
        c.append('\0'); // chunks start on even offsets
    return c;
}

} // namespace rifftest
