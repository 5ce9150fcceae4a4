// The plug-in host: listing the module directory, opening libraries, resolving entries and
// choosing the loader for a file, against a temporary install root filled with test plug-ins.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <zoetra/plugin_api.h>

#include "QLibrary.h"
#include "TestInstallRoot.h"
#include "ZTModuleHandler.h"

namespace {

using zt::test::TestInstallRoot;
using zt::test::testPlugin;

// One entry of a module directory: a test plug-in copied under a name, a text file, or a
// directory.
struct Entry {
    // The kind of directory entry that fill creates; plugin is read only for Plugin entries.
    enum Type { Plugin, Text, Directory } type;
    const char* name;
    const char* plugin = nullptr; // Plugin: the built test plug-in's file name
};

Entry plugin(const char* name, const char* from) { return {Entry::Plugin, name, from}; }
Entry text(const char* name) { return {Entry::Text, name}; }
Entry directory(const char* name) { return {Entry::Directory, name}; }

void fill(TestInstallRoot& root, const std::vector<Entry>& entries)
{
    // Entries are made in the order given, so directory order never follows the listing order the
    // tests expect. A failed ASSERT_TRUE returns only from this helper: the remaining entries are
    // skipped, and the calling test goes on with the failure recorded.
    for (const Entry& e : entries) {
        switch (e.type) {
        case Entry::Plugin:
            root.addModule(testPlugin(e.plugin), QString::fromLatin1(e.name));
            break;
        case Entry::Text:
            root.writeModuleFile(QString::fromLatin1(e.name), "not a library\n");
            break;
        case Entry::Directory:
            ASSERT_TRUE(QDir(root.modules()).mkdir(QString::fromLatin1(e.name)));
            break;
        }
    }
}

std::vector<std::string> listing(ZTModuleHandler& handler)
{
    // getNextModule hands out full paths until it returns an empty string, which ends the loop.
    // After that the listing stays exhausted until it is started again.
    std::vector<std::string> names;
    for (QString path = handler.getNextModule(); !path.isEmpty(); path = handler.getNextModule())
        names.push_back(path.toStdString());
    return names;
}

// A file with the given text, open read-only.
class DataFile {
public:
    explicit DataFile(const std::string& content)
    {
        path = dir.path().toStdString() + "/data";
        // The temporary ofstream is destroyed at the end of this statement, so the content is
        // flushed and closed before the read-only open that follows. The directory, and the file
        // in it, go away with the object.
        std::ofstream(path) << content;
        fd = open(path.c_str(), O_RDONLY);
    }
    ~DataFile() { close(fd); }
    int fd = -1;

private:
    QTemporaryDir dir;
    std::string path;
};

// The file name of the library an entry address lies in.
std::string libraryOf(void* address)
{
    Dl_info where {};
    // dladdr maps an address to the shared object that contains it. A null address, a failed
    // lookup or a missing file name gives an empty string. A path with no slash is kept whole,
    // because npos + 1 wraps to 0.
    if (!address || !dladdr(address, &where) || !where.dli_fname)
        return {};
    const std::string path = where.dli_fname;
    return path.substr(path.rfind('/') + 1);
}

std::string chosenLoader(ZTModuleHandler& handler, int fd)
{
    // The handler returns the loader that accepts fd, or null when none does. The loader is named
    // by the library that its isProject entry lies in, and unique_ptr deletes the library object.
    std::unique_ptr<zt::QLibrary> lib(handler.getModuleLibForFile(fd));
    if (!lib)
        return "(none)";
    return libraryOf(handler.getFunctionFromLib(lib.get(), ENTRY_IS_PROJECT));
}

// Collects the debug messages sent while it lives.
class DebugMessages {
public:
    // The handler must be a plain function, so messages is static, and it outlives each collector;
    // tests clear it themselves. The previous handler is restored on destruction.
    DebugMessages() { previous = qInstallMessageHandler(&DebugMessages::handler); }
    ~DebugMessages() { qInstallMessageHandler(previous); }
    static inline std::vector<std::string> messages;

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) { messages.push_back(text.toStdString()); }
    QtMessageHandler previous;
};

