// The text callback savers get for their option dialogs: they load a locale file of their own
// (id -1, name in the buffer), ask for entries by number, and release it (id -2).
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDescriptor.h"
#include "InstallPaths.h"
#include "LVLocaleHandler.h"
#include "language.h"

namespace zt {
namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// White space of the POSIX locale except the blank: these end a text, a blank does not.
bool endsText(unsigned char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The value of a digit run compared with a wanted id. A run too long for the work buffer, or
// too large for an id, matches nothing.
bool runEquals(const char* run, std::size_t length, int32_t id)
{
    if (id < 0 || length >= kLocaleWorkBuffer)
        return false;
    int64_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        value = value * 10 + (run[i] - '0');
        if (value > id)
            return false;
    }
    return value == id;
}

void copyCapped(char* buffer, const char* from, std::size_t length)
{
    if (length > kLocaleTextMax)
        length = kLocaleTextMax;
    std::memcpy(buffer, from, length);
    buffer[length] = 0;
}

struct LoadedLocale {
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    bool loaded = false;

    void release()
    {
        text.reset();
        size = 0;
        loaded = false;
    }
};

LoadedLocale& loadedLocale()
{
    static LoadedLocale locale;
    return locale;
}

// Reads the whole file, or nothing: an unopenable, odd or oversized file loads nothing.
void loadLocale(LoadedLocale& locale, const char* name)
{
    const std::string directory = QFile::encodeName(localeDirectory()).toStdString();
    const std::size_t nameLength = strnlen(name, kLocaleWorkBuffer);
    if (directory.size() + nameLength >= kLocaleWorkBuffer)
        return;
    const std::string path = directory + std::string(name, nameLength);

    // Non-blocking so that a pipe of that name cannot stall the dialog; regular files ignore it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
        || static_cast<uint64_t>(info.st_size) > kLocaleFileMaxBytes)
        return;

    const auto size = static_cast<std::size_t>(info.st_size);
    auto text = std::make_unique<char[]>(size > 0 ? size : 1);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.get(), text.get() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        if (n == 0)
            break; // the file shrank meanwhile: keep what is there
        got += static_cast<std::size_t>(n);
    }
    locale.text = std::move(text);
    locale.size = got;
    locale.loaded = true;
}

} // namespace

void findLocaleText(const char* text, std::size_t size, int32_t id, char* buffer)
{
    std::size_t pos = 0;
    while (pos < size) {
        while (pos < size && !isDigit(static_cast<unsigned char>(text[pos])))
            ++pos;
        const std::size_t start = pos;
        while (pos < size && isDigit(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos == start)
            break;
        if (!runEquals(text + start, pos - start, id) || pos >= size || text[pos] != ':')
            continue;
        // The colon and the one character after it (normally a blank) are never part of the text.
        std::size_t from = pos + 2;
        if (from > size)
            from = size;
        std::size_t end = from;
        while (end < size && end - from < kLocaleTextMax && !endsText(static_cast<unsigned char>(text[end])))
            ++end;
        copyCapped(buffer, text + from, end - from);
        return;
    }
    copyCapped(buffer, kStringIdNotFound, std::strlen(kStringIdNotFound));
}

} // namespace zt

extern "C" void LVLocaleHandler(int id, char* buffer)
{
    zt::LoadedLocale& locale = zt::loadedLocale();
    if (id == -1) {
        locale.release();
        if (!buffer)
            return;
        try {
            zt::loadLocale(locale, buffer);
        } catch (...) {
            // Out of memory: nothing loaded, and nothing may escape into the plug-in.
            locale.release();
        }
        return;
    }
    if (id == -2) {
        locale.release();
        return;
    }
    if (!buffer)
        return;
    if (!locale.loaded) {
        std::strcpy(buffer, zt::kLocaleFileNotFound);
        return;
    }
    zt::findLocaleText(locale.text.get(), locale.size, id, buffer);
}
