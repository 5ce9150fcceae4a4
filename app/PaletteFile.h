// RIFF palette files ("*.pal"): a "PAL " form with one "data" chunk holding a logical palette
// of 256 entries of red, green, blue and a flag byte. Pure reading and writing; no widgets.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

namespace palettefile {

inline constexpr size_t kPaletteBytes = 1024; // 256 entries of 4 bytes
inline constexpr size_t kHeaderBytes = 24;
inline constexpr size_t kFileBytes = kHeaderBytes + kPaletteBytes;

enum class ReadResult { Ok, CannotOpen, NotAPalette };

// The whole file for a palette.
QByteArray encode(const uint8_t palette[kPaletteBytes]);

// Takes the palette out of a file's bytes. Only a complete, undamaged 256-entry palette file
// is taken; anything else answers NotAPalette and leaves `palette` untouched, so a bad file
// can never half-replace the colours.
ReadResult decode(const uint8_t* data, size_t size, uint8_t palette[kPaletteBytes]);

// Reads the file at `path` into `palette` (untouched unless Ok).
ReadResult read(const QString& path, uint8_t palette[kPaletteBytes]);

// Writes the palette through a temporary file that replaces `path` only when complete, so a
// failed write leaves an existing file as it was. True on success.
bool write(const QString& path, const uint8_t palette[kPaletteBytes]);

// The name a palette is saved under: ".pal" appended when nothing follows the file name's
// first dot (or it has none). Dots in directory names do not count.
QString saveName(const QString& chosen);

} // namespace palettefile