TEST(ModuleListing, ListsReadableFilesMatchingThePatternByNameWithoutRegardToCase)
{
    TestInstallRoot root;
    fill(root, {
        plugin("libldrb.so", "libldraccept.so"),
        plugin("libldrA.so", "libldraccept.so"),
        text("libldr0junk.so"),
        directory("libldrdir.so"),
        plugin("LIBLDRX.SO", "libldraccept.so"),
        plugin("libsvrone.so", "libsvrone.so"),
        text("libldrnotes.txt"),
        plugin("libldrZ.so", "libldrscripted.so"),
    });
    // The expected order ignores case ('0' before 'A' before 'b' before 'Z'), but the name pattern
    // does not: LIBLDRX.SO is left out. The text file named like a loader is listed because only
    // its name and readability are checked, while the directory is not.
    const std::string dir = QDir(root.modules()).absolutePath().toStdString() + "/";

    struct Case {
        int kind;
        std::vector<std::string> expected;
    } cases[] = {
        {ZTModuleHandler::Loaders, {dir + "libldr0junk.so", dir + "libldrA.so", dir + "libldrb.so", dir + "libldrZ.so"}},
        {ZTModuleHandler::Savers, {dir + "libsvrone.so"}},
        {ZTModuleHandler::Transitions, {}},
    };
    ZTModuleHandler handler;
    for (const Case& c : cases) {
        handler.initGetNextModule(c.kind);
        EXPECT_EQ(listing(handler), c.expected) << "kind " << c.kind;
    }
    // initGetNextModule also takes a glob pattern; "lib*.txt" matches only the notes file.
    handler.initGetNextModule("lib*.txt");
    EXPECT_EQ(listing(handler), std::vector<std::string>{dir + "libldrnotes.txt"});
}

TEST(ModuleListing, StaysEmptyAfterTheLastEntryUntilRestarted)
{
    TestInstallRoot root;
    fill(root, {plugin("libldrA.so", "libldraccept.so"), plugin("libldrB.so", "libldraccept.so")});
    // The constructor that takes a kind starts a listing itself, so no initGetNextModule call is
    // needed.
    ZTModuleHandler handler(ZTModuleHandler::Loaders);
    EXPECT_EQ(listing(handler).size(), 2u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(handler.getNextModule().isEmpty());

    // A listing in progress starts over.
    handler.initGetNextModule(ZTModuleHandler::Loaders);
    // Restarting after one entry, or at once, begins again at the first sorted entry.
    EXPECT_TRUE(handler.getNextModule().endsWith(QStringLiteral("/libldrA.so")));
    handler.initGetNextModule(ZTModuleHandler::Loaders);
    EXPECT_TRUE(handler.getNextModule().endsWith(QStringLiteral("/libldrA.so")));
}

TEST(ModuleListing, EmptyOrMissingModuleDirectoryListsNothing)
{
    TestInstallRoot root;
    ZTModuleHandler handler;
    handler.initGetNextModule(ZTModuleHandler::Loaders);
    EXPECT_TRUE(handler.getNextModule().isEmpty());
    DataFile file("anything");
    EXPECT_EQ(handler.getModuleLibForFile(file.fd), nullptr);

    // TestInstallRoot provides an empty modules directory; removing it covers the missing case for
    // both listing and loader search.
    ASSERT_TRUE(QDir(root.modules()).removeRecursively());
    handler.initGetNextModule(ZTModuleHandler::Savers);
    EXPECT_TRUE(handler.getNextModule().isEmpty());
    EXPECT_EQ(handler.getModuleLibForFile(file.fd), nullptr);
}

TEST(ModuleListing, UnreadableFileIsNotListed)
{
    // Root bypasses permission bits, so chmod 0 would not hide the file.
    if (geteuid() == 0)
        GTEST_SKIP() << "every file is readable to root";
    TestInstallRoot root;
    fill(root, {plugin("libldrA.so", "libldraccept.so"), plugin("libldrB.so", "libldraccept.so")});
    ASSERT_EQ(chmod((root.modules() + QStringLiteral("/libldrA.so")).toLocal8Bit().constData(), 0), 0);
    ZTModuleHandler handler(ZTModuleHandler::Loaders);
    const std::vector<std::string> names = listing(handler);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(names[0]).endsWith(QStringLiteral("/libldrB.so")));
}

