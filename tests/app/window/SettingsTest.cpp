// The settings the main window reads at start and writes when it goes.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "AsOrdinaryUser.h"
#include "language.h"
#include "config/ztconfig.h"
#include "window/ZoetraWindow.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        programFont = QApplication::font();
    }
    // A font in the settings becomes the whole program's; the next test starts without it.
    void TearDown() override
    {
        language = 0;
        QApplication::setFont(programFont);
    }

    void writeRc(const char* text)
    {
        QFile f(home.rcFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // The file as a fresh store reads it.
    std::unique_ptr<QConfig> readBack()
    {
        const QByteArray path = home.rcFile().toLocal8Bit();
        return std::make_unique<QConfig>(path.constData(), true);
    }

    static QSize desktop() { return QGuiApplication::primaryScreen()->geometry().size(); }

    apptest::TempHome home;
    QFont programFont;
};

} // namespace

TEST_F(SettingsTest, DefaultsWithoutAFile)
{
    ZoetraWindow w(false);
    const QSize d = desktop();
    const QSize size(2 * d.width() / 3, 2 * d.height() / 3);
    EXPECT_EQ(w.geometry(), QRect(QPoint((d.width() - size.width()) / 2, (d.height() - size.height()) / 2), size));
    EXPECT_EQ(language, 0);
    EXPECT_FALSE(w.toolBar()->isHidden());
    EXPECT_TRUE(w.whatsThisAction()->isEnabled());
    EXPECT_EQ(w.frameView()->header()->sectionSize(0), 0);
    EXPECT_TRUE(w.frameView()->header()->isSectionHidden(0));
    EXPECT_EQ(w.mainSettings()->timeSystem, 1);
    const PlaySettings& p = *w.playSettings();
    EXPECT_EQ(p.volume, 100);
    EXPECT_EQ(p.repeats, 1);
    EXPECT_EQ(p.titlebarMode, 1);
    EXPECT_EQ(p.autostart, 1);
    EXPECT_EQ(p.fullScreen, 0);
    EXPECT_EQ(p.scaleToScreen, 0);
    EXPECT_EQ(p.useBestMode, 1);
    EXPECT_EQ(p.playAudio, 0);
    EXPECT_EQ(p.timedAudio, 0);
    EXPECT_EQ(w.menuItem(53)->text(), "Volume:100");
    EXPECT_EQ(w.menuItem(50)->text(), "Repeats:1");
    EXPECT_FALSE(w.menuItem(56)->isEnabled());
    EXPECT_FALSE(w.menuItem(57)->isEnabled());
    EXPECT_TRUE(w.menuItemChecked(57));
    EXPECT_EQ(w.font(), QApplication::font());
}

TEST_F(SettingsTest, ConfiguredValuesReachWindowAndItems)
{
    writeRc("MainWinWidth=500\nMainWinHeight=300\nHideToolbar=true\nHelpForToolbar=false\nMiniIcons=true\n"
            "timeSystem=2\nplayVolume=40\nplayRepeats=7\nplayTitlebar=3\nplayAutostart=0\n"
            "playFullScreen=1\nplayScaleToScreen=1\nplayUseBestMode=0\nplayAudio=true\ntimedAudio=on\n");
    ZoetraWindow w(false);
    const QSize d = desktop();
    EXPECT_EQ(w.geometry(), QRect((d.width() - 500) / 2, (d.height() - 300) / 2, 500, 300));
    EXPECT_TRUE(w.toolBar()->isHidden());
    EXPECT_FALSE(w.menuItemChecked(59));
    // Present at all, whatever its value: the button is off.
    EXPECT_FALSE(w.whatsThisAction()->isEnabled());
    EXPECT_FALSE(w.menuItemChecked(60));
    EXPECT_TRUE(w.menuItemChecked(64));
    EXPECT_FALSE(w.frameView()->header()->isSectionHidden(0));
    EXPECT_TRUE(w.menuItemChecked(42));
    EXPECT_FALSE(w.menuItemChecked(40));
    EXPECT_EQ(w.menuItem(53)->text(), "Volume:40");
    EXPECT_EQ(w.menuItem(50)->text(), "Repeats:7");
    EXPECT_TRUE(w.menuItemChecked(48));
    EXPECT_FALSE(w.menuItemChecked(46));
    EXPECT_FALSE(w.menuItemChecked(44));
    EXPECT_TRUE(w.menuItemChecked(55));
    EXPECT_TRUE(w.menuItem(56)->isEnabled());
    EXPECT_TRUE(w.menuItemChecked(56));
    EXPECT_TRUE(w.menuItem(57)->isEnabled());
    EXPECT_FALSE(w.menuItemChecked(57));
    EXPECT_TRUE(w.menuItemChecked(109));
    EXPECT_TRUE(w.menuItemChecked(110));
    EXPECT_EQ(w.playSettings()->playAudio, 1);
    EXPECT_EQ(w.playSettings()->timedAudio, 1);
}

