// Help addresses and the launcher that hands them to the browser.
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QMessageBox>
#include <QUrl>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ModalAnswer.h"
#include "InstallPaths.h"
#include "language.h"
#include "platform/Warnings.h"
#include "dialogs/HelpLauncher.h"
#include "startup/Privileges.h"

namespace {

// Reads the whole file through its stream buffer. A file that cannot be opened gives an empty
// string, so callers can test for an empty result to catch a missing page or a browser that never
// wrote its notes.
std::string readFile(const QString& path)
{
    std::ifstream in(path.toStdString());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using apptest::LanguageGuard;

} // namespace

// Each caption maps to one anchor number, and only the page file changes with the language.
// Language 0 gives the English page and language 1 the German one, both with the same RES anchor.
TEST(HelpAddressTest, ContextPagesPerCaptionInBothLanguages)
{
    const struct {
        int caption;
        int page;
    } rows[] = {
        {102, 2003}, {104, 2004}, {103, 2005}, {105, 2006}, {155, 3095},
        {99, 3100}, {100, 3101}, {232, 13112}, {193, 13114},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caption);
        {
            // The inner block ends the English guard before the German one is created, so each
            // address is read under exactly one language.
            LanguageGuard english(0);
            EXPECT_EQ(help::captionUrl(row.caption).toStdString(),
                      "file:///usr/local/Zoetra/doc/zoetr.htm#RES-" + std::to_string(row.page));
        }
        LanguageGuard german(1);
        EXPECT_EQ(help::captionUrl(row.caption).toStdString(),
                  "file:///usr/local/Zoetra/doc/zoetrg.htm#RES-" + std::to_string(row.page));
    }
    // A caption without a page: its Help button does nothing.
    EXPECT_TRUE(help::captionUrl(101).isEmpty());
    // Caption 0 gives an empty address, just as caption 101 does.
    EXPECT_TRUE(help::captionUrl(0).isEmpty());
}

TEST(HelpAddressTest, FixedPagesAndTheIndex)
{
    // Pins the named page constants to their numbers, so a changed constant fails here instead of
    // pointing at an anchor the pages lack.
    const int pages[] = {help::kProjectInfoPage, help::kSaveDialogPage, help::kModuleInfoPage,
                         help::kSaveOptionsPage, help::kModuleGuiPage, help::kPalettePage};
    // Matched to the constants above by index.
    const int expected[] = {2007, 2010, 3020, 3250, 13500, 13600};
    for (size_t i = 0; i < std::size(pages); ++i)
        EXPECT_EQ(pages[i], expected[i]);
    {
        LanguageGuard english(0);
        // The index address has no fragment; only the page file name depends on the language.
        EXPECT_EQ(help::documentationUrl(), "file:///usr/local/Zoetra/doc/ztdocu.htm");
        EXPECT_EQ(help::pageUrl(13114), "file:///usr/local/Zoetra/doc/zoetr.htm#RES-13114");
    }
    LanguageGuard german(1);
    EXPECT_EQ(help::documentationUrl(), "file:///usr/local/Zoetra/doc/ztdocug.htm");
    EXPECT_EQ(help::pageUrl(13600), "file:///usr/local/Zoetra/doc/zoetrg.htm#RES-13600");
}

// The install root as a user sets it: ZOETRA_ROOT, restored afterwards.
class RootEnvironmentGuard {
public:
    // Records whether the variable was set, and its old value, before changing it. A null value
    // unsets the variable, while an empty string sets it to empty; the rows test both cases.
    explicit RootEnvironmentGuard(const char* value)
        : had(qEnvironmentVariableIsSet("ZOETRA_ROOT"))
        , old(qgetenv("ZOETRA_ROOT"))
    {
        if (value)
            qputenv("ZOETRA_ROOT", value);
        else
            qunsetenv("ZOETRA_ROOT");
    }
    // Puts back the value seen at construction, or unsets the variable if it was not set then.
    ~RootEnvironmentGuard()
    {
        if (had)
            qputenv("ZOETRA_ROOT", old);
        else
            qunsetenv("ZOETRA_ROOT");
    }

private:
    // Needed because qgetenv returns an empty array both for an unset variable and for one set to
    // empty, so the old value alone cannot tell the two apart.
    bool had;
    QByteArray old;
};

