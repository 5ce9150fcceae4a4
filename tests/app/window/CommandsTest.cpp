// The main window's commands, reached through their menu items as a user reaches them: what
// they change in the window, in the items' marks and in the settings.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "WindowFixture.h"
#include "IntegerInput.h"
#include "MenuIds.h"
#include "ModalAnswer.h"
#include "TestInstallRoot.h"
#include "Project.h"
#include "dlgen.h"
#include "language.h"
#include "platform/Warnings.h"
#include "config/ztconfig.h"
#include "dialogs/HelpLauncher.h"
#include "dialogs/ModuleInfoDialog.h"
#include "dialogs/ProjectInfoDialog.h"
#include "dialogs/QFontDialog.h"
#include "dialogs/ZTInteger.h"
#include "dialogs/ZTPalette.h"
#include "player/PlayerLauncher.h"
#include "preview/Preview.h"
#include "window/ZoetraWindow.h"

namespace {

// Stands in for the player: records what each player was made with and runs `during` while
// the player would run.
class RecordingPlayers {
public:
    // One record per player made: a copy of the settings as they were at that moment, plus the
    // address of the record actually passed. The address lets a test tell a handed-over copy from
    // the window's own settings.
    struct Made {
        PlaySettings settings;
        const PlaySettings* given; // the record the player was handed
        QByteArray caption;
        QByteArray path;
        ProjectData* projectData;
        int fd;
    };
    class FakePlayer : public zt::Player {
    public:
        explicit FakePlayer(std::function<void()> run) : run(std::move(run)) {}
        // run is called synchronously inside exec, so `during` sees the window exactly as it is
        // while a player is running.
        int exec() override
        {
            if (run)
                run();
            return 0;
        }
        std::function<void()> run;
    };
    RecordingPlayers()
    {
        // The factory is replaced for the lifetime of this object, and the destructor puts the
        // previous one back. Each request appends one Made entry.
        previous = zt::setPlayerFactory([this](const zt::PlayRequest& r) -> std::unique_ptr<zt::Player> {
            made.push_back({*r.settings, r.settings, r.caption, r.path, r.projectData, r.fd});
            // `during` is copied when the player is made, so it must be set before the command is
            // triggered.
            return std::make_unique<FakePlayer>(during);
        });
    }
    ~RecordingPlayers() { zt::setPlayerFactory(previous); }
    std::vector<Made> made;
    std::function<void()> during;

private:
    zt::PlayerFactory previous;
};

class CommandsTest : public apptest::WindowFixture {
protected:
    // An ASSERT inside a void helper returns only from the helper; the test then goes on without
    // the trigger.
    void trigger(int id)
    {
        QAction* a = window->menuItem(id);
        ASSERT_NE(a, nullptr) << id;
        a->trigger();
    }
    bool checked(int id) { return window->menuItemChecked(id); }
    bool enabled(int id) { return window->menuItem(id)->isEnabled(); }

    // The settings file as a fresh store reads it.
    std::unique_ptr<QConfig> fileNow()
    {
        // A new QConfig reads the file from disk, so it sees only what has been written there, not
        // what the window holds in memory.
        const QByteArray path = home.rcFile().toLocal8Bit();
        return std::make_unique<QConfig>(path.constData(), true);
    }
};

} // namespace

