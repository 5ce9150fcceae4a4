// Finds plug-in files in the module directory, opens them and resolves their entry points.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "QLibrary.h"

class ZTModuleHandler {
public:
    enum Kind { Loaders = 0, Savers = 1, Transitions = 2, VideoEffects = 3, Imports = 4, Exports = 5, VideoPaths = 6 };

    ZTModuleHandler();
    explicit ZTModuleHandler(int kind);
    explicit ZTModuleHandler(const char* pattern);
    ~ZTModuleHandler();

    ZTModuleHandler(const ZTModuleHandler&) = delete;
    ZTModuleHandler& operator=(const ZTModuleHandler&) = delete;

    // Starts a listing of the module directory for one kind (0..6) or a file-name pattern.
    void initGetNextModule(int kind);
    void initGetNextModule(const char* pattern);

    // The next plug-in path of the listing; the empty text after the last one, for ever.
    QString getNextModule();

    // A library for `path`, or null when it cannot be opened. The caller owns it.
    zt::QLibrary* openLibFromName(const char* path);

    // Entry `index` (0..15) of `lib`, or null.
    void* getFunctionFromLib(zt::QLibrary* lib, int index);

    // The first loader (by file name, case ignored) whose isProject accepts the open file;
    // null when none does. The caller owns the library.
    zt::QLibrary* getModuleLibForFile(int fd);

    // The file-name pattern of a kind, or null for an unknown kind.
    static const char* patternForKind(int kind);
    // The symbol name of entry `index`, or null.
    static const char* entryName(int index);

private:
    void startListing();

    bool listingStarted = false;
    QString pattern;
    int index = 0;
    std::unique_ptr<QStringList> listing;
};