// Another install root has its own pages: the addresses lead there, and the default root still
// gives exactly the installed addresses.
TEST(HelpAddressTest, AddressesFollowTheInstallRoot)
{
    LanguageGuard english(0);
    const struct {
        const char* environment; // ZOETRA_ROOT, or null for none
        const char* page;
        const char* index;
    } rows[] = {
        {nullptr, "file:///usr/local/Zoetra/doc/zoetr.htm#RES-3100", "file:///usr/local/Zoetra/doc/ztdocu.htm"},
        {"", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-3100", "file:///usr/local/Zoetra/doc/ztdocu.htm"},
        {"/home/ann/zoetra", "file:///home/ann/zoetra/doc/zoetr.htm#RES-3100", "file:///home/ann/zoetra/doc/ztdocu.htm"},
        // Characters that mean something in an address stay part of the folder's name.
        {"/home/ann/my zoetra#2", "file:///home/ann/my%20zoetra%232/doc/zoetr.htm#RES-3100",
         "file:///home/ann/my%20zoetra%232/doc/ztdocu.htm"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.environment ? row.environment : "(unset)");
        // One guard per row, so each row's variable is restored before the next row sets its own.
        RootEnvironmentGuard root(row.environment);
        EXPECT_EQ(help::captionUrl(99).toStdString(), row.page);
        EXPECT_EQ(help::documentationUrl().toStdString(), row.index);
        // Parsing the address back yields the anchor as the fragment. This holds only because the
        // folder's '#' was encoded as %23, which leaves the anchor's '#' as the first unencoded
        // one.
        EXPECT_EQ(QUrl(help::captionUrl(99)).fragment(), "RES-3100");
    }
}

// With the source tree as the install root (its doc/ is what gets installed), every address
// names a page that exists and holds the anchor it points at.
TEST(HelpAddressTest, EveryAddressReachesAnInstalledPage)
{
    // Keeps the variable unset for the whole test and restores it afterwards, so it plays no part
    // in the roots used below.
    RootEnvironmentGuard noEnvironment(nullptr);
    // Points the install root at the source tree for the test's span and resets it to an empty
    // string on exit. It is declared after the environment guard, so it is destroyed first.
    struct RootGuard {
        RootGuard() { zt::setInstallRootForTesting(QStringLiteral(ZOETRA_SOURCE_DIR)); }
        ~RootGuard() { zt::setInstallRootForTesting(QString()); }
    } root;
    // Every caption that has a page in the caption table above.
    const int captions[] = {99, 100, 102, 103, 104, 105, 155, 193, 232};
    const int pages[] = {help::kProjectInfoPage, help::kSaveDialogPage, help::kModuleInfoPage,
                         help::kSaveOptionsPage, help::kModuleGuiPage, help::kPalettePage};
    for (int lang : {0, 1}) {
        LanguageGuard guard(lang);
        std::vector<QString> addresses{help::documentationUrl()};
        for (int c : captions)
            addresses.push_back(help::captionUrl(c));
        for (int p : pages)
            addresses.push_back(help::pageUrl(p));
        for (const QString& address : addresses) {
            SCOPED_TRACE(address.toStdString());
            const QUrl url(address);
            // Every address must be a file URL, or the file checks below would make no sense.
            ASSERT_TRUE(url.isLocalFile());
            EXPECT_TRUE(url.toLocalFile().startsWith(QStringLiteral(ZOETRA_SOURCE_DIR "/doc/")));
            const std::string page = readFile(url.toLocalFile());
            // An empty result means the page file is missing or unreadable.
            ASSERT_FALSE(page.empty());
            if (url.hasFragment()) {
                // The anchor is looked for literally as id="RES-n" in the page's text.
                EXPECT_NE(page.find("id=\"" + url.fragment().toStdString() + "\""), std::string::npos);
            }
        }
    }
}

// The command comes back as an argument vector handed straight to the spawn, so no shell parsing
// takes place and the quote needs no escaping.
TEST(HelpAddressTest, BrowserCommandIsWhatTheShellWouldHavePassed)
{
    // A quote in the address stays inside its argument: no shell splits it.
    const auto argv = help::browserCommand(QStringLiteral("file:///x/it's.htm#RES-1"));
    ASSERT_EQ(argv.size(), 3u);
    EXPECT_EQ(argv[0], "netscape");
    EXPECT_EQ(argv[1], "-remote");
    EXPECT_EQ(argv[2], "openURL(file:///x/it's.htm#RES-1)");
}

// Prepends a temporary directory to PATH so a fake browser placed there is found first. The
// warning handler replaces the message box, counts each warning and checks its caption and text.
class HelpLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        // Saved so TearDown can restore PATH exactly.
        oldPath = qgetenv("PATH");
        qputenv("PATH", (dir.path() + ":" + QString::fromLocal8Bit(oldPath)).toLocal8Bit());
        zt::platform::setWarningHandler([this](const QString& caption, const QString& text) {
            ++warnings;
            EXPECT_EQ(caption, "Zoetra Warning");
            EXPECT_EQ(text, "Cannot show help screen, because there is no Netscape running");
        });
    }
    void TearDown() override
    {
        // Resets the warning handler and spawn hook, and clears the exit-status variable so it
        // cannot leak into the next test.
        zt::platform::setWarningHandler(nullptr);
        help::setSpawnForTesting(nullptr);
        qputenv("PATH", oldPath);
        qunsetenv("FAKE_BROWSER_EXIT");
    }

    // A browser that notes its arguments and open descriptors and answers with a chosen status.
    void writeFakeBrowser()
    {
        // Named after the command the launcher puts first in its argument vector.
        const QString script = dir.path() + "/netscape";
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script appends one argument per line to args, lists its own open descriptors into
        // fds, and exits with FAKE_BROWSER_EXIT, or 0 if that is unset.
        f.write(QStringLiteral("#!/bin/sh\n"
                               "for a in \"$@\"; do echo \"$a\"; done >> '%1/args'\n"
                               "ls /proc/$$/fd > '%1/fds'\n"
                               "exit ${FAKE_BROWSER_EXIT:-0}\n")
                    .arg(dir.path())
                    .toLocal8Bit());
        f.close();
        // Owner execute permission lets the PATH lookup run the script.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The launcher tracks its children and reaps them later, so tests poll until none are running
    // before reading the files those children wrote.
    bool waitForChildren() { return apptest::waitFor([] { return help::runningChildren() == 0; }); }

    QTemporaryDir dir;
    QByteArray oldPath;
    int warnings = 0;
};