TEST(LoaderSearch, FirstAcceptingLoaderInListingOrderWins)
{
    struct Case {
        const char* what;
        std::vector<Entry> modules;
        std::string content;
        std::string expected;
    } cases[] = {
        {"both accept: A before b", {plugin("libldrb.so", "libldrscripted.so"), plugin("libldrA.so", "libldrscripted.so")},
         "libldrA.so libldrb.so", "libldrA.so"},
        {"both accept: a before B", {plugin("libldrB.so", "libldrscripted.so"), plugin("libldra.so", "libldrscripted.so")},
         "libldra.so libldrB.so", "libldra.so"},
        {"only the later accepts", {plugin("libldrA.so", "libldrscripted.so"), plugin("libldrb.so", "libldrscripted.so")},
         "libldrb.so", "libldrb.so"},
        {"nobody accepts", {plugin("libldrA.so", "libldrscripted.so")}, "something else", "(none)"},
        {"junk and unresolved passed over",
         {text("libldr0junk.so"), plugin("libldr1unresolved.so", "libldrunresolved.so"), plugin("libldrz.so", "libldraccept.so")},
         "x", "libldrz.so"},
        {"directory named like a loader", {directory("libldrdir.so")}, "x", "(none)"},
        {"loader without isProject", {plugin("libldrA.so", "libldrnoisproject.so")}, "x", "(none)"},
        {"loader without decodeFrame", {plugin("libldrA.so", "libldrnodecode.so"), plugin("libldrB.so", "libldraccept.so")},
         "x", "libldrB.so"},
        {"upper-case name is not a loader", {plugin("LIBLDRX.SO", "libldraccept.so")}, "x", "(none)"},
        {"a saver is not a loader", {plugin("libsvrone.so", "libsvrone.so")}, "x", "(none)"},
    };
    // Each case gets a fresh install root, so no module from one case is seen by another. The
    // expected loader is the first one, in the case-insensitive listing order, that both resolves
    // its entries and accepts the file. For example, libldrA.so wins over libldrb.so whatever
    // order they were created in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestInstallRoot root;
        fill(root, c.modules);
        DataFile file(c.content);
        ZTModuleHandler handler;
        EXPECT_EQ(chosenLoader(handler, file.fd), c.expected);
    }
}

TEST(LoaderSearch, HandsTheFileOnWithoutMovingItBack)
{
    TestInstallRoot root;
    fill(root, {plugin("libldrA.so", "libldrscripted.so"), plugin("libldrB.so", "libldrscripted.so")});
    // The scripted loaders append their name and the file offset they see to the file named by
    // ZT_TEST_LOADER_LOG. The variable is unset right after the search, so later tests do not log.
    const std::string log = root.path().toStdString() + "/calls.log";
    ASSERT_EQ(setenv("ZT_TEST_LOADER_LOG", log.c_str(), 1), 0);
    DataFile file("0123456789 libldrB.so");
    ZTModuleHandler handler;
    EXPECT_EQ(chosenLoader(handler, file.fd), "libldrB.so");
    unsetenv("ZT_TEST_LOADER_LOG");

    std::ifstream in(log);
    const std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The content is 21 bytes long. libldrA.so sees offset 0 and reads to the end, and libldrB.so
    // then sees offset 21, which shows the handler passes the descriptor on without seeking it
    // back.
    EXPECT_EQ(calls, "libldrA.so 0\nlibldrB.so 21\n");
}

TEST(LoaderSearch, LibraryThatCannotBeOpenedIsReportedAsADebugMessage)
{
    TestInstallRoot root;
    fill(root, {plugin("libldr1unresolved.so", "libldrunresolved.so"), text("libldr2junk.so")});
    DebugMessages debug;
    // messages is static and may hold messages from earlier tests, so it is cleared after the
    // collector is installed.
    DebugMessages::messages.clear();
    DataFile file("x");
    ZTModuleHandler handler;
    EXPECT_EQ(handler.getModuleLibForFile(file.fd), nullptr);

    const std::string dir = QDir(root.modules()).absolutePath().toStdString();
    // There is one message per library that failed to open, in listing order (1unresolved before
    // 2junk). The reason text for the first names the symbol that could not be resolved.
    ASSERT_EQ(DebugMessages::messages.size(), 2u);
    const std::string unresolved = "Could not open library " + dir + "/libldr1unresolved.so. Reason was: ";
    EXPECT_EQ(DebugMessages::messages[0].substr(0, unresolved.size()), unresolved);
    EXPECT_NE(DebugMessages::messages[0].find("zoetraTestSymbolNobodyDefines"), std::string::npos);
    const std::string junk = "Could not open library " + dir + "/libldr2junk.so. Reason was: ";
    EXPECT_EQ(DebugMessages::messages[1].substr(0, junk.size()), junk);
}