TEST_F(SettingsTest, MaximizedFlagForcesTwoThirds)
{
    writeRc("MainMaximized=1\nMainWinWidth=500\nMainWinHeight=400\n");
    ZoetraWindow w(false);
    const QSize d = desktop();
    EXPECT_EQ(w.size(), QSize(2 * d.width() / 3, 2 * d.height() / 3));
}

TEST_F(SettingsTest, FullScreenOtherThanOneDisablesItsOptions)
{
    writeRc("playFullScreen=2\nplayScaleToScreen=1\n");
    ZoetraWindow w(false);
    EXPECT_EQ(w.playSettings()->fullScreen, 2);
    EXPECT_FALSE(w.menuItemChecked(55));
    EXPECT_FALSE(w.menuItem(56)->isEnabled());
    EXPECT_FALSE(w.menuItem(57)->isEnabled());
    EXPECT_TRUE(w.menuItemChecked(56));
}

TEST_F(SettingsTest, LanguageTwoReadsAsEnglishAndIsWrittenBackAsZero)
{
    writeRc("Language=2\n");
    {
        ZoetraWindow w(false);
        EXPECT_EQ(language, 0);
        EXPECT_TRUE(w.menuItemChecked(62));
        EXPECT_EQ(w.menuItem(0)->text(), "&File");
    }
    EXPECT_EQ(readBack()->readNumEntry("Language", -1), 0);
}

TEST_F(SettingsTest, GermanFromTheFile)
{
    writeRc("Language=1\n");
    ZoetraWindow w(false);
    EXPECT_EQ(language, 1);
    EXPECT_TRUE(w.menuItemChecked(63));
    EXPECT_FALSE(w.menuItemChecked(62));
    EXPECT_EQ(w.menuItem(0)->text(), "&Datei");
    EXPECT_EQ(w.statusPercentText()->text(), "0 Projekte geladen.");
}

TEST_F(SettingsTest, UnlistedValuesLeaveItemsUncheckedAndAreKept)
{
    writeRc("timeSystem=7\nplayTitlebar=9\nMainWinWidth=wide\n");
    {
        ZoetraWindow w(false);
        for (int id : {40, 41, 42, 46, 47, 48})
            EXPECT_FALSE(w.menuItemChecked(id)) << id;
        EXPECT_EQ(w.mainSettings()->timeSystem, 7);
        // A width that is not a number reads as 0: the smallest window the toolkit allows.
        EXPECT_LE(w.width(), w.minimumSizeHint().width() + 1);
    }
    auto c = readBack();
    EXPECT_EQ(c->readNumEntry("timeSystem", -1), 7);
    EXPECT_EQ(c->readNumEntry("playTitlebar", -1), 9);
}

TEST_F(SettingsTest, FontKeys)
{
    writeRc("FontFace=DejaVu Serif\nFontSize=17\nFontBold=true\nFontItalic=1\nFontNonProp=true\n");
    ZoetraWindow w(false);
    const QFont f = w.font();
    EXPECT_EQ(f.family(), "DejaVu Serif");
    EXPECT_EQ(f.pointSize(), 17);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_EQ(f.styleHint(), QFont::TypeWriter);
}

TEST_F(SettingsTest, DestructorWritesSizeAndPlaySettings)
{
    writeRc("MainMaximized=1\nplayVolume=33\nplayUseBestMode=1\n");
    {
        ZoetraWindow w(false);
        w.resize(410, 290);
        w.playSettings()->useBestMode = 0;
        w.playSettings()->repeats = 4;
        w.playSettings()->playAudio = 1;
        w.mainSettings()->timeSystem = 0;
    }
    auto c = readBack();
    EXPECT_EQ(c->readNumEntry("MainWinWidth", -1), 410);
    EXPECT_EQ(c->readNumEntry("MainWinHeight", -1), 290);
    EXPECT_EQ(c->readNumEntry("playVolume", -1), 33);
    EXPECT_EQ(c->readNumEntry("playRepeats", -1), 4);
    EXPECT_EQ(c->readNumEntry("playTitlebar", -1), 1);
    EXPECT_EQ(c->readNumEntry("playAutostart", -1), 1);
    EXPECT_EQ(c->readNumEntry("timeSystem", -1), 0);
    EXPECT_EQ(c->readNumEntry("playFullScreen", -1), 0);
    EXPECT_EQ(c->readNumEntry("playScaleToScreen", -1), 0);
    EXPECT_EQ(c->readNumEntry("playUseBestMode", -1), 0);
    EXPECT_EQ(c->readEntry("playAudio"), "true");
    EXPECT_EQ(c->readEntry("timedAudio"), "false");
    EXPECT_EQ(c->readNumEntry("Language", -1), 0);
    // Read, never written back by the window.
    EXPECT_EQ(c->readNumEntry("MainMaximized", -1), 1);

    // The next start reads what was written.
    ZoetraWindow again(false);
    EXPECT_FALSE(again.menuItemChecked(57));
    EXPECT_EQ(again.size(), QSize(2 * desktop().width() / 3, 2 * desktop().height() / 3));
}

