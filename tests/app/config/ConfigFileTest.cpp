// The settings file: what a line means, what a write produces, and what survives a restart.
#include "ConfigTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zt::test::ConfigDir;
using zt::test::ScopedEnv;

// A null QString comes back as the text "<null>", so an expectation can tell a missing key from an
// empty value, which comes back as "". Latin-1 keeps each character below 256 as one byte.
std::string str(const QString& s)
{
    return s.isNull() ? std::string("<null>") : s.toLatin1().toStdString();
}

// Puts a line feed after every line, the last one included: {"a=1", "b"} gives "a=1\nb\n".
QByteArray lines(std::initializer_list<const char*> list)
{
    QByteArray out;
    for (const char* l : list)
        out += QByteArray(l) + '\n';
    return out;
}

TEST_F(ConfigDir, LinesAreReadAsTheFormatSays)
{
    // "  # a = b" is read as the key "# a", while "#a=b" is a comment, so a '#' marks a comment
    // only as the first character of the line. "[=x" is the key "[", and "[Grp]rest" opens Grp and
    // drops the rest of the line.
    writeFile(lines({
        "Key=1",
        "empty=",
        "  # a = b",
        "#a=b",
        "  spaced  key  =  some value  ",
        "[=x",
        "[",
        "[Grp",
        "noequals",
        "path=C:\\dir\\new",
        "double=a\\\\b",
        "trailing=x\\",
        "tabs=\\tinner\\tvalue\\t",
        "eq=a=b=c",
        "[Grp]rest",
        "inGroup=yes",
        "[#x]",
        "hashGroup=1",
        "[<default>]",
        "backInDefault=2",
        "[]",
        "emptyName=3",
    }));
    QConfig config(path().constData());

    struct Case {
        const char* group; // null: default group
        const char* key;
        const char* expected; // null: no such key
    };
    const Case cases[] = {
        {nullptr, "KEY", "1"},
        {nullptr, "empty", ""},
        {nullptr, "# a", "b"},
        {nullptr, "#a", nullptr},
        {nullptr, "spaced  key", "some value"},
        {nullptr, "[", "x"},
        {nullptr, "noequals", nullptr},
        {nullptr, "path", "C:\\dir\new"},
        {nullptr, "double", "a\\b"},
        {nullptr, "trailing", "x\\"},
        {nullptr, "tabs", "inner\tvalue"}, // escaped blanks at the ends go with the trimming
        {nullptr, "eq", "a=b=c"},
        {nullptr, "inGroup", nullptr},
        {nullptr, "backInDefault", "2"},
        {"Grp", "inGroup", "yes"},
        {"GRP", "INGROUP", "yes"},
        {"Grp", "Key", nullptr},
        {"#x", "hashGroup", "1"},
        {"", "emptyName", "3"},
    };
    for (const auto& c : cases) {
        // A null group selects the default group, so each case sets its own group and none depends
        // on the case before it.
        config.setGroup(c.group);
        EXPECT_EQ(str(config.readEntry(c.key)), c.expected ? c.expected : "<null>")
            << (c.group ? c.group : "<default>") << " / " << c.key;
    }
}

TEST_F(ConfigDir, EmptyValueIsPresent)
{
    // An empty value counts as present: readEntry answers "" rather than the default, readNumEntry
    // answers 0 rather than 7, and readBoolEntry answers false. Only the missing key falls back to
    // the default it is given.
    writeFile("key=\n");
    QConfig config(path().constData());
    EXPECT_TRUE(config.hasKey("key"));
    EXPECT_EQ(str(config.readEntry("key", "default")), "");
    EXPECT_EQ(config.readNumEntry("key", 7), 0);
    EXPECT_FALSE(config.readBoolEntry("key", true));
    const QColor red(Qt::red);
    EXPECT_EQ(config.readColorEntry("key", &red), red);
    const QRect r(1, 2, 3, 4);
    EXPECT_TRUE(config.readRectEntry("key", &r).isNull());
    EXPECT_FALSE(config.hasKey("missing"));
    EXPECT_EQ(config.readNumEntry("missing", 7), 7);
}

