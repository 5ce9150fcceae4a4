// The look-up behind LVLocaleHandler (language.h), apart from the file handling so it can be
// driven on bytes directly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt {

// The callback has no length argument; the smallest field a plug-in hands it is 40 bytes.
inline constexpr std::size_t kLocaleTextMax = 39;
// Paths and digit runs are limited as they were with the 300-character work buffer.
inline constexpr std::size_t kLocaleWorkBuffer = 300;
// A locale file is a few hundred bytes; anything far larger is not one.
inline constexpr std::size_t kLocaleFileMaxBytes = 4u << 20;

inline constexpr const char* kLocaleFileNotFound = "LOCALE-FILE NOT FOUND!";
inline constexpr const char* kStringIdNotFound = "STRING-ID NOT FOUND!";

// Copies the text of entry `id` of a loaded locale text of `size` bytes into `buffer`
// (at most kLocaleTextMax characters and a zero), or kStringIdNotFound.
void findLocaleText(const char* text, std::size_t size, int32_t id, char* buffer);

} // namespace zt
