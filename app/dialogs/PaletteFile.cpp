#include "dialogs/PaletteFile.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "config/FileReplace.h"

namespace palettefile {

namespace {

constexpr uint32_t kRiffSize = kFileBytes - 8;        // everything after the size field
constexpr uint32_t kDataSize = 4 + kPaletteBytes;     // version, count, entries
constexpr uint16_t kVersion = 0x0300;
constexpr uint16_t kEntries = 256;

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

// The palette out of the first `headSize` bytes of a file of `fileSize` bytes.
ReadResult decodeHead(const uint8_t* head, size_t headSize, uint64_t fileSize, uint8_t palette[kPaletteBytes],
                      int* entries)
{
    if (!head || headSize < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "PAL ", 4) != 0)
        return ReadResult::NotAPalette;
    // The form fills the file, a pad byte behind an odd size allowed.
    const uint64_t form = getU32(head + 4);
    if (fileSize != form + 8 && !(form % 2 == 1 && fileSize == form + 9))
        return ReadResult::NotAPalette;
    // Chunks that come before "data" (a LIST/INFO chunk) are stepped over; every chunk lies
    // within the form, and each step moves on by at least a chunk header, so the walk ends.
    const uint64_t formEnd = form + 8;
    uint64_t at = 12;
    uint32_t chunk = 0;
    for (;;) {
        if (at + 8 > formEnd || at + 8 > headSize)
            return ReadResult::NotAPalette;
        chunk = getU32(head + at + 4);
        if (at + 8 + chunk > formEnd)
            return ReadResult::NotAPalette;
        if (std::memcmp(head + at, "data", 4) == 0)
            break;
        at += 8 + uint64_t(chunk) + chunk % 2; // chunks start on even offsets
    }
    // The chunk holds exactly its entries.
    if (at + 12 > headSize)
        return ReadResult::NotAPalette;
    const uint8_t* data = head + at + 8;
    const uint32_t count = getU16(data + 2);
    if (getU16(data) != kVersion || count == 0 || chunk != 4 + 4 * count)
        return ReadResult::NotAPalette;
    const size_t taken = std::min<size_t>(count, 256);
    if (headSize < at + 12 + 4 * taken)
        return ReadResult::NotAPalette;
    std::memcpy(palette, data + 4, 4 * taken);
    if (entries)
        *entries = int(taken);
    return ReadResult::Ok;
}

} // namespace

QByteArray encode(const uint8_t palette[kPaletteBytes])
{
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

ReadResult decode(const uint8_t* data, size_t size, uint8_t palette[kPaletteBytes], int* entries)
{
    return decodeHead(data, size, size, palette, entries);
}

ReadResult read(const QString& path, uint8_t palette[kPaletteBytes])
{
    // The entries are looked for in the file's start only; its length is checked against its sizes.
    QByteArray head;
    qint64 fileSize = 0;
    if (!zt::readFileStart(QFile::encodeName(path), qsizetype(kReadBytes), &head, &fileSize))
        return ReadResult::CannotOpen;
    return decodeHead(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()), uint64_t(fileSize),
                      palette, nullptr);
}

bool write(const QString& path, const uint8_t palette[kPaletteBytes])
{
    QString error;
    return zt::replaceFileContent(QFile::encodeName(path), encode(palette), &error);
}

QString saveName(const QString& chosen)
{
    const QString fileName = QFileInfo(chosen).fileName();
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot < 0 || dot == fileName.size() - 1)
        return chosen + QStringLiteral(".pal");
    return chosen;
}

} // namespace palettefile