TEST_F(HelpLauncherTest, BrowserGetsTheRemoteCommand)
{
    writeFakeBrowser();
    // A return of 0 only means the browser process started; its exit status is judged later, after
    // the call has returned.
    EXPECT_EQ(showHelp("file:///usr/local/Zoetra/doc/zoetr.htm#RES-13114"), 0);
    ASSERT_TRUE(waitForChildren());
    // Exactly two lines: the remote flag and the address wrapped in openURL(...).
    EXPECT_EQ(readFile(dir.path() + "/args"), "-remote\nopenURL(file:///usr/local/Zoetra/doc/zoetr.htm#RES-13114)\n");
    EXPECT_EQ(warnings, 0);
}

TEST_F(HelpLauncherTest, NoBrowserRunningWarnsOncePerCall)
{
    writeFakeBrowser();
    // A nonzero exit from the browser counts as no browser running, which the launcher turns into
    // a warning.
    qputenv("FAKE_BROWSER_EXIT", "1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(showHelp("file:///usr/local/Zoetra/doc/ztdocu.htm"), 0);
    ASSERT_TRUE(waitForChildren());
    // Three failing children give three warnings, one for each call.
    EXPECT_EQ(warnings, 3);
    // Every child has been reaped: nothing is left to wait for.
    int status = 0;
    // Cleared first so any ECHILD seen afterwards comes from this waitpid.
    errno = 0;
    // With no children left, waitpid returns -1 with ECHILD. An unreaped child would make it
    // return a pid or 0 instead.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(HelpLauncherTest, MissingBrowserIsAWarningNotTheEnd)
{
    qputenv("PATH", dir.path().toLocal8Bit()); // holds no browser
    // The command cannot start, so the call returns -1 and warns, and no child is counted.
    EXPECT_EQ(showHelp("file:///usr/local/Zoetra/doc/ztdocu.htm"), -1);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(help::runningChildren(), 0);
}

TEST_F(HelpLauncherTest, FailedProcessStartIsAWarning)
{
    // Stands in for a spawn that fails: it returns -1 with errno set to EAGAIN.
    help::setSpawnForTesting([](const std::vector<std::string>&) {
        errno = EAGAIN;
        return pid_t(-1);
    });
    EXPECT_EQ(showHelp("file:///usr/local/Zoetra/doc/ztdocu.htm"), -1);
    EXPECT_EQ(warnings, 1);
}

// What start-up marks close-on-exec (a descriptor opened while the rights were raised) does not
// reach the browser.
TEST_F(HelpLauncherTest, BrowserInheritsNoDescriptorsFromStartUp)
{
    writeFakeBrowser();
    // Opened before closeOnExecAbove2 so the marking covers it. The ASSERT below confirms it lies
    // above the three standard descriptors.
    const int fd = ::open("/dev/null", O_RDONLY);
    rights::closeOnExecAbove2();
    ASSERT_GE(fd, 3);
    EXPECT_EQ(showHelp("file:///usr/local/Zoetra/doc/ztdocu.htm"), 0);
    ASSERT_TRUE(waitForChildren());
    const std::string fds = readFile(dir.path() + "/fds");
    // Adding a leading newline lets the first listed descriptor match too, and matching whole
    // lines keeps fd 3 from matching 13.
    EXPECT_EQ(("\n" + fds).find("\n" + std::to_string(fd) + "\n"), std::string::npos) << fds;
    ::close(fd);
}

// The real warning box: caption and text from the tables, one OK button.
TEST_F(HelpLauncherTest, WarningBoxTexts)
{
    // Clearing the handler brings back the real message box.
    zt::platform::setWarningHandler(nullptr);
    qputenv("PATH", dir.path().toLocal8Bit());
    QString caption, text;
    QStringList buttons;
    // The callback records the box's caption, text and button labels, then accepts it so that
    // showHelp can return.
    const zt::test::ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        for (auto* b : box->buttons())
            buttons << b->text();
        box->accept();
    });
    EXPECT_EQ(showHelp("file:///usr/local/Zoetra/doc/ztdocu.htm"), -1);
    EXPECT_EQ(caption, "Zoetra Warning");
    EXPECT_EQ(text, "Cannot show help screen, because there is no Netscape running");
    EXPECT_EQ(buttons, QStringList{"OK"});
}