TEST_F(ConfigDir, DuplicateKeysKeepTheLaterValueAcrossRestarts)
{
    writeFile("dup=first\nother=x\nDUP=second\n");
    {
        QConfig config(path().constData());
        EXPECT_EQ(str(config.readEntry("dup")), "second");
        // writeEntry answers the value it replaces, here the later of the two lines, which is the
        // one in use.
        EXPECT_EQ(str(config.writeEntry("dup", "third")), "second");
    }
    // Both lines stay, in their order, and the one in use is still the later one.
    EXPECT_EQ(readFile(), "# Zoetra Config File\ndup=first\nother=x\nDUP=third\n");
    QConfig again(path().constData());
    EXPECT_EQ(str(again.readEntry("dup")), "third");
    // Deleting the one in use uncovers the earlier one.
    EXPECT_EQ(str(again.deleteEntry("dup", false)), "third");
    EXPECT_EQ(str(again.readEntry("dup")), "first");
}

// The test expects a header line first, then the default group's entries in the order of their
// first write, then each group in the order it was created. A group emptied by deletion keeps its
// header line, "[Empty]".
TEST_F(ConfigDir, WrittenFileLayout)
{
    {
        QConfig config(path().constData());
        config.setGroup("Second");
        config.writeEntry("b", 2);
        config.setGroup("Empty");
        config.writeEntry("gone", 1);
        config.deleteEntry("gone", false);
        config.setGroup(nullptr);
        config.writeEntry("Zeta", "z");
        config.writeEntry("alpha", "a");
        config.writeEntry("ZETA", "zz"); // keeps the spelling first stored
        // With these trailing arguments the key is stored in its localised form, which the file
        // shows as "loc[]".
        config.writeEntry("loc", "l", true, false, true);
    }
    EXPECT_EQ(readFile(), "# Zoetra Config File\n"
                          "Zeta=zz\n"
                          "alpha=a\n"
                          "loc[]=l\n"
                          "[Second]\n"
                          "b=2\n"
                          "[Empty]\n");
}

TEST_F(ConfigDir, LocalisedFormIsFoundFirst)
{
    // The localised line k[] wins over the plain k on a read. Deleting with true removes only the
    // localised form, so the second delete finds none and answers null while the plain value
    // remains.
    writeFile("k=plain\nk[]=localised\n");
    QConfig config(path().constData());
    EXPECT_EQ(str(config.readEntry("k")), "localised");
    EXPECT_EQ(str(config.deleteEntry("k", true)), "localised");
    EXPECT_EQ(str(config.readEntry("k")), "plain");
    EXPECT_TRUE(config.deleteEntry("k", true).isNull());
}

// A key containing '=' or a line break, and every entry in a group whose name contains ']', are
// dropped when written; only "fine" reaches the file.
TEST_F(ConfigDir, NamesThatCannotBeReadBackAreNotWritten)
{
    // Such a key or group would come back under another name or break the line apart.
    {
        QConfig config(path().constData());
        config.writeEntry("a=b", "1");
        config.writeEntry("line\nbreak", "2");
        config.writeEntry("fine", "3");
        config.setGroup("g]x");
        config.writeEntry("inBadGroup", "4");
    }
    EXPECT_EQ(readFile(), "# Zoetra Config File\nfine=3\n");
}

// A rewrite must keep these lines entries: "[g]x" stays a key in the default group, and no group
// "g" appears.
TEST_F(ConfigDir, KeysThatLookLikeCommentsOrGroupsSurviveARewrite)
{
    writeFile("  # a = b\n [g]x=y\n");
    { QConfig config(path().constData()); }
    QConfig again(path().constData());
    EXPECT_EQ(str(again.readEntry("# a")), "b");
    EXPECT_EQ(str(again.readEntry("[g]x")), "y");
    EXPECT_EQ(again.entryIterator("g"), nullptr);
}