TEST_F(CommandsTest, TimeModesAreExclusiveWithoutAProject)
{
    const struct {
        int item;
        int value;
    } cases[] = {{MenuId::HhMmSsMs, 0}, {MenuId::HhMmSsFf, 2}, {MenuId::ThousandthSec, 1}, {MenuId::ThousandthSec, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        trigger(c.item);
        EXPECT_EQ(window->mainSettings()->timeSystem, c.value);
        for (int item : {MenuId::ThousandthSec, MenuId::HhMmSsMs, MenuId::HhMmSsFf})
            EXPECT_EQ(checked(item), item == c.item) << item;
        // The status text is checked after each switch, so a progress text left behind by the mode
        // change would show here.
        EXPECT_EQ(window->statusInfoText()->text(), QString()); // the progress has ended
    }
}

TEST_F(CommandsTest, TitleBarModesAreExclusive)
{
    const struct {
        int item;
        int mode;
    } cases[] = {{MenuId::FrameCounter, 2}, {MenuId::FramesPerSecond, 3}, {MenuId::ProjectTitle, 1}, {MenuId::ProjectTitle, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        trigger(c.item);
        EXPECT_EQ(window->playSettings()->titlebarMode, c.mode);
        for (int item : {MenuId::ProjectTitle, MenuId::FrameCounter, MenuId::FramesPerSecond})
            EXPECT_EQ(checked(item), item == c.item) << item;
    }
}

TEST_F(CommandsTest, PlaySwitchesToggleTheirSettingAndMark)
{
    PlaySettings& p = *window->playSettings();
    // Full Screen is switched on first because ScaleToScreen and UseBestMode are disabled while it
    // is off (see FullScreenEnablesItsOptions).
    trigger(MenuId::FullScreen); // the full-screen options are reachable only with it on
    const struct {
        int item;
        std::function<int()> value;
        int startValue; // defaults without a settings file
    } cases[] = {
        {MenuId::Autostart, [&] { return int(p.autostart); }, 1},
        {MenuId::UseBestMode, [&] { return int(p.useBestMode); }, 1},
        {MenuId::ScaleToScreen, [&] { return int(p.scaleToScreen); }, 0},
        {MenuId::AudioPlayback, [&] { return int(p.playAudio); }, 0},
        {MenuId::TimedAudio, [&] { return int(p.timedAudio); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // Each switch toggles between 0 and 1: Autostart goes 1 → 0 → 1, and AudioPlayback goes 0
        // → 1 → 0. The mark follows value == 1 after each trigger.
        ASSERT_EQ(c.value(), c.startValue);
        trigger(c.item);
        EXPECT_EQ(c.value(), 1 - c.startValue);
        EXPECT_EQ(checked(c.item), c.value() == 1);
        trigger(c.item);
        EXPECT_EQ(c.value(), c.startValue);
        EXPECT_EQ(checked(c.item), c.value() == 1);
    }
    // None of them reaches the file before the window goes.
    EXPECT_FALSE(fileNow()->hasKey("playAutostart"));
    // playFullScreen is missing too, although Full Screen was switched on at the start.
    EXPECT_FALSE(fileNow()->hasKey("playFullScreen"));
}

TEST_F(CommandsTest, FullScreenEnablesItsOptions)
{
    EXPECT_FALSE(enabled(MenuId::ScaleToScreen));
    trigger(MenuId::FullScreen);
    EXPECT_EQ(window->playSettings()->fullScreen, 1);
    EXPECT_TRUE(checked(MenuId::FullScreen));
    EXPECT_TRUE(enabled(MenuId::ScaleToScreen));
    EXPECT_TRUE(enabled(MenuId::UseBestMode));
    trigger(MenuId::FullScreen);
    EXPECT_EQ(window->playSettings()->fullScreen, 0);
    EXPECT_FALSE(checked(MenuId::FullScreen));
    EXPECT_FALSE(enabled(MenuId::ScaleToScreen));
    EXPECT_FALSE(enabled(MenuId::UseBestMode));

    // A configured 2 counts as on for nothing and toggles to 0... then to 1.
    window->playSettings()->fullScreen = 2;
    // Starting from 2, one trigger gives 0, so the command sets the opposite of "equals 1" rather
    // than flipping a bit.
    trigger(MenuId::FullScreen);
    EXPECT_EQ(window->playSettings()->fullScreen, 0);
}

TEST_F(CommandsTest, PlaySettingsReachTheFileWhenTheWindowGoes)
{
    trigger(MenuId::FrameCounter);
    trigger(MenuId::Autostart);
    trigger(MenuId::AudioPlayback);
    trigger(MenuId::HhMmSsFf);
    // Destroying the window writes the play settings. Each expected number follows from one
    // trigger: FrameCounter gives titlebar 2, Autostart goes from 1 to 0, AudioPlayback goes from
    // 0 to true, and HhMmSsFf gives timeSystem 2.
    window.reset();
    auto file = fileNow();
    EXPECT_EQ(file->readNumEntry("playTitlebar", -1), 2);
    EXPECT_EQ(file->readNumEntry("playAutostart", -1), 0);
    EXPECT_EQ(file->readEntry("playAudio"), QStringLiteral("true"));
    EXPECT_EQ(file->readNumEntry("timeSystem", -1), 2);
}

TEST_F(CommandsTest, ToolBarAndItsHelpFollowTheStore)
{
    // The window's profile store is checked directly. A hidden bar is stored as HideToolbar=true,
    // and a shown bar removes the key instead of writing false.
    QConfig* store = window->profile();
    trigger(MenuId::ToolbarActive);
    EXPECT_TRUE(window->toolBar()->isHidden());
    EXPECT_FALSE(checked(MenuId::ToolbarActive));
    EXPECT_EQ(store->readEntry("HideToolbar"), QStringLiteral("true"));
    trigger(MenuId::ToolbarActive);
    EXPECT_FALSE(window->toolBar()->isHidden());
    EXPECT_TRUE(checked(MenuId::ToolbarActive));
    // The help switch follows the same pattern: disabled help writes HelpForToolbar=true, and
    // enabling it removes the key.
    EXPECT_FALSE(store->hasKey("HideToolbar"));

    trigger(MenuId::ToolbarHelp);
    EXPECT_FALSE(window->whatsThisAction()->isEnabled());
    EXPECT_FALSE(checked(MenuId::ToolbarHelp));
    EXPECT_EQ(store->readEntry("HelpForToolbar"), QStringLiteral("true"));
    trigger(MenuId::ToolbarHelp);
    EXPECT_TRUE(window->whatsThisAction()->isEnabled());
    EXPECT_TRUE(checked(MenuId::ToolbarHelp));
    EXPECT_FALSE(store->hasKey("HelpForToolbar"));

    // The store decides, not the bar: a bar hidden behind its back is shown... by hiding it.
    store->writeEntry("HideToolbar", true, true, false, false);
    // Here the store says hidden while the bar is visible. The command reads the store, takes the
    // bar as hidden and shows it, so the bar stays visible and gets checked.
    trigger(MenuId::ToolbarActive);
    EXPECT_FALSE(window->toolBar()->isHidden());
    EXPECT_TRUE(checked(MenuId::ToolbarActive));
}

TEST_F(CommandsTest, MiniIconsOffAndOnRestoresTheColumnWidth)
{
    QTreeWidget* frames = window->frameView();
    // Without a settings file the icon column starts hidden.
    trigger(MenuId::MiniIcons);
    // Without a settings file the column starts hidden, so the first trigger shows it and writes
    // MiniIcons=true.
    EXPECT_TRUE(checked(MenuId::MiniIcons));
    EXPECT_FALSE(frames->header()->isSectionHidden(0));
    EXPECT_EQ(window->profile()->readEntry("MiniIcons"), QStringLiteral("true"));

    // The width set to 37 before hiding must return on showing: hiding leaves a section size of 0,
    // and showing restores the earlier width.
    frames->setColumnWidth(0, 37);
    trigger(MenuId::MiniIcons);
    EXPECT_FALSE(checked(MenuId::MiniIcons));
    EXPECT_EQ(frames->header()->sectionSize(0), 0);
    EXPECT_EQ(window->profile()->readEntry("MiniIcons"), QStringLiteral("false"));
    trigger(MenuId::MiniIcons);
    EXPECT_EQ(frames->columnWidth(0), 37);
}

TEST_F(CommandsTest, FontAcceptedReachesTheApplicationAndTheStore)
{
    const QFont before = QApplication::font();
    // The answer runs when the font dialog is opened modally. It chooses a bold italic 14-point
    // face and accepts; wasAnswered confirms the dialog really appeared.
    zt::test::ModalAnswer<zt::QFontDialog> answer([](zt::QFontDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("font dialog"));
        d->setFont(QFont(QStringLiteral("DejaVu Serif"), 14, QFont::Bold, true));
        d->accept();
    });
    trigger(MenuId::Font);
    ASSERT_TRUE(answer.wasAnswered());
    EXPECT_EQ(QApplication::font().pointSize(), 14);
    QConfig* store = window->profile();
    EXPECT_EQ(store->readEntry("FontBold"), QStringLiteral("true"));
    EXPECT_EQ(store->readEntry("FontItalic"), QStringLiteral("true"));
    EXPECT_EQ(store->readEntry("FontFace"), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(store->readNumEntry("FontSize", 0), 14);
    EXPECT_EQ(store->readEntry("FontNonProp"), QStringLiteral("false"));
    // The application-wide font is restored so later tests start from the same font.
    QApplication::setFont(before);
}

// FontNonProp marks the typewriter and decorative style hints alone, also now that the toolkit
// numbers further hints (cursive 6, monospace 7) whose second bit is set too.
TEST_F(CommandsTest, FontNonPropOnlyForTypewriterAndDecorativeHints)
{
    const QFont before = QApplication::font();
    const struct {
        QFont::StyleHint hint;
        const char* nonProp;
    } cases[] = {
        {QFont::TypeWriter, "true"}, {QFont::Decorative, "true"}, {QFont::SansSerif, "false"},
        {QFont::Times, "false"},     {QFont::System, "false"},    {QFont::AnyStyle, "false"},
        {QFont::Cursive, "false"},   {QFont::Monospace, "false"}, {QFont::Fantasy, "false"},
    };
    // Each pass opens the dialog again and overwrites FontNonProp, so each reading reflects only
    // that pass's style hint.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.hint));
        zt::test::ModalAnswer<zt::QFontDialog> answer([&](zt::QFontDialog* d) {
            QFont f(QStringLiteral("DejaVu Sans"), 11);
            f.setStyleHint(c.hint);
            d->setFont(f);
            d->accept();
        });
        trigger(MenuId::Font);
        ASSERT_TRUE(answer.wasAnswered());
        // Only TypeWriter and Decorative must give "true", while Cursive and Monospace must give
        // "false".
        EXPECT_EQ(window->profile()->readEntry("FontNonProp"), QLatin1String(c.nonProp));
    }
    QApplication::setFont(before);
}

TEST_F(CommandsTest, FontCancelledChangesNothing)
{
    const QFont before = QApplication::font();
    zt::test::ModalAnswer<zt::QFontDialog> answer([](zt::QFontDialog* d) {
        d->setFont(QFont(QStringLiteral("DejaVu Serif"), 30));
        d->reject();
    });
    trigger(MenuId::Font);
    ASSERT_TRUE(answer.wasAnswered());
    // After a rejected dialog the application font stays as it was and no FontSize key is written.
    EXPECT_EQ(QApplication::font(), before);
    EXPECT_FALSE(window->profile()->hasKey("FontSize"));
}

TEST_F(CommandsTest, ModuleInformationForLoadersAndSavers)
{
    // The install root with one loader module and one saver module gives both information dialogs
    // something to list. It is removed when the test ends.
    zt::test::TestInstallRoot root;
    root.addModule(zt::test::builtModule("libldranim.so"));
    root.addModule(zt::test::builtModule("libsvrraw.so"));
    const struct {
        int item;
        const char* caption;
    } cases[] = {{MenuId::LoaderModules, "Loader Modules"}, {MenuId::SaverModules, "Saver Modules"}};
    // Both items open the same kind of dialog; only the caption tells which list it shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QString caption;
        zt::test::ModalAnswer<ModuleInfoDialog> answer([&](ModuleInfoDialog* d) {
            caption = d->windowTitle();
            d->accept();
        });
        trigger(c.item);
        EXPECT_TRUE(answer.wasAnswered());
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
    }
}

TEST_F(CommandsTest, DocumentationInTheCurrentLanguage)
{
    std::vector<std::string> urls;
    // The spawn hook records the last argument, the address of the page to open, and then fails
    // with ENOENT. Each Documentation call thus raises one warning, so two calls give 2.
    help::setSpawnForTesting([&](const std::vector<std::string>& argv) -> pid_t {
        urls.push_back(argv.empty() ? "" : argv.back());
        errno = ENOENT;
        return -1;
    });
    int warnings = 0;
    zt::platform::setWarningHandler([&](const QString&, const QString&) { ++warnings; });
    trigger(MenuId::Documentation);
    trigger(MenuId::LanguageGerman);
    trigger(MenuId::Documentation);
    help::setSpawnForTesting({});
    zt::platform::setWarningHandler({});
    EXPECT_EQ(warnings, 2); // no browser here
    ASSERT_EQ(urls.size(), 2u);
    // The English page is ztdocu.htm. After the switch to German the page is ztdocug.htm under the
    // same doc folder.
    EXPECT_NE(urls[0].find("file:///usr/local/Zoetra/doc/ztdocu.htm"), std::string::npos) << urls[0];
    EXPECT_NE(urls[1].find("file:///usr/local/Zoetra/doc/ztdocug.htm"), std::string::npos) << urls[1];
}

// Commands that work on the current project do nothing without one, whatever reaches them.
TEST_F(CommandsTest, ProjectCommandsWithoutAProjectDoNothing)
{
    // The slots are called directly, not through their menu items, so disabled items cannot hide a
    // missing check for a project.
    RecordingPlayers players;
    window->playProject();
    window->showFrames();
    window->showPalette();
    window->projectInfo();
    EXPECT_TRUE(players.made.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->isBusy());
}

TEST_F(CommandsTest, CopyToClipboardOnlyTellsTheDebugOutput)
{
    // A message handler has to be a plain function pointer, so the lambda cannot capture anything.
    // A static vector is the only place it can record messages.
    static std::vector<QString> messages;
    messages.clear();
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { messages.push_back(m); });
    window->copyToClipboard();
    // The previous handler is put back before any expectation, so gtest output is not captured.
    qInstallMessageHandler(old);
    EXPECT_EQ(messages, std::vector<QString>{"Sorry, not implemented: ZoetraWindow::copyToClipboard()"});
}

TEST_F(CommandsTest, RepeatsAndVolumeFromTheNumberEntry)
{
    const struct {
        const char* name;
        int item;
        const char* typed; // null: cancelled
        const char* caption;
        const char* prompt;
        const char* label;
        int value;
    } cases[] = {
        {"repeats accepted", MenuId::ChangeRepeats, "5", "Number of Repeats", "Enter Repeats (1..10000)", "Repeats:5", 5},
        {"repeats cancelled", MenuId::ChangeRepeats, nullptr, "Number of Repeats", "Enter Repeats (1..10000)", "Repeats:5", 5},
        {"repeats empty", MenuId::ChangeRepeats, "", "Number of Repeats", "Enter Repeats (1..10000)", "Repeats:5", 5},
        {"repeats negative", MenuId::ChangeRepeats, "-3", "Number of Repeats", "Enter Repeats (1..10000)", "Repeats:5", 5},
        {"volume accepted", MenuId::ChangeVolume, "40", "Sound Volume", "Enter Volume (1..100)", "Volume:40", 40},
        {"volume zero", MenuId::ChangeVolume, "0", "Sound Volume", "Enter Volume (1..100)", "Volume:40", 40},
    };
    // Each case answers the number entry once. A cancel, an empty entry, −3 for repeats or 0 for
    // volume all leave the value from the accepted case before it: repeats stays 5 and volume
    // stays 40.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString caption;
        QStringList labels;
        zt::test::ModalAnswer<ZTInteger> answer([&](ZTInteger* d) {
            caption = d->windowTitle();
            for (auto* l : d->findChildren<QLabel*>())
                labels << l->text();
            // A null `typed` means the dialog is rejected without any entry.
            if (!c.typed) {
                d->reject();
                return;
            }
            d->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.typed));
            d->accept();
        });
        trigger(c.item);
        ASSERT_TRUE(answer.wasAnswered());
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
        EXPECT_TRUE(labels.contains(QString::fromLatin1(c.prompt))) << labels.join('|').toStdString();
        // The same loop covers both items: the item decides whether repeats or volume is compared,
        // and which value label is checked.
        const bool repeats = c.item == MenuId::ChangeRepeats;
        EXPECT_EQ(repeats ? window->playSettings()->repeats : window->playSettings()->volume, c.value);
        EXPECT_EQ(window->menuItem(repeats ? MenuId::RepeatsValue : MenuId::VolumeValue)->text(),
                  QString::fromLatin1(c.label));
    }
    // Both keep their values through a language switch and back.
    trigger(MenuId::LanguageGerman);
    // The labels follow the language but keep their numbers, and switching back to English gives
    // "Repeats:5" again.
    EXPECT_EQ(window->menuItem(MenuId::RepeatsValue)->text(), QStringLiteral("Wiederholungen:5"));
    EXPECT_EQ(window->menuItem(MenuId::VolumeValue)->text(), QString::fromLatin1("Lautst\344rke:40"));
    trigger(MenuId::LanguageEnglish);
    EXPECT_EQ(window->menuItem(MenuId::RepeatsValue)->text(), QStringLiteral("Repeats:5"));
    // Destroying the window writes both values, so the file holds 5 repeats and volume 40.
    window.reset();
    EXPECT_EQ(fileNow()->readNumEntry("playRepeats", 0), 5);
    EXPECT_EQ(fileNow()->readNumEntry("playVolume", 0), 40);
}

