/*
 * Saves and restores a saver's option values. Each object in the plug-in's group chains becomes a
 * pair of little-endian 32-bit numbers, its type and its value, and on reading a value is taken
 * back only when the stored type still matches the object's. A relative file name resolves inside
 * the user's options folder; the folders on that path are created private and refused if one is a
 * symbolic link. While the user has no file there, the working folder's file is read instead.
 * restoreModuleOptions fetches the description, fills it from the file, and then calls
 * setModuleGUIResult20 so the saver takes the values.
 */
#include "save/ModuleConfigFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "language.h"
#include "config/FileReplace.h"
#include "config/ztconfig.h"

namespace zt {

namespace {

// The lowest byte comes first whatever the host's byte order, so -2 gives FE FF FF FF.
void putLE(QByteArray& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Reverses putLE. The caller must make sure four bytes are there to read.
int32_t getLE(const char* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(p[i])) << (8 * i);
    return int32_t(v);
}

// What the object's widget can show of `value`.
int32_t heldToWidget(const GTMGUIObject& o, int32_t value)
{
    switch (o.type) {
    case GTOBJECT_TYPE_NUMERIC:
        // When the limits are crossed, the upper limit is raised to the minimum: with minimum 5
        // and maximum 3, every value is held to 5.
        return std::clamp(value, o.minimum, std::max(o.minimum, o.maximum));
    case GTOBJECT_TYPE_CHECKBOX:
        return value != 0 ? 1 : 0;
    case GTOBJECT_TYPE_LIST: {
        // An entry counts only if it is both present and within maxCount. With 3 items and
        // maxCount 5, a stored 7 becomes 2; with no entries the value is 0.
        const int shown = std::min(int(optionListItems(o).size()), std::max(o.maxCount, 0));
        return shown > 0 ? std::clamp(value, 0, shown - 1) : 0;
    }
    default:
        return value;
    }
}

QByteArray configFileName(const GTMGUI& description)
{
    // strnlen keeps the read inside the fixed array even when it has no terminating zero.
    return QByteArray(description.configFile, int(strnlen(description.configFile, sizeof description.configFile)));
}

// The user's folder for option files.
QByteArray optionsFolder()
{
    return inUserHome(".zoetra");
}

// The folders from `top` down to the one that holds `path`; none when `path` lies outside `top`.
QList<QByteArray> foldersFor(const QByteArray& path, const QByteArray& top)
{
    QList<QByteArray> folders;
    // With top ~/.zoetra and path ~/.zoetra/config/svrlzw.cfg, this yields ~/.zoetra and then
    // ~/.zoetra/config. The search past the last slash returns -1, which ends the loop.
    if (path.startsWith(top + '/'))
        for (qsizetype slash = top.size(); slash > 0; slash = path.indexOf('/', slash + 1))
            folders << path.left(slash);
    return folders;
}

bool isLink(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Creates the folders from `top` down to the one that holds `path`, private to the user. None
// may be a symbolic link: the file would land wherever it points.
bool makeFoldersFor(const QByteArray& path, const QByteArray& top, QString* error)
{
    for (const QByteArray& folder : foldersFor(path, top)) {
        // A folder that already exists counts as made, so it is the link test below that rejects
        // one that is a link. Mode 0700 applies only to folders created here.
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
            *error = QFile::decodeName(folder) + QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (isLink(folder)) {
            *error = QFile::decodeName(folder) + QLatin1String(": a symbolic link, not a folder");
            return false;
        }
    }
    return true;
}

bool exists(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

} // namespace

void forEachOptionObject(GTMGUI& description, const std::function<void(GTMGUIGroup&, GTMGUIObject&)>& visit)
{
    int groups = 0;
    int objects = 0;
    // The object counter is shared across all groups, so at most 1024 objects are visited in
    // total, not per group.
    for (GTMGUIGroup* g = description.groups; g && groups < kMaxOptionGroups; g = g->next, ++groups)
        for (GTMGUIObject* o = g->objects; o && objects < kMaxOptionObjects; o = o->next, ++objects)
            visit(*g, *o);
}

QStringList optionListItems(const GTMGUIObject& o)
{
    QStringList items;
    if (!o.items)
        return items;
    // Items sit in fixed slots of ZT_GTMGUI_ITEM_SIZE bytes, and a slot whose first byte is zero
    // ends the list.
    for (int i = 0; i < kMaxOptionObjects && o.items[size_t(i) * ZT_GTMGUI_ITEM_SIZE]; ++i) {
        const char* item = o.items + size_t(i) * ZT_GTMGUI_ITEM_SIZE;
        items << QString::fromLatin1(item, int(strnlen(item, ZT_GTMGUI_ITEM_SIZE)));
    }
    return items;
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
        if (at + 8 > bytes.size()) {
            // Setting `at` to the end makes every later visit return here as well.
            at = bytes.size();
            return;
        }
        const int32_t type = getLE(bytes.constData() + at);
        // A pair is consumed even when its type differs, so one changed object does not shift the
        // pairs of the objects after it.
        if (type == o.type)
            o.value = heldToWidget(o, getLE(bytes.constData() + at + 4));
        at += 8;
    });
}

QByteArray moduleConfigPath(const GTMGUI& description)
{
    const QByteArray name = configFileName(description);
    if (name.isEmpty() || name.startsWith('/'))
        return name;
    const QByteArray folder = optionsFolder();
    // A name with any `..` component is refused, so a name such as ../x cannot lead out of the
    // folder.
    if (folder.isEmpty() || name.split('/').contains(".."))
        return {};
    return folder + '/' + name;
}

bool writeModuleConfig(GTMGUI& description, QString* error)
{
    const QByteArray path = moduleConfigPath(description);
    if (path.isEmpty()) {
        *error = configFileName(description).isEmpty()
            ? QStringLiteral("the saver names no options file")
            : QStringLiteral("no folder of the user's own for ") + QFile::decodeName(configFileName(description));
        return false;
    }
    if (!makeFoldersFor(path, optionsFolder(), error))
        return false;
    if (!replaceFileContent(path, moduleConfigBytes(description), error, LinkPolicy::Refuse)) {
        *error = QFile::decodeName(path) + QLatin1String(": ") + *error;
        return false;
    }
    return true;
}

void readModuleConfig(GTMGUI& description)
{
    const QByteArray name = configFileName(description);
    if (name.isEmpty())
        return;
    QByteArray path = moduleConfigPath(description);
    // For an absolute name this fallback gives the same path.
    if (path.isEmpty() || !exists(path))
        path = name; // the working folder's, until the user has one
    QByteArray bytes;
    // Only as many pairs as the description has objects are ever used.
    if (readFileStart(path, qsizetype(kMaxOptionObjects) * 8, &bytes))
        applyModuleConfig(description, bytes);
}

void restoreModuleOptions(const SaverEntries& saver)
{
    // Both entry points are needed: one provides the description to fill, the other hands the
    // filled description to the saver.
    if (!saver.moduleGUI20 || !saver.setModuleGUIResult20)
        return;
    GTMGUI* description = saver.moduleGUI20(int32_t(language), LVLocaleHandler);
    if (!description)
        return;
    readModuleConfig(*description);
    // This runs only after the file has been applied, so the saver takes the file's values.
    saver.setModuleGUIResult20();
}

} // namespace zt