// Every byte value from 1 to 255, once each and in ascending order. The zero byte is covered by
// the separate value "zero\0byte", which needs its length 9 spelled out because a C string would
// stop at the zero.
QByteArray everyByte()
{
    QByteArray b;
    for (int c = 1; c < 256; ++c)
        b += char(c);
    return b;
}

// Each value is stored under its index as key and must read back byte for byte after a rewrite and
// a fresh load. Expansion is switched off so that "$HOME" is compared as stored.
TEST_F(ConfigDir, ValuesComeBackUnchangedAfterARestart)
{
    const QByteArray values[] = {
        "plain",
        "a=b#c[d]e",
        "[not a group]",
        "#not a comment",
        "C:\\dir\\new",
        "a\\\\b\\",
        "\\n is not a line feed",
        "line\nbreak",
        "cr\rinside",
        "tab\tinside",
        "inner   blanks",
        everyByte() + "end",
        QByteArray("zero\0byte", 9),
        "\xff\xfe latin-1 \xe9 and utf-8 \xc3\xa9",
        "$HOME stays when read without expansion",
        "",
    };
    {
        QConfig config(path().constData());
        for (size_t i = 0; i < std::size(values); ++i)
            config.writeEntry(QByteArray::number(qulonglong(i)).constData(), values[i]);
        config.setGroup("other group");
        // The list's separator is ',', so "x,y" and "back\\slash" must be escaped on write for
        // readListEntry to split the line back into the same four items, the empty one and the
        // lone line feed included.
        config.writeEntry("list", QStringList{"x,y", "back\\slash", "", "\n"}, ',');
    }
    QConfig again(path().constData());
    again.setDollarExpansion(false);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(again.readEntry(QByteArray::number(qulonglong(i)).constData()).toLatin1(), values[i])
            << "value " << i;
    again.setGroup("other group");
    QStringList list;
    EXPECT_EQ(again.readListEntry("list", list, ','), 4);
    EXPECT_EQ(list, (QStringList{"x,y", "back\\slash", "", "\n"}));
}

TEST_F(ConfigDir, BlanksAtTheEndsOfAValueDoNotSurviveARestart)
{
    // The reader trims every value after resolving its escapes, so no spelling keeps them.
    QConfig config(path().constData());
    config.writeEntry("k", "  \tpadded \n");
    // Before the rewrite the store still hands back the blanks it was given; only the fresh load
    // trims them, so "  \tpadded \n" becomes "padded".
    EXPECT_EQ(str(config.readEntry("k")), "  \tpadded \n");
    config.sync();
    config.reparseConfiguration();
    EXPECT_EQ(str(config.readEntry("k")), "padded");
}

TEST_F(ConfigDir, DollarExpansion)
{
    ScopedEnv home("HOME", "/home/u");
    ScopedEnv nosuch("NOSUCH", nullptr);
    ScopedEnv other("ZTOTHER", "$HOME/o");
    writeFile(lines({
        "a=$HOME/x",
        "b=$$HOME",
        "c=$HOME_DIR",
        "d=$NOSUCH/x",
        "e=5$",
        "f=$/",
        "g=$$$HOME",
        "h=$ZTOTHER",
    }));
    QConfig config(path().constData());
    // "$$" gives a literal '$', so "$$$HOME" is '$' followed by the expanded home. A name stops
    // before '_', so "$HOME_DIR" becomes "/home/u_DIR". An unset variable expands to nothing, a
    // '$' followed by '/' or by the end of the value stays, and ZTOTHER's own "$HOME" is expanded
    // in turn.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "/home/u/x"}, {"b", "$HOME"}, {"c", "/home/u_DIR"}, {"d", "/x"},
        {"e", "5$"},        {"f", "/"},     {"g", "$/home/u"},    {"h", "/home/u/o"},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(str(config.readEntry(key)), expected) << key;

    // With expansion off, every value reads exactly as stored, so expansion happens when a value
    // is read, not when the file is loaded.
    config.setDollarExpansion(false);
    EXPECT_FALSE(config.isDollarExpansion());
    const std::pair<const char*, const char*> stored[] = {
        {"a", "$HOME/x"}, {"b", "$$HOME"}, {"c", "$HOME_DIR"}, {"d", "$NOSUCH/x"},
        {"e", "5$"},      {"f", "$/"},     {"g", "$$$HOME"},   {"h", "$ZTOTHER"},
    };
    for (const auto& [key, expected] : stored)
        EXPECT_EQ(str(config.readEntry(key)), expected) << key;
}

