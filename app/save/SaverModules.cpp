/*
 * Loads every saver library the module handler lists and keeps those with complete entry points.
 * Each record of such a library's description chain is copied into a Module owned here, whose info
 * points at the library, which stays open. listOrder then orders those modules for the dialog by
 * repeated case-blind insertion through insertPosition.
 */
#include "save/SaverModules.h"

#include <QFile>

#include <cstring>

#include "ZTModuleHandler.h"

namespace zt {

namespace {

// A plug-in's chain is outside code: it is followed this far at most.
constexpr int kMaxRecords = 256;

QString fieldText(const char* field, size_t width)
{
    // strnlen stops at the field's width, so a name that fills its field without a terminator is
    // still read within it.
    return QString::fromLatin1(field, int(strnlen(field, width)));
}

} // namespace

SaverModules::SaverModules()
{
    ZTModuleHandler handler;
    handler.initGetNextModule(ZTModuleHandler::Savers);
    for (QString path = handler.getNextModule(); !path.isEmpty(); path = handler.getNextModule()) {
        std::unique_ptr<zt::QLibrary> library(handler.openLibFromName(QFile::encodeName(path).constData()));
        if (!library)
            continue;
        const SaverEntries entries = resolveSaverEntries(library.get());
        // Savers missing a save entry are refused: the run calls them all without tests.
        if (!entries.moduleInfo || !entries.complete())
            continue;
        int records = 0;
        for (const ModuleInfo* m = entries.moduleInfo(); m && records < kMaxRecords; m = m->next, ++records) {
            Module copy;
            std::memcpy(&copy.info, m, sizeof copy.info);
            // The copy is cut from the plug-in's chain and tied to this library; the unique_ptr
            // keeps the same address once it is moved into libraries.
            copy.info.next = nullptr;
            copy.info.library = library.get();
            copy.entries = entries;
            copy.name = fieldText(m->name, sizeof m->name);
            for (int i = 0; i < ZT_MODULE_CODEC_NAMES && m->codecNames[i][0]; ++i)
                copy.codecs << fieldText(m->codecNames[i], ZT_MODULE_CODEC_NAME_SIZE);
            found.push_back(copy);
        }
        // A library that described nothing is closed at once.
        if (records > 0)
            libraries.push_back(std::move(library));
    }
}

SaverModules::~SaverModules() = default;

int SaverModules::insertPosition(const QStringList& names, const QString& name)
{
    const QByteArray key = name.toLatin1();
    for (int i = 0; i < names.size(); ++i)
        if (qstricmp(names[i].toLatin1().constData(), key.constData()) >= 0)
            return i;
    return int(names.size());
}

std::vector<int> SaverModules::listOrder() const
{
    QStringList names;
    std::vector<int> order;
    for (int i = 0; i < int(found.size()); ++i) {
        // Example: names b, A, a found in that order give order 0, then 1 0, then 2 1 0, since an
        // equal name goes before the one already placed.
        const int at = insertPosition(names, found[size_t(i)].name);
        names.insert(at, found[size_t(i)].name);
        order.insert(order.begin() + at, i);
    }
    return order;
}

} // namespace zt