// The player asks its custom rate through the hook the window installs: the number entry.
TEST_F(CommandsTest, PlayerNumbersComeFromTheNumberEntry)
{
    QString caption;
    zt::test::ModalAnswer<ZTInteger> answer([&](ZTInteger* d) {
        caption = d->windowTitle();
        d->findChild<QLineEdit*>()->setText(QStringLiteral("25"));
        d->accept();
    });
    int value = 0;
    // askInteger has to return true and give the 25 typed into the ZTInteger dialog, with the
    // dialog's caption taken from the first argument.
    EXPECT_TRUE(zt::askInteger(QStringLiteral("Frames per Second"), QStringLiteral("Enter fps (1..1000)"), 1, 1, 100, value));
    EXPECT_EQ(caption, QStringLiteral("Frames per Second"));
    EXPECT_EQ(value, 25);
}

namespace {

// The commands with a DL animation of five frames open in the window.
class ProjectCommandsTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // The loader module has to be installed before loadProject, which needs it to read the DL
        // file.
        root = std::make_unique<zt::test::TestInstallRoot>();
        root->addModule(zt::test::builtModule("libldranim.so"));
        dlgen::Animation anim;
        anim.format = 1; // four pictures a screen
        anim.screens = 2;
        // showAll(5) gives the five frames that SetUp later asserts as five rows in the frame
        // view.
        anim.showAll(5);
        file = (files.path() + QStringLiteral("/five.dl")).toStdString();
        ASSERT_TRUE(dlgen::writeFile(anim, file));
        window->loadProject(file.c_str(), false);
        project = window->currentProject();
        ASSERT_NE(project, nullptr);
        ASSERT_EQ(window->frameView()->topLevelItemCount(), 5);
    }
    void TearDown() override
    {
        // All projects are closed while the window and the install root still exist. The root goes
        // last, after the window fixture's own teardown.
        window->closeAll();
        CommandsTest::TearDown();
        root.reset();
    }
    void setCurrentRow(int row)
    {
        QTreeWidget* f = window->frameView();
        // Row −1 clears the current item, so the command has no current row.
        f->setCurrentItem(row < 0 ? nullptr : f->topLevelItem(row));
    }
    // Makes row `row` current (-1: none) and runs Show Frame: the settings its one player got.
    PlaySettings showFrameAt(RecordingPlayers& players, int row)
    {
        // The list is cleared first, so exactly one entry comes from this trigger. If none was
        // made, a default PlaySettings is returned after the expectation has failed.
        players.made.clear();
        setCurrentRow(row);
        trigger(MenuId::ShowFrames);
        EXPECT_EQ(players.made.size(), 1u);
        return players.made.empty() ? PlaySettings{} : players.made[0].settings;
    }

    QTemporaryDir files;
    std::unique_ptr<zt::test::TestInstallRoot> root;
    std::string file;
    Project* project = nullptr;
};

} // namespace