// The default text given to readEntry is expanded too, and readNumEntry sees "42" rather than
// "$ZTNUMBER". The unset variable's empty result still counts as a present key.
TEST_F(ConfigDir, DollarExpansionAppliesToDefaultsAndTypedReaders)
{
    ScopedEnv number("ZTNUMBER", "42");
    QConfig config(path().constData());
    EXPECT_EQ(str(config.readEntry("missing", "n=$ZTNUMBER")), "n=42");
    config.writeEntry("n", "$ZTNUMBER");
    EXPECT_EQ(config.readNumEntry("n"), 42);
    ScopedEnv unset("ZTUNSET", nullptr);
    config.writeEntry("u", "$ZTUNSET");
    EXPECT_TRUE(config.hasKey("u")); // expands to the empty text, which is present
}

TEST_F(ConfigDir, DollarExpansionEndsForCyclesAndGrowth)
{
    // Variables that name themselves, directly or through others, and a chain that doubles at
    // every step: every read must end, with a bounded result.
    ScopedEnv a("ZTA", "a$ZTA");
    ScopedEnv b("ZTB", "[$ZTC]");
    ScopedEnv c("ZTC", "($ZTB)");
    std::vector<std::unique_ptr<ScopedEnv>> growth;
    // ZTG0 to ZTG39 each name the next one twice, and ZTG40 holds 16 characters, so full expansion
    // would run to 2^40 * 16 characters. The read must stop between 1000 characters and 4 << 20,
    // which is 4,194,304.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "ZTG" + std::to_string(i);
        const std::string value = "$ZTG" + std::to_string(i + 1) + "$ZTG" + std::to_string(i + 1);
        growth.push_back(std::make_unique<ScopedEnv>(name.c_str(), value.c_str()));
    }
    growth.push_back(std::make_unique<ScopedEnv>("ZTG40", "0123456789abcdef"));

    QConfig config(path().constData());
    config.writeEntry("a", "$ZTA");
    config.writeEntry("b", "$ZTB");
    config.writeEntry("g", "$ZTG0");
    EXPECT_EQ(str(config.readEntry("a")), "a$ZTA"); // met again inside itself: left as written
    // ZTB gives "[$ZTC]", ZTC gives "($ZTB)", and ZTB met again inside its own expansion is left
    // as written.
    EXPECT_EQ(str(config.readEntry("b")), "[($ZTB)]");
    const QString grown = config.readEntry("g");
    EXPECT_GT(grown.size(), 1000);
    EXPECT_LT(grown.size(), 4 << 20);
}

