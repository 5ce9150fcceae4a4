/*
 * Encodes and decodes 256-entry RIFF palette files of a fixed 1048 bytes. `encode` lays out every
 * header field at a fixed offset. `decode` accepts the bytes only when the size and every header
 * field match exactly, and copies the entries only then. `read` and `write` wrap file access
 * around these two, and `write` goes through `zt::replaceFileContent`.
 */
#include "PaletteFile.h"

#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "FileReplace.h"

namespace palettefile {

namespace {

// 1048 - 8 = 1040.
constexpr uint32_t kRiffSize = kFileBytes - 8;        // everything after the size field
// 4 + 1024 = 1028.
constexpr uint32_t kDataSize = 4 + kPaletteBytes;     // version, count, entries
constexpr uint16_t kVersion = 0x0300;
constexpr uint16_t kEntries = 256;

// Little-endian, as RIFF requires.
void putU32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void putU16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xff);
    p[1] = static_cast<char>(v >> 8);
}

uint32_t getU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t getU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

QByteArray encode(const uint8_t palette[kPaletteBytes])
{
    // Zero-filled and then fully overwritten. Offsets are 0 "RIFF", 4 size, 8 "PAL ", 12 "data",
    // 16 chunk size, 20 version, 22 count and 24 entries.
    QByteArray out(kFileBytes, '\0');
    char* p = out.data();
    std::memcpy(p, "RIFF", 4);
    putU32(p + 4, kRiffSize);
    std::memcpy(p + 8, "PAL ", 4);
    std::memcpy(p + 12, "data", 4);
    putU32(p + 16, kDataSize);
    putU16(p + 20, kVersion);
    putU16(p + 22, kEntries);
    std::memcpy(p + kHeaderBytes, palette, kPaletteBytes);
    return out;
}

ReadResult decode(const uint8_t* data, size_t size, uint8_t palette[kPaletteBytes])
{
    // The size must be exact, so both 1047 and 1049 bytes are rejected.
    if (!data || size != kFileBytes)
        return ReadResult::NotAPalette;
    const bool wellFormed = std::memcmp(data, "RIFF", 4) == 0 && getU32(data + 4) == kRiffSize
        && std::memcmp(data + 8, "PAL ", 4) == 0 && std::memcmp(data + 12, "data", 4) == 0
        && getU32(data + 16) == kDataSize && getU16(data + 20) == kVersion && getU16(data + 22) == kEntries;
    if (!wellFormed)
        return ReadResult::NotAPalette;
    // Reached only after every check has passed, which is why `palette` is never partly written.
    std::memcpy(palette, data + kHeaderBytes, kPaletteBytes);
    return ReadResult::Ok;
}

ReadResult read(const QString& path, uint8_t palette[kPaletteBytes])
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::CannotOpen;
    // One byte more than a palette file holds tells a longer file from a complete one.
    const QByteArray bytes = file.read(kFileBytes + 1);
    return decode(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()), palette);
}

bool write(const QString& path, const uint8_t palette[kPaletteBytes])
{
    QString error;
    // The error text is dropped; the caller only gets true or false. `encodeName` turns the path
    // into local 8-bit bytes.
    return zt::replaceFileContent(QFile::encodeName(path), encode(palette), &error);
}

QString saveName(const QString& chosen)
{
    // Only the last path component is examined. For example, "dir.v2/name" becomes
    // "dir.v2/name.pal", "name." becomes "name..pal", and "a.b.c" stays as it is.
    const QString fileName = QFileInfo(chosen).fileName();
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot == fileName.size() - 1)
        return chosen + QStringLiteral(".pal");
    return chosen;
}

} // namespace palettefile