TEST_F(ProjectCommandsTest, PlayProjectHandsACopyStartingAtFrameOne)
{
    RecordingPlayers players;
    bool busyWhilePlaying = false;
    QString infoWhilePlaying;
    // While the player runs, the window must be busy with the status text set. The three commands
    // called from inside the player must start no second player, so made stays at one entry.
    players.during = [&] {
        busyWhilePlaying = window->isBusy();
        infoWhilePlaying = window->statusInfoText()->text();
        // Neither Play Project nor Show Frame nor Show Palette starts while it plays.
        window->playProject();
        window->showFrames();
        window->showPalette();
    };
    // Row 3 is current, yet Play Project starts at frame 1: the current row does not affect it.
    setCurrentRow(3);
    const PlaySettings before = *window->playSettings();
    trigger(MenuId::PlayProject);

    ASSERT_EQ(players.made.size(), 1u);
    const auto& m = players.made[0];
    EXPECT_EQ(m.settings.startFrame, 1);
    // The player gets a copy with startFrame 1; the window's own record keeps its startFrame.
    EXPECT_NE(m.given, window->playSettings());
    EXPECT_EQ(m.settings.volume, before.volume);
    EXPECT_EQ(m.settings.titlebarMode, before.titlebarMode);
    EXPECT_EQ(m.settings.autostart, before.autostart);
    EXPECT_EQ(m.caption, QByteArray::fromStdString(file));
    EXPECT_EQ(m.path, QByteArray::fromStdString(file));
    // Unlike the settings, the project data and descriptor are the project's own, compared by
    // address and value.
    EXPECT_EQ(m.projectData, &project->projectData);
    EXPECT_EQ(m.fd, project->fd);
    EXPECT_EQ(window->playSettings()->startFrame, before.startFrame);

    // After the player returns, the busy state and the status text are cleared and no modal dialog
    // is left open.
    EXPECT_TRUE(busyWhilePlaying);
    EXPECT_EQ(infoWhilePlaying, QStringLiteral("Showing Project ..."));
    EXPECT_FALSE(window->isBusy());
    EXPECT_EQ(window->statusInfoText()->text(), QString());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProjectCommandsTest, ShowFrameStartsAtTheCurrentRowWithoutAutostart)
{
    RecordingPlayers players;
    bool busyWhileShowing = true;
    // busyWhileShowing starts true, so if the player never ran, the EXPECT_FALSE below would fail.
    players.during = [&] { busyWhileShowing = window->isBusy(); };
    ASSERT_TRUE(checked(MenuId::Autostart));
    ASSERT_TRUE(checked(MenuId::ProjectTitle));
    const struct {
        int row; // -1: no current row
        int startFrame;
    } cases[] = {{2, 3}, {0, 1}, {4, 5}, {-1, 1}};
    // Row r starts at frame r + 1 (row 2 gives 3), and no current row gives 1. The copy always has
    // autostart 0 and titlebar mode 2, while the window keeps 1 and 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const PlaySettings shown = showFrameAt(players, c.row);
        EXPECT_EQ(shown.startFrame, c.startFrame);
        EXPECT_EQ(shown.autostart, 0);
        EXPECT_EQ(shown.titlebarMode, 2);
        EXPECT_FALSE(busyWhileShowing);
    }
    EXPECT_EQ(window->playSettings()->autostart, 1);
    EXPECT_EQ(window->playSettings()->titlebarMode, 1);

    // With Full Screen checked no player opens.
    trigger(MenuId::FullScreen);
    // With Full Screen on, Show Frame makes no player at all.
    players.made.clear();
    setCurrentRow(2);
    trigger(MenuId::ShowFrames);
    EXPECT_TRUE(players.made.empty());
    // Play Project takes the same road either way: the player reads full screen from its copy.
    trigger(MenuId::PlayProject);
    // Play Project still makes a player, and the copy it gets has fullScreen 1.
    ASSERT_EQ(players.made.size(), 1u);
    EXPECT_EQ(players.made[0].settings.fullScreen, 1);
}