TEST_F(ConfigDir, GroupsAndDeletion)
{
    writeFile(lines({"top=1", "[Full]", "x=1", "[Empty]"}));
    QConfig config(path().constData());
    // The default group reports an empty name. "<DEFAULT>" selects that same group, but group()
    // answers the name exactly as it was given.
    EXPECT_STREQ(config.group(), "");
    config.setGroup("<DEFAULT>"); // the same group, but not the exact name
    EXPECT_STREQ(config.group(), "<DEFAULT>");
    EXPECT_EQ(str(config.readEntry("top")), "1");
    config.setGroup(nullptr);
    EXPECT_STREQ(config.group(), "");

    // Without the force flag a group that still has entries is kept and the call answers false,
    // while an empty group goes. With the flag, "full" matches "Full" regardless of case, and a
    // second deletion answers false because the group is gone.
    EXPECT_FALSE(config.deleteGroup("Full", false));
    EXPECT_NE(config.entryIterator("Full"), nullptr);
    EXPECT_TRUE(config.deleteGroup("Empty", false));
    EXPECT_TRUE(config.deleteGroup("full", true));
    EXPECT_EQ(config.entryIterator("Full"), nullptr);
    EXPECT_FALSE(config.deleteGroup("Full", true));

    config.setGroup("Nowhere");
    // In a group that does not exist, deleteEntry answers null and reads fall back to their
    // default.
    EXPECT_TRUE(config.deleteEntry("x", false).isNull());
    EXPECT_EQ(str(config.readEntry("x", "d")), "d");

    // The default group itself may go; a write creates it again and sync does not stumble.
    config.setGroup(nullptr);
    EXPECT_TRUE(config.deleteGroup("<default>", true));
    EXPECT_TRUE(config.sync());
    EXPECT_EQ(readFile(), "# Zoetra Config File\n");
    config.writeEntry("back", 1);
    EXPECT_TRUE(config.sync());
    EXPECT_EQ(readFile(), "# Zoetra Config File\nback=1\n");
}

TEST_F(ConfigDir, Iterators)
{
    writeFile(lines({"a=1", "b=2", "[G]", "c=3"}));
    QConfig config(path().constData());
    auto groups = config.groupIterator();
    QStringList names;
    for (; groups->current(); ++*groups)
        names << groups->currentKey();
    // Here the default group is listed under the name "<default>", followed by G from the file.
    EXPECT_EQ(names, (QStringList{"<default>", "G"}));

    auto entries = config.entryIterator("<default>");
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->count(), 2);
    QStringList seen;
    for (; entries->current(); ++*entries)
        seen << entries->currentKey() + "=" + entries->current()->value;
    EXPECT_EQ(seen, (QStringList{"a=1", "b=2"}));
    EXPECT_EQ(config.entryIterator("none"), nullptr);
}

TEST_F(ConfigDir, MarksRollbackAndReparse)
{
    writeFile("k=file\n");
    QConfig config(path().constData());
    EXPECT_FALSE(config.data()->changed);
    // A write whose third argument is false leaves the changed mark off, while an ordinary write
    // sets both changed and the entry's dirty mark.
    config.writeEntry("t", "temp", false);
    EXPECT_FALSE(config.data()->changed);
    config.writeEntry("k", "changed");
    EXPECT_TRUE(config.data()->changed);
    const auto entries = config.entryIterator("<default>");
    EXPECT_TRUE(entries->current()->dirty);
    // rollback(false) clears only the store's changed mark; rollback(true) also clears the
    // entries' dirty marks, and neither touches a value.
    config.rollback(false);
    EXPECT_FALSE(config.data()->changed);
    EXPECT_TRUE(entries->current()->dirty);
    config.rollback(true);
    EXPECT_FALSE(entries->current()->dirty);
    EXPECT_EQ(str(config.readEntry("k")), "changed"); // values are not touched

    config.setGroup("kept");
    // A fresh load keeps the selected group name but drops every value that was not synced, so k
    // is "file" again and t is gone.
    config.reparseConfiguration();
    EXPECT_STREQ(config.group(), "kept");
    config.setGroup(nullptr);
    EXPECT_EQ(str(config.readEntry("k")), "file");
    EXPECT_FALSE(config.hasKey("t"));
}

