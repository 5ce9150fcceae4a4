/*
 * Helpers shared by the scripted loaders. They read the head of a file by offset, check its magic,
 * split the text into key=value lines, parse number lists, fill an error record and paint a
 * picture with one byte value.
 */
#include "ScriptedLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zt::test::scripted {

std::string readHead(int fd, size_t limit)
{
    std::string text;
    char chunk[4096];
    off_t at = 0;
    while (text.size() < limit) {
        // pread reads at an explicit offset, so the descriptor's own position is never moved; each
        // read asks for no more than the room left under limit.
        const ssize_t got = pread(fd, chunk, std::min(sizeof chunk, limit - text.size()), at);
        // Zero means end of file and -1 a read error; both end the loop with whatever was read so
        // far.
        if (got <= 0)
            break;
        text.append(chunk, size_t(got));
        at += got;
    }
    return text;
}

bool startsWith(int fd, std::string_view magic)
{
    std::string head(magic.size(), '\0');
    // A file shorter than the magic gives a short read and counts as no match.
    return pread(fd, head.data(), head.size(), 0) == ssize_t(head.size()) && head == magic;
}

bool forEachSetting(const std::string& text, std::string_view magic, const Setting& apply)
{
    if (text.compare(0, magic.size(), magic) != 0)
        return false;
    size_t pos = magic.size();
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        // When the last line has no newline, pos ends one past the size and the loop stops. With
        // magic "M\n", the text "M\na=1\nk=a=b\nx" calls apply("a","1") and apply("k","a=b"), and
        // skips "x".
        pos = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        apply(line.substr(0, eq), line.substr(eq + 1));
    }
    return true;
}

std::vector<uint32_t> numberList(const std::string& text, int base)
{
    std::vector<uint32_t> values;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        values.push_back(uint32_t(std::strtoul(p, &end, base)));
        if (end == p)
            break;
        // Only a comma is stepped over; any other character is left to the next strtoul, which
        // skips leading white space itself.
        p = (*end == ',') ? end + 1 : end;
    }
    return values;
}

ErrorInfo* refuse(ErrorInfo& error, const char* message)
{
    // Zeroing first clears every field that is not set here. snprintf then cuts the message to the
    // field and always ends it with a zero.
    std::memset(&error, 0, sizeof error);
    std::snprintf(error.message, sizeof error.message, "%s", message);
    error.severity = ZT_SEVERITY_ERROR;
    return &error;
}

void fillPicture(const DisplayData* picture, int value)
{
    if (!picture || !picture->pixels)
        return;
    for (uint32_t y = 0; y < picture->height; ++y)
        std::memset(picture->pixels + size_t(y) * picture->bytesPerLine, value, picture->bytesPerLine);
}

} // namespace zt::test::scripted