TEST_F(ProjectCommandsTest, ShowPaletteShowsTheProjectPaletteViewOnly)
{
    setCurrentRow(2);
    // The palette spans 1024 bytes, four per entry. Entry 9 starts at byte 9 × 4 = 36, and bytes
    // 36, 37 and 38 are the red, green and blue the cell must show.
    unsigned char* palette = reinterpret_cast<unsigned char*>(project->projectData.palette);
    const QByteArray before(reinterpret_cast<const char*>(palette), 1024);
    QString caption;
    bool okEnabled = true;
    QColor cell;
    zt::test::ModalAnswer<ZTPalette> answer([&](ZTPalette* d) {
        caption = d->windowTitle();
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Ok"))
                okEnabled = b->isEnabled();
        // The grid is drawn to an image and cell 9 is sampled at its centre, to compare with the
        // palette bytes.
        cell = d->grid()->grab().toImage().pixelColor(palettegrid::cellRect(9).center());
        // An edit left with Escape does not stay in the project.
        d->slotPaletteClicked(9);
        // Flipping the top bit of byte 36 makes the spin box value surely differ. Escape must then
        // drop that edit, so all 1024 bytes still match the copy taken before.
        d->findChildren<QSpinBox*>().value(0)->setValue(palette[36] ^ 0x80);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &key);
    });
    trigger(MenuId::ShowPalette);
    ASSERT_TRUE(answer.wasAnswered());
    // Row 2 shows frame 3. The Ok button is disabled because the palette is view-only, and the
    // status text is clear once the dialog is gone.
    EXPECT_EQ(caption, QStringLiteral("Palette for Frame 3"));
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(cell, QColor(palette[36], palette[37], palette[38]));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(palette), 1024), before);
    EXPECT_EQ(window->statusInfoText()->text(), QString());
}