TEST_F(ConfigDir, NullValueIsAbsentUntilWrittenAndReadAgain)
{
    QConfig config(path().constData());
    // A null value leaves the key absent in memory, yet sync still writes a line for it, so after
    // a fresh load the key is present and empty.
    config.writeEntry("n", static_cast<const char*>(nullptr));
    EXPECT_FALSE(config.hasKey("n"));
    EXPECT_EQ(config.readNumEntry("n", 9), 9);
    config.sync();
    config.reparseConfiguration();
    EXPECT_TRUE(config.hasKey("n"));
    EXPECT_EQ(str(config.readEntry("n")), "");
}

TEST_F(ConfigDir, MissingFileIsCreatedEmptyUnlessReadOnly)
{
    {
        // A read-only store takes the write in memory, and its sync answers true without creating
        // the missing file.
        QConfig readOnly(path().constData(), true);
        EXPECT_TRUE(readOnly.isReadOnly());
        readOnly.writeEntry("k", "v");
        EXPECT_TRUE(readOnly.sync());
    }
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(path())));

    QConfig config(path().constData());
    // A writable store creates the missing file as soon as it is built, still without a header
    // while the store is open.
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(path())));
    EXPECT_EQ(readFile(), "");
}

TEST_F(ConfigDir, ReadOnlyStoreLeavesItsFileAlone)
{
    writeFile("k=old\n");
    {
        QConfig config(path().constData(), true);
        EXPECT_EQ(str(config.readEntry("k")), "old");
        config.writeEntry("k", "new");
    }
    EXPECT_EQ(readFile(), "k=old\n");
}

TEST_F(ConfigDir, StoreWithoutFile)
{
    // A null name and an empty name each give a store with no file: reads and writes work in
    // memory, and sync answers true.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        QConfig config(name);
        EXPECT_EQ(config.readNumEntry("k", 3), 3);
        config.writeEntry("k", 4);
        EXPECT_EQ(config.readNumEntry("k", 3), 4);
        EXPECT_TRUE(config.sync());
    }
}

TEST(ConfigPath, FollowsHomeByteForByte)
{
    // The byte 0xf6 is not valid UTF-8 on its own; the path must carry it through unchanged.
    ScopedEnv home("HOME", "/home/j\xf6rg");
    EXPECT_EQ(zt::userConfigPath(), "/home/j\xf6rg/.zoetrarc");
}