TEST(EntryPoints, ResolvedByIndexOnlyWithinTheTable)
{
    TestInstallRoot root;
    fill(root, {plugin("libldrA.so", "libldraccept.so"), plugin("libsvrtwo.so", "libsvrtwo.so")});
    ZTModuleHandler handler;
    const std::string dir = QDir(root.modules()).absolutePath().toStdString();
    std::unique_ptr<zt::QLibrary> loader(handler.openLibFromName((dir + "/libldrA.so").c_str()));
    std::unique_ptr<zt::QLibrary> saver(handler.openLibFromName((dir + "/libsvrtwo.so").c_str()));
    ASSERT_TRUE(loader && saver);

    // Entries resolve only for indexes inside the table and only when the library exports them.
    // The loader lacks setTimecode, the saver lacks isProject, 16 and -1 lie outside the table,
    // and a null library gives null.
    struct Case {
        zt::QLibrary* lib;
        int index;
        bool found;
    } cases[] = {
        {loader.get(), ENTRY_IS_PROJECT, true}, {loader.get(), ENTRY_DECODE_FRAME, true},
        {loader.get(), ENTRY_MODULE_INFO, true}, {loader.get(), ENTRY_SET_TIMECODE, false},
        {loader.get(), 16, false},               {loader.get(), -1, false},
        {saver.get(), ENTRY_IS_PROJECT, false},  {saver.get(), ENTRY_END_ENCODE_FRAME, true},
        {nullptr, ENTRY_IS_PROJECT, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handler.getFunctionFromLib(c.lib, c.index) != nullptr, c.found) << "index " << c.index;
    // The saver's moduleInfo entry must come from the saver's own library, not from the loader
    // opened before it.
    EXPECT_EQ(libraryOf(handler.getFunctionFromLib(saver.get(), ENTRY_MODULE_INFO)), "libsvrtwo.so");

    EXPECT_EQ(handler.openLibFromName((dir + "/libldrmissing.so").c_str()), nullptr);
}

TEST(EntryPoints, NoFileNameIsNoLibrary)
{
    // dlopen would hand back the program itself for these.
    zt::QLibrary none(nullptr), empty("");
    // Neither construction opens anything, so procAddress gives null instead of a symbol of the
    // program.
    EXPECT_FALSE(none.isOpened());
    EXPECT_FALSE(empty.isOpened());
    EXPECT_EQ(empty.procAddress("main"), nullptr);
    ZTModuleHandler handler;
    EXPECT_EQ(handler.openLibFromName(""), nullptr);
}

TEST(SaverListing, EveryRecordOfEachChainDescribesAModule)
{
    TestInstallRoot root;
    fill(root, {plugin("libsvrtwo.so", "libsvrtwo.so"), plugin("libsvrone.so", "libsvrone.so"),
                plugin("libldrA.so", "libldraccept.so")});
    ZTModuleHandler handler;
    handler.initGetNextModule(ZTModuleHandler::Savers);
    std::vector<std::string> modules;
    // Each library is kept open until the end of the test, so its info function and the records it
    // returns stay valid while they are read.
    std::vector<std::unique_ptr<zt::QLibrary>> libs;
    for (QString path = handler.getNextModule(); !path.isEmpty(); path = handler.getNextModule()) {
        libs.emplace_back(handler.openLibFromName(QFile::encodeName(path).constData()));
        auto info = reinterpret_cast<ModuleInfoFn>(handler.getFunctionFromLib(libs.back().get(), ENTRY_MODULE_INFO));
        ASSERT_NE(info, nullptr);
        // The chain is followed through next until null. name is a fixed array that may lack its
        // zero, so strnlen bounds it. Savers come in listing order (libsvrone before libsvrtwo),
        // libsvrtwo gives two records, and the loader is not listed.
        for (const ModuleInfo* m = info(); m; m = m->next)
            modules.push_back(libraryOf(reinterpret_cast<void*>(info)) + ": " + std::string(m->name, strnlen(m->name, sizeof m->name)));
    }
    EXPECT_EQ(modules, (std::vector<std::string>{"libsvrone.so: Fake saver 1", "libsvrtwo.so: Fake saver 1",
                                                 "libsvrtwo.so: Fake saver 2"}));
}

} // namespace