// Clicks on "Nr." turn the list round; Show Frame and Show Palette then take the frame the
// current row shows, not the row's place in the list.
TEST_F(ProjectCommandsTest, ShowFrameAndPaletteTakeTheFrameOfTheCurrentRowInATurnedList)
{
    QTreeWidget* list = window->frameView();
    // What a second click on the header does.
    list->sortByColumn(1, Qt::DescendingOrder);
    // In descending order row r shows frame 5 − r: row 0 shows 5 and row 4 shows 1, padded to six
    // characters.
    ASSERT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("     5"));
    ASSERT_EQ(list->topLevelItem(4)->text(1), QStringLiteral("     1"));

    RecordingPlayers players;
    const struct {
        int row;
        int frame;
    } cases[] = {{4, 1}, {0, 5}, {3, 2}};
    // Rows 4, 0 and 3 must give frames 1, 5 and 2, both for the player's start frame and for the
    // palette caption.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(showFrameAt(players, c.row).startFrame, c.frame);

        QString caption;
        zt::test::ModalAnswer<ZTPalette> answer([&](ZTPalette* d) {
            caption = d->windowTitle();
            d->reject();
        });
        trigger(MenuId::ShowPalette);
        ASSERT_TRUE(answer.wasAnswered());
        EXPECT_EQ(caption, QStringLiteral("Palette for Frame %1").arg(c.frame));
    }
}