// Without HOME the password database names the folder; a user it does not know gets no
// settings file at all rather than one at the root of the file system.
TEST(ConfigPath, WithoutHomeThePasswordEntryOrNothing)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const QByteArray expected = QByteArray(entry->pw_dir) + "/.zoetrarc";
    // An unset HOME and an empty HOME both fall back to the password entry's folder.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv home("HOME", value);
        EXPECT_EQ(zt::userConfigPath(), expected);
    }
    // Only root can switch to a user id that has no password entry.
    if (geteuid() != 0)
        GTEST_SKIP() << "a user without a password entry needs root to become";
    ScopedEnv home("HOME", nullptr);
    // The identity change happens in a child so the test process keeps its own user. Exit 3 means
    // the child could not become a user without an entry, 1 means it still got a path, and 0 means
    // it got none.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        constexpr uid_t kUnknown = 48611;
        if (getpwuid(kUnknown) || setgid(kUnknown) != 0 || setuid(kUnknown) != 0)
            _exit(3);
        _exit(zt::userConfigPath().isEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// File names are bytes: a folder or a link target that is not UTF-8 is read, created,
// written and followed as it is.
TEST_F(ConfigDir, PathsThatAreNotUtf8)
{
    const QByteArray folder = QFile::encodeName(dir.path()) + "/j\xf6rg";
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    // Reads at most 256 bytes, which is enough for the small files written here.
    const auto contentOf = [](const QByteArray& file) {
        QByteArray out;
        if (FILE* f = std::fopen(file.constData(), "rb")) {
            char buffer[256];
            out = QByteArray(buffer, qsizetype(std::fread(buffer, 1, sizeof buffer, f)));
            std::fclose(f);
        }
        return out;
    };

    const QByteArray rc = folder + "/.zoetrarc";
    if (FILE* f = std::fopen(rc.constData(), "wb")) {
        std::fputs("k=1\n", f);
        std::fclose(f);
    }
    {
        QConfig config(rc.constData());
        EXPECT_EQ(config.readNumEntry("k"), 1);
        config.writeEntry("k", 2);
        EXPECT_TRUE(config.sync());
    }
    EXPECT_EQ(contentOf(rc), "# Zoetra Config File\nk=2\n");

    // The file is created when the store is built, and once the store is gone it holds the header
    // line even with no entries.
    const QByteArray created = folder + "/new\xe9";
    { QConfig config(created.constData()); }
    EXPECT_EQ(contentOf(created), "# Zoetra Config File\n");

    // A relative link to a target whose name is not UTF-8 either: the target is rewritten.
    const QByteArray link = folder + "/link";
    // The link is relative, so its target is found beside it in the same folder; lstat below shows
    // that the link itself is still a link after the rewrite.
    ASSERT_EQ(symlink("target\xfc", link.constData()), 0);
    {
        QConfig config(link.constData());
        config.writeEntry("t", 3);
    }
    struct stat st {};
    ASSERT_EQ(lstat(link.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(contentOf(folder + "/target\xfc"), "# Zoetra Config File\nt=3\n");
}

TEST_F(ConfigDir, FailedWriteKeepsTheOldFile)
{
    // A size limit makes the write fail even for root; the child reports what sync said.
    const QByteArray original = "# Zoetra Config File\nkeep=this\n";
    writeFile(original);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit of 200 bytes is smaller than the 1000-byte value, so the rewrite cannot fit.
        const rlimit limit{200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The store is never destroyed, and _exit runs no destructors, so sync is the only write
        // attempt the child makes.
        auto* config = new QConfig(path().constData());
        config->writeEntry("big", QByteArray(1000, 'x'));
        const bool written = config->sync();
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "sync reported success";
    EXPECT_EQ(readFile(), original);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ConfigDir, ReadOnlyFileIsReadButNotReplaced)
{
    // The folder stays writable, so only the store's own check keeps the file. Root may write
    // anything: then a child does the same as an ordinary user.
    writeFile("k=mine\n");
    // The file itself is read-only while its folder lets anyone create and rename files.
    ASSERT_EQ(chmod(path().constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const auto scenario = [&] {
        QConfig config(path().constData());
        const bool read = str(config.readEntry("k")) == "mine";
        config.writeEntry("k", "other");
        const bool refused = !config.sync();
        return read && refused;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(scenario());
    } else {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child drops to an ordinary user id and exits with 3 if it cannot.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            const bool ok = scenario();
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(readFile(), "k=mine\n");
}

TEST_F(ConfigDir, FolderThatIsAFile)
{
    // A plain file stands where the settings file's folder should be, so the file can never be
    // created.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray inside = QFile::encodeName(dir.filePath("file/.zoetrarc"));
    QConfig config(inside.constData());
    config.writeEntry("k", 1);
    // The failed sync does not drop the in-memory value.
    EXPECT_FALSE(config.sync());
    EXPECT_EQ(config.readNumEntry("k"), 1);
}

TEST_F(ConfigDir, RewriteKeepsPermissionsAndSymbolicLinks)
{
    const QString target = dir.filePath("real");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("k=1\n");
    }
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0600), 0);
    // The settings path becomes a link to "real", which has mode 0600.
    ASSERT_TRUE(QFile::link(target, QFile::decodeName(path())));
    {
        QConfig config(path().constData());
        EXPECT_EQ(config.readNumEntry("k"), 1);
        config.writeEntry("k", 2);
    }
    // The rewrite goes through the link: the link stays, the target gets the new content, and its
    // mode stays 0600.
    EXPECT_TRUE(QFileInfo(QFile::decodeName(path())).isSymLink());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "# Zoetra Config File\nk=2\n");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ConfigDir, DamagedFilesLoadAndKeepWhatTheyCan)
{
    QByteArray junk;
    // 4096 bytes of mixed values, most of them not text.
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 131 + 7) & 0xff);
    // A default QByteArray is null, unlike "", which is empty; the loop tells the two apart with
    // isNull.
    const QByteArray absent; // null: the key must not be there
    struct Case {
        const char* what;
        QByteArray content;
        const char* key;
        QByteArray expected;
    };
    // The zero-bytes case keeps its two zero bytes in the value "1\0\0", so its length of 11 is
    // spelled out. The very long line holds 2 << 20, that is 2,097,152, characters. With
    // duplicates the last line wins regardless of case.
    const Case cases[] = {
        {"binary junk before an entry", junk + "\ngood=1\n", "good", "1"},
        {"zero bytes", QByteArray("a=1\0\0\nz\0=2\n", 11), "a", QByteArray("1\0\0", 3)},
        {"very long line", "long=" + QByteArray(2 << 20, 'v') + "\nafter=2\n", "after", "2"},
        {"no line feed at the end", "first=1\nlast=2", "last", "2"},
        {"carriage returns", "k=v\r\n[g]\r\nx=1\r\n", "k", "v"},
        {"only a header", "# Zoetra Config File", "k", absent},
        {"empty file", "", "k", absent},
        {"only line feeds", "\n\n\n\n", "k", absent},
        {"unterminated group, then an entry", "[abc\nk=1\n", "k", "1"},
        {"duplicates", "k=1\nk=2\nK=3\n", "k", "3"},
    };
    for (const auto& c : cases) {
        writeFile(c.content);
        QConfig config(path().constData());
        const QString value = config.readEntry(c.key);
        if (c.expected.isNull())
            EXPECT_TRUE(value.isNull()) << c.what;
        else
            EXPECT_EQ(value.toLatin1(), c.expected) << c.what;
        // Each damaged file must still sync, and the value that was kept must read the same after
        // a fresh load; absent keys are only checked the first time.
        EXPECT_TRUE(config.sync()) << c.what;
        // What was kept is written back and reads the same.
        config.reparseConfiguration();
        if (!c.expected.isNull()) {
            EXPECT_EQ(config.readEntry(c.key).toLatin1(), c.expected) << c.what << " after a rewrite";
        }
    }

    // A group line ended by a carriage return still names its group.
    writeFile("[g]\r\nx=1\r\n");
    QConfig config(path().constData());
    config.setGroup("g");
    EXPECT_EQ(config.readNumEntry("x"), 1);
}

TEST_F(ConfigDir, NumbersOutOfRangeReadAsZero)
{
    writeFile(lines({"int=99999999999", "negUnsigned=-1", "long=99999999999999999999", "huge=1e999",
                     "rect=2,2,2147483647,5", "fine=12"}));
    QConfig config(path().constData());
    // A number that does not fit its type reads as 0, not as the default 5. For example,
    // 99999999999 is beyond int, -1 cannot be unsigned, and 1e999 overflows a double.
    EXPECT_EQ(config.readNumEntry("int", 5), 0);
    EXPECT_EQ(config.readUnsignedNumEntry("negUnsigned", 5), 0u);
    EXPECT_EQ(config.readLongNumEntry("long", 5), 0);
    EXPECT_EQ(config.readUnsignedLongNumEntry("long", 5), 0u);
    EXPECT_EQ(config.readDoubleNumEntry("huge", 5), 0.0);
    EXPECT_TRUE(config.readRectEntry("rect").isNull()); // its right edge would not fit an int
    EXPECT_EQ(config.readNumEntry("fine"), 12);
}

} // namespace
