// Any bytes as a locale file, asked for any id: the answer is a text of the file (at most
// 39 characters) or "STRING-ID NOT FOUND!", and nothing is read or written out of bounds.
// Input: 4 bytes id (little-endian), then the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "InstallPaths.h"
#include "LVLocaleHandler.h"
#include "language.h"

namespace {

QTemporaryDir& root()
{
    static QTemporaryDir dir;
    static const bool ready = [] {
        if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("locales")))
            std::abort();
        zt::setInstallRootForTesting(dir.path());
        return true;
    }();
    (void)ready;
    return dir;
}

void check(const uint8_t* file, std::size_t size, const char* field)
{
    const void* zero = std::memchr(field, 0, 40);
    if (!zero)
        std::abort();
    const std::size_t length = static_cast<const char*>(zero) - field;
    if (length == 0 || std::strcmp(field, zt::kStringIdNotFound) == 0)
        return;
    if (!memmem(file, size, field, length))
        std::abort();
}

// A field of exactly 40 bytes, as the smallest a plug-in passes, so overruns are caught.
void ask(int32_t id, const uint8_t* file, std::size_t size)
{
    if (id == -1 || id == -2)
        return; // commands, not look-ups: -1 takes a file name
    auto field = std::make_unique<char[]>(40);
    std::memset(field.get(), '#', 40);
    LVLocaleHandler(id, field.get());
    check(file, size, field.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    int32_t id;
    std::memcpy(&id, data, 4);
    const uint8_t* file = data + 4;
    const std::size_t fileSize = size - 4;

    // Straight on the bytes, in a copy of exactly their size.
    auto exact = std::make_unique<char[]>(fileSize);
    std::memcpy(exact.get(), file, fileSize);
    auto field = std::make_unique<char[]>(40);
    zt::findLocaleText(exact.get(), fileSize, id, field.get());
    check(file, fileSize, field.get());

    // Through the callback, as a plug-in calls it.
    {
        QFile out(root().path() + QStringLiteral("/locales/fuzz.loc"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char*>(file), qint64(fileSize));
    }
    char name[] = "fuzz.loc";
    LVLocaleHandler(-1, name);
    ask(id, file, fileSize);
    ask(id & 0xFF, file, fileSize); // small ids find entries in random bytes far more often
    LVLocaleHandler(-2, nullptr);
    return 0;
}
