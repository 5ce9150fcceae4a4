/*
 * Lists plug-in files of one kind in the module directory and walks them in a fixed order.
 * initGetNextModule() stores a pattern, resets the cursor and builds the whole listing at once.
 * getNextModule() then hands out one absolute path per call. Libraries are opened through
 * zt::QLibrary and their entries are looked up by index in a name table. getModuleLibForFile()
 * combines these steps to pick the first loader that accepts a file.
 */
#include "ZTModuleHandler.h"

#include <zoetra/plugin_api.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InstallPaths.h"
#include "PluginEntries.h"

namespace {

// This table is indexed by Kind, so its order must match the enum. Any part before a slash names a
// subdirectory of the module directory.
const char* const kKindPatterns[] = {
    "libldr*.so",
    "libsvr*.so",
    "libvidtrans/trn*.so",
    "libvideofx/vfx*.so",
    "libimports/imp*.so",
    "libexports/exp*.so",
    "libvidpath/vpt*.so",
};

// This table is indexed by entry number. Moving a name changes which exported symbol that index
// resolves to.
const char* const kEntryNames[ENTRY_COUNT] = {
    "isProject",       "initProject",  "exNextFrame",      "initDecodeFrame",
    "decodeFrame",     "setTimecode",  "decodeAudio",      "moduleInfo",
    "checkProjectData", "initEncodeFrame", "encodeFrame",  "endEncodeFrame",
    "moduleGUI",       "setModuleGUIResult", "generateTransition", "transitionInfo",
};

// ASCII letters compared without regard to case, ties broken byte by byte, so the order of
// the loader search never depends on the user's locale.
int asciiCaseCompare(const QByteArray& a, const QByteArray& b)
{
    // For example, "libLdrB.so" against "libldra.so" differs first at 'b' versus 'a', so the
    // second name sorts first. When one name is a prefix of the other, the shorter one sorts
    // first.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        const unsigned char la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const unsigned char lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool nameLess(const QByteArray& a, const QByteArray& b)
{
    // Names that differ only in case fall back to a byte comparison, so "LibA.so" sorts before
    // "liba.so" and no two distinct names tie.
    const int c = asciiCaseCompare(a, b);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

ZTModuleHandler::ZTModuleHandler() = default;

ZTModuleHandler::ZTModuleHandler(int kind)
{
    initGetNextModule(kind);
}

ZTModuleHandler::ZTModuleHandler(const char* pattern)
{
    initGetNextModule(pattern);
}

ZTModuleHandler::~ZTModuleHandler() = default;

const char* ZTModuleHandler::patternForKind(int kind)
{
    if (kind < 0 || kind >= int(std::size(kKindPatterns)))
        return nullptr;
    return kKindPatterns[kind];
}

const char* ZTModuleHandler::entryName(int index)
{
    if (index < 0 || index >= ENTRY_COUNT)
        return nullptr;
    return kEntryNames[index];
}

void ZTModuleHandler::initGetNextModule(int kind)
{
    const char* p = patternForKind(kind);
    // An unknown kind becomes the empty pattern, which matches no directory entry, so the listing
    // is empty.
    initGetNextModule(p ? p : "");
}

void ZTModuleHandler::initGetNextModule(const char* newPattern)
{
    // With listingStarted false, the first getNextModule() returns entry 0 instead of advancing
    // first.
    listingStarted = false;
    index = 0;
    pattern = QString::fromLocal8Bit(newPattern ? newPattern : "");
    startListing();
}

void ZTModuleHandler::startListing()
{
    // A fresh list replaces the old one even when the directory cannot be opened, so a failed
    // listing yields nothing rather than stale paths.
    listing = std::make_unique<QStringList>();

    // A pattern may name a subdirectory of the module directory ("libvideofx/vfx*.so").
    QString dirPath = zt::moduleDirectory();
    QString namePattern = pattern;
    // For example, "libvideofx/vfx*.so" lists the libvideofx subdirectory of the module directory
    // for files matching "vfx*.so".
    const int slash = pattern.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        dirPath += QLatin1Char('/') + pattern.left(slash);
        namePattern = pattern.mid(slash + 1);
    }
    const QString absDir = QDir(dirPath).absolutePath();
    const QByteArray dirBytes = QFile::encodeName(absDir);
    const QByteArray patBytes = namePattern.toLocal8Bit();

    DIR* dir = opendir(dirBytes.constData());
    if (!dir)
        return;
    QList<QByteArray> names;
    while (dirent* entry = readdir(dir)) {
        // FNM_PERIOD keeps a wildcard from matching a leading dot, so hidden files are skipped.
        // After that, only readable regular files are kept, with stat following symlinks.
        if (fnmatch(patBytes.constData(), entry->d_name, FNM_PERIOD) != 0)
            continue;
        const QByteArray full = dirBytes + '/' + entry->d_name;
        struct stat st {};
        if (stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (access(full.constData(), R_OK) != 0)
            continue;
        names.append(QByteArray(entry->d_name));
    }
    closedir(dir);

    std::sort(names.begin(), names.end(), nameLess);
    for (const QByteArray& name : names)
        listing->append(absDir + QLatin1Char('/') + QFile::decodeName(name));
}

QString ZTModuleHandler::getNextModule()
{
    if (!listing)
        return QString();
    // The cursor advances before it is read, so the first call after a reset gets entry 0 and each
    // later call gets the next entry.
    if (listingStarted)
        ++index;
    else
        listingStarted = true;
    if (index < 0 || index >= listing->size()) {
        index = int(listing->size()); // stays past the end
        return QString();
    }
    return listing->at(index);
}

zt::QLibrary* ZTModuleHandler::openLibFromName(const char* path)
{
    auto lib = std::make_unique<zt::QLibrary>(path);
    // When opening fails the wrapper is deleted here, so callers only ever receive opened
    // libraries.
    return lib->isOpened() ? lib.release() : nullptr;
}

void* ZTModuleHandler::getFunctionFromLib(zt::QLibrary* lib, int entry)
{
    const char* name = entryName(entry);
    if (!name || !lib || !lib->isOpened())
        return nullptr;
    return lib->procAddress(name);
}

zt::QLibrary* ZTModuleHandler::getModuleLibForFile(int fd)
{
    // This restarts the handler's own listing, so any listing the caller was walking is lost.
    initGetNextModule(Loaders);
    for (QString path = getNextModule(); !path.isEmpty(); path = getNextModule()) {
        std::unique_ptr<zt::QLibrary> lib(openLibFromName(QFile::encodeName(path).constData()));
        if (!lib)
            continue;
        // A loader lacking an entry the host calls without a test is never chosen.
        const LoaderEntries entries = resolveLoaderEntries(lib.get());
        // isProject is called only after complete() confirms the required entries resolved. The
        // first match in sorted order wins, and each rejected library is freed when its unique_ptr
        // goes out of scope.
        if (entries.complete() && entries.isProject(fd) != 0)
            return lib.release();
    }
    return nullptr;
}
