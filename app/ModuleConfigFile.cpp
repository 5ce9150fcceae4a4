/*
 * Saves and restores the option values of a saver's description. `forEachOptionObject` fixes a
 * single order of objects, and both `moduleConfigBytes` and `applyModuleConfig` follow it, so
 * stored pairs line up with objects by position. Writing goes through `QSaveFile`. Reading passes
 * at most as many bytes as the object limit can use.
 */
#include "ModuleConfigFile.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace zt {

namespace {

// Least significant byte first. For example, 0x01020304 is stored as 04 03 02 01, and -1 as FF FF
// FF FF.
void putLE(QByteArray& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The caller must provide four readable bytes at `p`.
int32_t getLE(const char* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(p[i])) << (8 * i);
    return int32_t(v);
}

} // namespace

void forEachOptionObject(GTMGUI& description, const std::function<void(GTMGUIGroup&, GTMGUIObject&)>& visit)
{
    int groups = 0;
    int objects = 0;
    // `objects` is not reset per group, so the 1024 limit covers all groups together.
    for (GTMGUIGroup* g = description.groups; g && groups < kMaxOptionGroups; g = g->next, ++groups)
        for (GTMGUIObject* o = g->objects; o && objects < kMaxOptionObjects; o = o->next, ++objects)
            visit(*g, *o);
}

QByteArray moduleConfigBytes(GTMGUI& description)
{
    QByteArray out;
    forEachOptionObject(description, [&](GTMGUIGroup&, GTMGUIObject& o) {
        putLE(out, o.type);
        putLE(out, o.value);
    });
    return out;
}

void applyModuleConfig(GTMGUI& description, const QByteArray& bytes)
{
    qsizetype at = 0;
    forEachOptionObject(description, [&](GTMGUIGroup&, GTMGUIObject& o) {
        // Setting `at` to the end makes every later object skip as well.
        if (at + 8 > bytes.size()) {
            at = bytes.size();
            return;
        }
        const int32_t type = getLE(bytes.constData() + at);
        // A pair whose type no longer matches is skipped, but `at` still advances by 8, so later
        // pairs stay aligned with their objects.
        if (type == o.type)
            o.value = getLE(bytes.constData() + at + 4);
        at += 8;
    });
}

QString moduleConfigPath(const GTMGUI& description)
{
    // `strnlen` over the array's size reads a name without a terminator within bounds.
    // `decodeName` turns the local 8-bit bytes into a path.
    return QFile::decodeName(QByteArray(description.configFile, int(strnlen(description.configFile, sizeof description.configFile))));
}

bool writeModuleConfig(GTMGUI& description)
{
    const QString path = moduleConfigPath(description);
    if (path.isEmpty())
        return false;
    // `QSaveFile` writes to a temporary file and replaces the target only on `commit`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = moduleConfigBytes(description);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void readModuleConfig(GTMGUI& description)
{
    const QString path = moduleConfigPath(description);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Only as many pairs as the description has objects are ever used.
    const QByteArray bytes = file.read(qint64(kMaxOptionObjects) * 8);
    applyModuleConfig(description, bytes);
}

} // namespace zt