// Without HOME the password database's home folder is used (the path itself is checked with
// the store); a user without one gets no settings file, and above all none at the root of the
// file system. Becoming such a user needs root; the window lives in a child that does.
TEST_F(SettingsTest, WithoutAnyHomeNothingIsWritten)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a user without a password entry needs root to become";
    if (QFile::exists("/.zoetrarc"))
        GTEST_SKIP() << "/.zoetrarc exists already";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        constexpr uid_t kUnknown = 48611;
        unsetenv("HOME");
        if (getpwuid(kUnknown) || setgid(kUnknown) != 0 || setuid(kUnknown) != 0)
            _exit(3);
        {
            ZoetraWindow w(false);
            w.playSettings()->repeats = 12345;
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(QFile::exists("/.zoetrarc"));
}

// HOME is bytes: a folder name that is not UTF-8 must still hold the settings file.
TEST_F(SettingsTest, HomeThatIsNotUtf8)
{
    const QByteArray folder = QFile::encodeName(home.path()) + "/j\xf6rg";
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", folder);
    {
        ZoetraWindow w(false);
        w.playSettings()->repeats = 4321;
    }
    qputenv("HOME", oldHome);
    const QByteArray rc = folder + "/.zoetrarc";
    ASSERT_EQ(access(rc.constData(), F_OK), 0) << "settings not written beside the other files";
    QConfig c(rc.constData(), true);
    EXPECT_EQ(c.readNumEntry("playRepeats", -1), 4321);
}

// Window sizes as a damaged or hand-made file may hold them. The window stays on the screen and
// no smaller than the toolkit's smallest for it, and what is written back is a size the screen
// holds. The extreme ones once overflowed the centring (the sanitizer build stops there).
TEST_F(SettingsTest, ExtremeWindowSizesStayOnTheScreen)
{
    enum Expect { Smallest, Screen, Given };
    struct Case {
        const char* width;
        const char* height;
        Expect expectWidth, expectHeight;
    };
    const Case cases[] = {
        {"-2147483648", "-2147483648", Smallest, Smallest},
        {"2147483647", "2147483647", Screen, Screen},
        {"-1", "0", Smallest, Smallest},
        {"99999999999", "-99999999999", Smallest, Smallest}, // no int: read as 0
        {"32767", "300", Screen, Given},
        {"500", "32767", Given, Screen},
    };
    const QSize d = desktop();
    const QRect screen(QPoint(0, 0), d);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        writeRc((QByteArray("MainWinWidth=") + c.width + "\nMainWinHeight=" + c.height + "\n").constData());
        {
            ZoetraWindow w(false);
            EXPECT_TRUE(screen.contains(w.geometry())) << w.x() << "," << w.y() << " " << w.width() << "x" << w.height();
            const QSize smallest = w.minimumSizeHint();
            const auto check = [](Expect e, int size, const char* given, int smallestSize, int screenSize) {
                switch (e) {
                case Smallest:
                    EXPECT_GT(size, 0);
                    EXPECT_LE(size, smallestSize + 1);
                    break;
                case Screen: EXPECT_EQ(size, screenSize); break;
                case Given: EXPECT_EQ(size, QByteArray(given).toInt()); break;
                }
            };
            check(c.expectWidth, w.width(), c.width, smallest.width(), d.width());
            check(c.expectHeight, w.height(), c.height, smallest.height(), d.height());
        }
        auto back = readBack();
        const int width = back->readNumEntry("MainWinWidth", -1);
        const int height = back->readNumEntry("MainWinHeight", -1);
        EXPECT_TRUE(width > 0 && width <= d.width()) << width;
        EXPECT_TRUE(height > 0 && height <= d.height()) << height;
    }
}

