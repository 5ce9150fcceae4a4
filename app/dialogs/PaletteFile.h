// RIFF palette files ("*.pal"): a "PAL " form with a "data" chunk holding a logical palette,
// entries of red, green, blue and a flag byte; the program writes all 256. Pure reading and
// writing; no widgets.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

namespace palettefile {

inline constexpr size_t kPaletteBytes = 1024; // 256 entries of 4 bytes
inline constexpr size_t kHeaderBytes = 24;
inline constexpr size_t kFileBytes = kHeaderBytes + kPaletteBytes;
// How much of a file is read: room for the chunks other programs put before "data" (a LIST/INFO
// chunk of names and comments) and for the entries behind them.
inline constexpr size_t kReadBytes = 64 * 1024;

enum class ReadResult { Ok, CannotOpen, NotAPalette };

// The whole file for a palette.
QByteArray encode(const uint8_t palette[kPaletteBytes]);

// Takes the palette out of a file's bytes: a "PAL " form whose first "data" chunk holds version
// 0x0300, the number of entries and the entries. Chunks before it are stepped over, those after
// it are not looked at. Up to 256 entries are taken and the entries after them keep their bytes.
// A file whose sizes do not agree with each other and with its length, or whose chunks run past
// the form, is damaged: NotAPalette, and `palette` is left untouched, so a bad file never
// half-replaces the colours. `entries`, when given, receives the number of entries taken.
ReadResult decode(const uint8_t* data, size_t size, uint8_t palette[kPaletteBytes], int* entries = nullptr);

// Reads the file at `path` into `palette` (untouched unless Ok). Only a regular file is read: a
// named pipe or a device would keep the reader waiting. Entries that end beyond the first
// kReadBytes of the file are not looked for: NotAPalette.
ReadResult read(const QString& path, uint8_t palette[kPaletteBytes]);

// Writes the palette through a temporary file that replaces `path` only when complete, so a
// failed write leaves an existing file as it was; where the folder takes no new file, a writable
// file is written in place. A file without write permission is never replaced. True on success.
bool write(const QString& path, const uint8_t palette[kPaletteBytes]);

// The name a palette is saved under: ".pal" appended when nothing follows the file name's
// first dot (or it has none). Dots in directory names do not count.
QString saveName(const QString& chosen);

} // namespace palettefile