// Another time format only reads the times differently: the rows the user chose stay chosen,
// the current row stays current and the preview keeps its frame, whose position it now shows in
// the new format.
TEST_F(ProjectCommandsTest, TimeModeKeepsTheSelectionAndTheShownFrame)
{
    QTreeWidget* list = window->frameView();
    Preview* preview = window->previewWidget();
    // Frame 4 (row 3) is current, and rows 1 and 3 are selected before any mode change.
    list->clearSelection();
    setCurrentRow(3);
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(3)->setSelected(true);
    ASSERT_EQ(preview->shownFrame(), 4);
    const auto selectedRows = [list] {
        std::vector<int> rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            if (list->topLevelItem(r)->isSelected())
                rows.push_back(r);
        return rows;
    };
    ASSERT_EQ(selectedRows(), (std::vector<int>{1, 3}));

    const struct {
        int item;
        const char* firstTime;
        const char* position; // of frame 4 at 40 ms a frame
    } modes[] = {{MenuId::HhMmSsMs, "00:00:00:000", "00:00:00:120"},
                 {MenuId::HhMmSsFf, "00:00:00.00", "00:00:00.03"},
                 {MenuId::ThousandthSec, "40/1000 Sec", "00:00:00:120"}};
    // Frame 4 starts after three 40 ms frames, at 120 ms. HhMmSsMs shows that as 00:00:00:120 and
    // HhMmSsFf as 00:00:00.03. The ThousandthSec list shows each frame's 40/1000 s, while the
    // preview position keeps the millisecond form.
    for (const auto& m : modes) {
        SCOPED_TRACE(m.firstTime);
        trigger(m.item);
        EXPECT_EQ(list->topLevelItem(0)->text(2), QString::fromLatin1(m.firstTime));
        EXPECT_EQ(selectedRows(), (std::vector<int>{1, 3}));
        EXPECT_EQ(list->currentItem(), list->topLevelItem(3));
        EXPECT_EQ(preview->shownFrame(), 4);
        EXPECT_EQ(preview->frameLabel()->text(), QStringLiteral("4"));
        EXPECT_EQ(preview->positionLabel()->text(), QString::fromLatin1(m.position));
    }
}

