// The saver plug-ins of the module directory: a host copy of each description they give, the
// libraries those copies came from (open while this object lives), and the order the save
// dialog lists them in.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include <zoetra/plugin_api.h>

#include "PluginEntries.h"
#include "QLibrary.h"

namespace zt {

class SaverModules {
public:
    struct Module {
        ModuleInfo info{};   // host copy; info.library is the library below
        SaverEntries entries;
        QString name;
        QStringList codecs;
    };

    // Lists every saver file of the module directory.
    SaverModules();
    ~SaverModules();

    SaverModules(const SaverModules&) = delete;
    SaverModules& operator=(const SaverModules&) = delete;

    // In the order the files and their description chains were found.
    const std::vector<Module>& modules() const { return found; }

    // Positions into modules() in the list's order: ascending without regard to case, a name
    // equal to an earlier one going before it.
    std::vector<int> listOrder() const;

    // Where `name` goes into `names` (kept in list order): before the first entry that
    // compares greater than or equal to it without regard to case, else at the end.
    static int insertPosition(const QStringList& names, const QString& name);

private:
    std::vector<std::unique_ptr<zt::QLibrary>> libraries;
    std::vector<Module> found;
};

} // namespace zt
