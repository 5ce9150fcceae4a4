// What the scripted test loaders share: each reads a text file that starts with its own magic
// line and continues with key=value lines, and answers the host from what they say. The loaders
// keep their own formats and records; this is only the reading and the common answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <zoetra/plugin_api.h>

namespace zt::test::scripted {

// The first `limit` bytes of the file at the most (fewer at its end or on a read error).
std::string readHead(int fd, size_t limit);

// Whether the file's first bytes are `magic`; what isProject answers.
bool startsWith(int fd, std::string_view magic);

using Setting = std::function<void(const std::string& key, const std::string& value)>;

// Calls `apply` for every line of `text` after `magic` that holds a '=' (the key before the first
// one, the value after it), in order. False, without a call, when `text` does not start with
// `magic`.
bool forEachSetting(const std::string& text, std::string_view magic, const Setting& apply);

// A comma-separated list of numbers in `base` (0: C notation); stops at the first non-number.
std::vector<uint32_t> numberList(const std::string& text, int base = 0);

// The list's entry for a record, or `otherwise` where the list is shorter.
inline uint32_t at(const std::vector<uint32_t>& list, size_t index, uint32_t otherwise)
{
    return index < list.size() ? list[index] : otherwise;
}

// Fills `error` as an error-severity refusal with `message` and hands it back for initProject.
ErrorInfo* refuse(ErrorInfo& error, const char* message);

// Sets every byte of the picture's rows to `value`; nothing when there is no picture.
void fillPicture(const DisplayData* picture, int value);

} // namespace zt::test::scripted