// Font sizes as a damaged or hand-made file may hold them. A size beyond those the font dialog
// offers (4 to 64) counts as the nearer end, as the other numbers of the file do; a number below
// 1, or no number at all, is no size and leaves the program's own. Unheld, 300 points pushed the
// window's bottom off the screen and the largest sizes turned every text into dots.
TEST_F(SettingsTest, FontSizesOutsideTheOfferedOnesTakeTheNearerEnd)
{
    const int own = programFont.pointSize();
    struct Case {
        const char* value;
        int size;
    };
    const Case cases[] = {
        {"0", own},  {"-5", own},  {"-2147483648", own}, {"abc", own},     {"99999999999", own},
        {"", own},   {"1", 4},     {"3", 4},             {"4", 4},         {"64", 64},
        {"65", 64},  {"300", 64},  {"100000", 64},       {"2147483647", 64},
    };
    const QRect screen(QPoint(0, 0), desktop());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeRc((QByteArray("FontSize=") + c.value + "\n").constData());
        {
            ZoetraWindow w(false);
            EXPECT_EQ(w.font().pointSize(), c.size);
            EXPECT_EQ(QApplication::font().pointSize(), c.size);
            w.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(screen.contains(w.geometry())) << w.x() << "," << w.y() << " " << w.width() << "x" << w.height();
            // The drop-down menus, windows of their own, have the same font and fit the screen.
            for (QAction* title : w.menuBar()->actions()) {
                if (QMenu* menu = title->menu()) {
                    EXPECT_EQ(menu->font().pointSize(), c.size) << title->text().toStdString();
                    EXPECT_LE(menu->sizeHint().height(), screen.height()) << title->text().toStdString();
                }
            }
            w.hide();
        }
        // The next case starts from the program's own font again.
        QApplication::setFont(programFont);
    }
}

// Volume and repeat counts outside the ranges their dialogs keep (1..100, 1..10000) count as the
// nearer end: two thousand million repeats would plan that many passes for one play.
TEST_F(SettingsTest, PlayCountsOutsideTheirRangesTakeTheNearerEnd)
{
    struct Case {
        const char* value;
        int volume;
        int repeats;
    };
    const Case cases[] = {
        {"-2147483648", 1, 1}, {"0", 1, 1}, {"50", 50, 50}, {"101", 100, 101},
        {"10001", 100, 10000}, {"2147483647", 100, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeRc((QByteArray("playVolume=") + c.value + "\nplayRepeats=" + c.value + "\n").constData());
        ZoetraWindow w(false);
        EXPECT_EQ(w.playSettings()->volume, c.volume);
        EXPECT_EQ(w.playSettings()->repeats, c.repeats);
        EXPECT_EQ(w.menuItem(53)->text().toStdString(), "Volume:" + std::to_string(c.volume));
        EXPECT_EQ(w.menuItem(50)->text().toStdString(), "Repeats:" + std::to_string(c.repeats));
    }
}

// A settings file the user made read-only keeps its bytes, also when root runs the program
// (root may write any file); its settings are still read.
TEST_F(SettingsTest, ReadOnlySettingsFileIsNotRewritten)
{
    writeRc("playRepeats=7\nMyOwnKey=kept\n");
    ASSERT_EQ(chmod(home.rcFile().toLocal8Bit().constData(), 0444), 0);
    QFile f(home.rcFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    {
        ZoetraWindow w(false);
        EXPECT_EQ(w.playSettings()->repeats, 7);
        w.playSettings()->repeats = 3;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    struct stat st {};
    ASSERT_EQ(stat(home.rcFile().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// A settings file that is there but cannot be read (mode 0200: writable, not readable; root can
// read any file, so as root the window runs as "nobody", who owns the file) is not replaced by
// the defaults the window had to start with. The console says so once, although the file is
// synced twice.
TEST_F(SettingsTest, UnreadableSettingsFileKeepsItsValues)
{
    const QByteArray rc = home.rcFile().toLocal8Bit();
    const QByteArray errors = home.path().toLocal8Bit() + "/errors.txt";
    writeRc("playRepeats=7\nMyOwnKey=kept\n");
    QFile f(home.rcFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    const bool root = geteuid() == 0;
    ASSERT_EQ(chmod(home.path().toLocal8Bit().constData(), 0777), 0);
    if (root) {
        ASSERT_EQ(chown(rc.constData(), zt::test::kNobody, zt::test::kNobody), 0);
    }
    ASSERT_EQ(chmod(rc.constData(), 0200), 0);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int out = open(errors.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (out < 0 || dup2(out, 2) != 2)
            _exit(3);
        if (root && (setgid(zt::test::kNobody) != 0 || setuid(zt::test::kNobody) != 0))
            _exit(4);
        {
            ZoetraWindow w(false);
            if (w.playSettings()->repeats != 1) // what could not be read is the default
                _exit(5);
            w.playSettings()->repeats = 3;
            w.profile()->sync();
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ASSERT_EQ(chmod(rc.constData(), 0600), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    QFile said(QString::fromLocal8Bit(errors));
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    const QByteArray console = said.readAll();
    EXPECT_EQ(console.count("could not be read"), 1) << console.constData();
    EXPECT_TRUE(console.contains(rc)) << console.constData();
}