TEST_F(ProjectCommandsTest, TimeModeRecomputesTheProjectsTimesOnlyWhenItChanges)
{
    const QString before = window->frameView()->topLevelItem(0)->text(2);
    // The project already shows ThousandthSec, so choosing it again must neither mark the project
    // dirty nor rewrite the times.
    trigger(MenuId::ThousandthSec); // the mode the project shows already
    EXPECT_FALSE(project->dirty);
    EXPECT_TRUE(checked(MenuId::ThousandthSec));
    EXPECT_EQ(window->frameView()->topLevelItem(0)->text(2), before);

    trigger(MenuId::HhMmSsMs);
    // A real change sets the mode on both the project and the main settings, and moves the check
    // mark.
    EXPECT_EQ(project->timeSystem, 0);
    EXPECT_EQ(window->mainSettings()->timeSystem, 0);
    EXPECT_TRUE(checked(MenuId::HhMmSsMs));
    EXPECT_FALSE(checked(MenuId::ThousandthSec));
    // The times are computed again: each frame's start in the new form.
    EXPECT_EQ(window->frameView()->topLevelItem(0)->text(2), QStringLiteral("00:00:00:000"));
    // Row 1 starts after one 40 ms frame.
    EXPECT_EQ(window->frameView()->topLevelItem(1)->text(2), QStringLiteral("00:00:00:040"));
}

TEST_F(ProjectCommandsTest, ProjectInformationForTheCurrentProject)
{
    QString name;
    zt::test::ModalAnswer<ProjectInfoDialog> answer([&](ProjectInfoDialog* d) {
        name = d->objectName();
        d->accept();
    });
    trigger(MenuId::ProjectInfo);
    EXPECT_TRUE(answer.wasAnswered());
    EXPECT_EQ(name, QStringLiteral("project info dialog"));
}

TEST_F(ProjectCommandsTest, ExitClosesEveryProjectAndEndsTheEventLoop)
{
    // Loading the same file a second time gives two entries in the project view.
    window->loadProject(file.c_str(), false);
    ASSERT_EQ(window->projectView()->topLevelItemCount(), 2);
    // Exit is triggered from inside the running loop. If the loop does not end, the 10 s timer
    // ends it with 99, so the expectation fails instead of the test hanging.
    QTimer::singleShot(0, [this] { trigger(MenuId::Exit); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); }); // a loop that did not end
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(window->projectView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->currentProject(), nullptr);
}
