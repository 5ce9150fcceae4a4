// The save dialog on a DL animation with logging savers in the module directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "AppTestSupport.h"
#include "Frame.h"
#include "ModalAnswer.h"
#include "FrameViewItem.h"
#include "Project.h"
#include "ProjectTestWindow.h"
#include "SaveTestSupport.h"
#include "TestInstallRoot.h"
#include "dlgen.h"
#include "config/ztconfig.h"
#include "dialogs/ZTPalette.h"
#include "save/ElidedLabel.h"
#include "save/SaveDialog.h"
#include "window/ZoetraWindow.h"

using namespace savetest;
using Lines = std::vector<std::string>;

namespace {

SaveDialog* g_dialog = nullptr;

class SaveDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zt::test::ensureGuiApplication(); }

    void SetUp() override
    {
        root = std::make_unique<zt::test::TestInstallRoot>();
        root->addModule(zt::test::builtModule("libldranim.so"));
        window = std::make_unique<zt::test::ProjectTestWindow>();
        config = std::make_unique<QConfig>(QFile::encodeName(files.path() + QStringLiteral("/rc")).constData());
        dlgen::Animation layout;
        layout.screens = 4;
        layout.showAll(4);
        const std::string path = (files.path() + QStringLiteral("/dance.dl")).toStdString();
        ASSERT_TRUE(dlgen::writeFile(layout, path));
        QString error;
        project = std::make_unique<Project>(path.c_str(), QPixmap(), error, window.get());
        ASSERT_TRUE(error.isEmpty());
    }

    void TearDown() override
    {
        g_dialog = nullptr;
        project.reset();
        window.reset();
        root.reset();
    }

    void addSavers(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            root->addModule(zt::test::testPlugin(n));
    }

    LogSaver logOf(const char* name) { return LogSaver(root->modules() + QLatin1Char('/') + QLatin1String(name)); }

    std::unique_ptr<SaveDialog> dialog(int mode = 0, const char* moduleName = nullptr, ZTSaveArgs* args = nullptr)
    {
        return std::make_unique<SaveDialog>(nullptr, project.get(), config.get(), mode, moduleName, args);
    }

    ZTSaveArgs args(const QString& file, const char* codec = "")
    {
        ZTSaveArgs a{};
        std::strncpy(a.fileName, QFile::encodeName(file).constData(), sizeof a.fileName - 1);
        std::strncpy(a.codecName, codec, sizeof a.codecName - 1);
        return a;
    }

    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    QTemporaryDir files;
    std::unique_ptr<zt::test::TestInstallRoot> root;
    std::unique_ptr<zt::test::ProjectTestWindow> window;
    std::unique_ptr<QConfig> config;
    std::unique_ptr<Project> project;
    RecordedBoxes boxes;
};

using FileAnswer = std::unique_ptr<zt::test::ModalAnswer<QFileDialog>>;

// How the file dialog of a run looked.
struct FileDialogLook {
    QString title;
    bool saves = false;       // accept mode "save"
    QString acceptText;       // the accept button's label
    bool asksBeforeOverwrite = true;
    QString folder;           // the folder it started in
};

// Picks `file` in the file dialog the next run opens, while the returned helper lives; with
// `typed` the whole path goes into the name field, the dialog staying in its folder.
[[nodiscard]] FileAnswer answerFileDialog(const QString& file, FileDialogLook* look = nullptr, bool typed = false)
{
    return std::make_unique<zt::test::ModalAnswer<QFileDialog>>([=](QFileDialog* d) {
        const bool asks = !d->testOption(QFileDialog::DontConfirmOverwrite);
        if (look)
            *look = {d->windowTitle(), d->acceptMode() == QFileDialog::AcceptSave, d->labelText(QFileDialog::Accept),
                     asks, d->directory().absolutePath()};
        if (asks && QFileInfo::exists(file)) {
            ADD_FAILURE() << "the dialog would ask before " << file.toStdString() << " is written";
            return; // rejected by the helper rather than waiting on the question
        }
        if (!typed) {
            zt::test::chooseFile(d, file);
            return;
        }
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(file);
        static_cast<QDialog*>(d)->accept();
    });
}

TEST_F(SaveDialogTest, SaversAreListedByNameWithEqualNamesFoundLaterFirst)
{
    addSavers({"libsvrloga.so", "libsvrlogb.so", "libsvrlogc.so"}); // gif, Avi, GIF in that order
    auto d = dialog();
    EXPECT_EQ(items(d->moduleCombo()), (QStringList{"Avi", "GIF", "gif"}));
    // Each item shows its own module, also where names differ only in case.
    d->slotModuleSelected(1);
    EXPECT_EQ(d->shownModule()->name, "GIF");
    EXPECT_EQ(items(d->codecCombo()), (QStringList{"G1", "G2", "G3", "G4", "G5"}));
    d->slotModuleSelected(2);
    EXPECT_EQ(d->shownModule()->name, "gif");
    EXPECT_EQ(items(d->codecCombo()), (QStringList{"g1", "g2", "g3", "g4"}));
}

TEST_F(SaveDialogTest, TheFirstModuleShown)
{
    addSavers({"libsvrloga.so", "libsvrlogb.so", "libsvrlogc.so"});
    struct Case {
        const char* what;
        const char* stored;
        const char* given;
        const char* shown;
    };
    const Case cases[] = {
        {"nothing remembered", nullptr, nullptr, "Avi"},
        {"a remembered module that is gone", "Mpeg", nullptr, "Avi"},
        {"the remembered module", "avi", nullptr, "Avi"},
        // Of equal names the last entry wins: the copy found first.
        {"a name given in other case", "Avi", "gIF", "gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config->deleteEntry("saverModule", false);
        config->deleteEntry("saverCodec", false);
        if (c.stored)
            config->writeEntry("saverModule", c.stored);
        auto d = dialog(1, c.given);
        EXPECT_EQ(d->shownModule()->name, c.shown);
        EXPECT_EQ(d->moduleCombo()->currentText(), c.shown);
        EXPECT_EQ(d->codecCombo()->currentIndex(), 0);
    }
}

TEST_F(SaveDialogTest, TheRememberedCodecPositionHoldsWhereTheModuleHasIt)
{
    addSavers({"libsvrloga.so", "libsvrlogb.so", "libsvrlogc.so"});
    struct Case {
        int choose;
        const char* codec;
    };
    for (const Case c : {Case{0, "a1"}, Case{1, "G4"}}) {
        SCOPED_TRACE(c.codec);
        config->writeEntry("saverModule", "gif");
        config->writeEntry("saverCodec", "g4");
        auto d = dialog();
        EXPECT_EQ(d->codecCombo()->currentText(), "g4");
        // The next module shows the same position when it has that many codecs.
        d->slotModuleSelected(c.choose);
        EXPECT_EQ(d->codecCombo()->currentText(), c.codec);
    }
}

TEST_F(SaveDialogTest, ClosingRemembersTheModuleAndCodecShown)
{
    addSavers({"libsvrloga.so", "libsvrlogb.so"});
    {
        auto d = dialog();
        d->slotModuleSelected(1);
        d->codecCombo()->setCurrentIndex(2);
    }
    EXPECT_EQ(config->readEntry("saverModule"), "gif");
    EXPECT_EQ(config->readEntry("saverCodec"), "g3");
    auto again = dialog();
    EXPECT_EQ(again->shownModule()->name, "gif");
    EXPECT_EQ(again->codecCombo()->currentText(), "g3");
}

TEST_F(SaveDialogTest, WithoutSaversNothingCanStart)
{
    config->writeEntry("saverModule", "Kept");
    {
        auto d = dialog();
        EXPECT_EQ(d->moduleCombo()->count(), 0);
        EXPECT_FALSE(d->saveButton()->isEnabled());
        EXPECT_FALSE(d->paletteButton()->isEnabled());
        EXPECT_FALSE(d->optionsButton()->isEnabled());
        d->slotSave();
        d->slotPalette();
        d->slotOptions();
    }
    EXPECT_EQ(config->readEntry("saverModule"), "Kept");
}

TEST_F(SaveDialogTest, ControlsFollowTheModuleAndTheSource)
{
    addSavers({"libsvrloga.so", "libsvrlogb.so", "libsvrlogsound.so"}); // gif (picture), Avi, Wave (sound)
    struct Case {
        const char* what;
        int sourceKind;
        uint32_t sourceSound;
        int module; // list position: Avi, gif, Wave
        const char* type;
        bool save, palette, size, index;
    };
    const Case cases[] = {
        {"animation saver", KIND_ANIMATION, 0, 0, "Animation", true, true, true, false},
        {"picture saver", KIND_ANIMATION, 0, 1, "Picture", true, true, true, true},
        {"sound saver on a silent project", KIND_ANIMATION, 0, 2, "Sound", false, false, false, false},
        {"sound saver on a project with sound", KIND_ANIMATION, 1, 2, "Sound", true, false, false, false},
        {"picture saver on a sound project", KIND_SOUND, 1, 1, "Picture", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project->projectData.kind = c.sourceKind;
        project->projectData.hasAudio = c.sourceSound;
        auto d = dialog();
        d->slotModuleSelected(c.module);
        EXPECT_EQ(d->typeText()->text(), c.type);
        EXPECT_EQ(d->saveButton()->isEnabled(), c.save);
        EXPECT_EQ(d->paletteButton()->isEnabled(), c.palette);
        EXPECT_EQ(d->widthBox()->isEnabled(), c.size);
        EXPECT_EQ(d->indexBox()->isEnabled(), c.index);
    }
    project->projectData.kind = KIND_ANIMATION;
}

// "All Frames" and "Selected Frames" exclude each other; the dialog opens with its caller's
// choice and a run takes what the buttons show.
TEST_F(SaveDialogTest, AllOrSelectedFramesAsTheButtonsShow)
{
    addSavers({"libsvrloga.so"});
    LogSaver log = logOf("libsvrloga.so");
    // Frames 2 and 4 selected.
    int n = 0;
    for (Frame* f = project->frameHead; f; f = f->nextFrame(), ++n)
        f->viewItem()->setSelected(n % 2 == 1);
    struct Case {
        const char* what;
        int startMode; // 0 "Save as", 1 "Save Frames" and the preview's popup
        std::vector<const char*> clicks;
        bool all, selected;
        size_t frames;
    };
    const Case cases[] = {
        {"Save as", 0, {}, true, false, 4},
        {"Save as, then Selected Frames", 0, {"Selected Frames"}, false, true, 2},
        {"Save Frames", 1, {}, false, true, 2},
        {"Save Frames, then All Frames", 1, {"All Frames"}, true, false, 4},
        {"back and forth", 0, {"Selected Frames", "All Frames", "Selected Frames"}, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.script("kind=2");
        auto d = dialog(c.startMode);
        d->show();
        for (const char* text : c.clicks)
            for (QRadioButton* b : d->findChildren<QRadioButton*>())
                if (b->text() == QLatin1String(text))
                    QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(d->allFrames()->isChecked(), c.all);
        EXPECT_EQ(d->selectedFrames()->isChecked(), c.selected);
        const FileAnswer answer = answerFileDialog(files.path() + QStringLiteral("/pick"));
        d->saveButton()->click();
        EXPECT_EQ(encodes(log.log()).size(), c.frames);
    }
}

// The file dialog asks for a file to write, starts where the last chosen file was, remembers
// the folder of the file chosen (also when a whole path is typed), and writes over a file that
// is there without asking.
TEST_F(SaveDialogTest, TheFileDialogSavesAndRemembersTheChosenFilesFolder)
{
    addSavers({"libsvrloga.so"});
    LogSaver log = logOf("libsvrloga.so");
    const QString start = files.path() + QStringLiteral("/start");
    const QString elsewhere = files.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(start);
    QDir().mkpath(elsewhere);
    config->writeEntry("SaverPath", QFile::encodeName(start).constData());
    auto d = dialog();

    log.script("kind=2");
    FileDialogLook look;
    {
        const FileAnswer answer = answerFileDialog(elsewhere + QStringLiteral("/typed"), &look, true);
        d->slotSave();
    }
    EXPECT_EQ(look.title, "Select File ...");
    EXPECT_TRUE(look.saves);
    EXPECT_EQ(look.acceptText, "&Save"); // the toolkit's own label for a dialog that saves
    EXPECT_FALSE(look.asksBeforeOverwrite);
    EXPECT_EQ(look.folder, start);
    EXPECT_EQ(QFile::decodeName(config->readEntry("SaverPath").toLatin1()), elsewhere);
    EXPECT_EQ(encodes(log.log()).size(), 4u);

    // A file that is there is chosen again: the run goes ahead without a question.
    QFile existing(elsewhere + QStringLiteral("/there"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    log.script("kind=1");
    {
        const FileAnswer answer = answerFileDialog(existing.fileName(), &look);
        d->slotSave();
    }
    EXPECT_EQ(look.folder, elsewhere);
    EXPECT_EQ(encodes(log.log()).size(), 4u);
}

TEST_F(SaveDialogTest, FramesGoOutInChainOrderWhateverTheListShows)
{
    addSavers({"libsvrloga.so"});
    LogSaver log = logOf("libsvrloga.so");
    log.script("kind=2");
    ZTSaveArgs a = args(files.path() + QStringLiteral("/ordered"));
    dialog(0, nullptr, &a);
    const Lines inOrder = encodes(log.log());
    ASSERT_EQ(inOrder.size(), 4u);

    // The list shows the frames the other way round.
    QList<QTreeWidgetItem*> rowsShown;
    while (window->frames.topLevelItemCount() > 0)
        rowsShown.prepend(window->frames.takeTopLevelItem(0));
    window->frames.addTopLevelItems(rowsShown);
    auto* top = static_cast<FrameViewItem*>(window->frames.topLevelItem(0));
    ASSERT_EQ(top->frame()->nextFrame(), nullptr); // the list now shows the last frame first
    log.script("kind=2");
    dialog(0, nullptr, &a);
    EXPECT_EQ(encodes(log.log()), inOrder);
}

TEST_F(SaveDialogTest, SaveArgumentsPickCodecAndSizeAndCloseTheDialog)
{
    addSavers({"libsvrlogc.so"});
    LogSaver log = logOf("libsvrlogc.so");
    log.script("kind=2");
    ZTSaveArgs a = args(files.path() + QStringLiteral("/args"), "4");
    a.width = 100;
    a.height = 50;
    auto d = dialog(0, nullptr, &a);
    const Lines l = log.log();
    EXPECT_EQ(l.at(0).rfind("check codec=3", 0), 0u) << l.at(0);
    EXPECT_NE(l.at(1).find("size=100x50"), std::string::npos) << l.at(1);
    EXPECT_EQ(d->exec(), QDialog::Rejected); // returns at once
}

TEST_F(SaveDialogTest, CancelStopsARunAndClosesOnlyWhenIdle)
{
    addSavers({"libsvrlogb.so"});
    LogSaver log = logOf("libsvrlogb.so");
    struct Case {
        const char* what;
        void (*press)(int32_t);
    };
    const Case cases[] = {
        {"Cancel", [](int32_t k) { if (k == 2) g_dialog->cancelButton()->click(); }},
        {"Escape", [](int32_t k) { if (k == 2) g_dialog->reject(); }},
        {"close button", [](int32_t k) { if (k == 2) g_dialog->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.script("kind=1");
        log.hook(c.press);
        auto d = dialog();
        g_dialog = d.get();
        d->show();
        const FileAnswer answer = answerFileDialog(files.path() + QStringLiteral("/stop"));
        d->slotSave();
        log.hook(nullptr);
        EXPECT_EQ(encodes(log.log()).size(), 2u);
        EXPECT_EQ(log.log().back(), "end");
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->isRunning());
        EXPECT_EQ(d->statusText()->text(), "Idle");
        d->cancelButton()->click();
        EXPECT_FALSE(d->isVisible());
        g_dialog = nullptr;
    }
}

TEST_F(SaveDialogTest, ControlsAreLockedDuringARun)
{
    addSavers({"libsvrlogb.so"});
    LogSaver log = logOf("libsvrlogb.so");
    log.script("kind=1");
    log.hook([](int32_t k) {
        if (k != 1)
            return;
        for (QWidget* w : std::initializer_list<QWidget*>{g_dialog->saveButton(), g_dialog->paletteButton(),
                                                           g_dialog->optionsButton(), g_dialog->moduleCombo(),
                                                           g_dialog->codecCombo(), g_dialog->allFrames()})
            EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
        EXPECT_TRUE(g_dialog->cancelButton()->isEnabled());
    });
    auto d = dialog();
    g_dialog = d.get();
    const FileAnswer answer = answerFileDialog(files.path() + QStringLiteral("/lock"));
    d->slotSave();
    log.hook(nullptr);
    EXPECT_TRUE(d->saveButton()->isEnabled());
    EXPECT_TRUE(d->optionsButton()->isEnabled());
}

// The main window's three ways into the dialog, on the current project.
TEST_F(SaveDialogTest, TheWindowOpensTheDialogForAllOrSelectedFramesOrAChosenSaver)
{
    addSavers({"libsvrloga.so", "libsvrlogb.so", "libsvrlogc.so"});
    const apptest::TempHome home; // the window keeps its settings there
    struct Seen {
        bool opened = false;
        QString module;
        bool all = false, selected = false;
    };
    struct Case {
        const char* what;
        std::function<void(ZoetraWindow&)> command;
        const char* module;
        bool all, selected;
    };
    const Case cases[] = {
        {"Save As", [](ZoetraWindow& w) { w.saveAs(); }, "Avi", true, false},
        {"Save Frames", [](ZoetraWindow& w) { w.saveFrames(); }, "Avi", false, true},
        {"the preview's popup", [](ZoetraWindow& w) { w.saveWithSaver(QStringLiteral("gIF")); }, "gif", false, true},
    };
    {
        ZoetraWindow window(false);
        auto watch = [](Seen& seen) {
            return std::make_unique<zt::test::ModalAnswer<SaveDialog>>([&seen](SaveDialog* d) {
                seen = {true, d->moduleCombo()->currentText(), d->allFrames()->isChecked(),
                        d->selectedFrames()->isChecked()};
                d->reject();
            });
        };
        // No project yet: no dialog.
        Seen none;
        {
            const auto idle = watch(none);
            window.saveAs();
            window.saveWithSaver(QStringLiteral("GIF"));
            QApplication::processEvents();
        }
        EXPECT_FALSE(none.opened);

        const std::string path = (files.path() + QStringLiteral("/dance.dl")).toStdString();
        window.loadProject(path.c_str(), false);
        ASSERT_NE(window.currentProject(), nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Seen seen;
            {
                const auto answer = watch(seen);
                c.command(window);
            }
            EXPECT_TRUE(seen.opened);
            EXPECT_EQ(seen.module, c.module);
            EXPECT_EQ(seen.all, c.all);
            EXPECT_EQ(seen.selected, c.selected);
        }
    }
}

// The dialog as the window opens it, on a stand-in for the window: over the host's widget, on
// its current project, and remembering the saver in its settings.
TEST_F(SaveDialogTest, OpensOnTheHostsProjectAndSettings)
{
    addSavers({"libsvrloga.so", "libsvrlogb.so"}); // gif, Avi
    struct StandInHost : SaveHost {
        QWidget* saveDialogParent() override { return &widget; }
        Project* currentProject() override { return project; }
        QConfig* profile() override { return store; }

        QWidget widget;
        Project* project = nullptr;
        QConfig* store = nullptr;
    } host;
    host.project = project.get();
    host.store = config.get();
    for (const SaveHost::save mode : {SaveHost::saveAllFrames, SaveHost::saveSelectedFrames}) {
        SCOPED_TRACE(int(mode));
        config->deleteEntry("saverModule", false);
        {
            SaveDialog d(&host, mode, "gif", nullptr);
            EXPECT_EQ(d.parentWidget(), &host.widget);
            EXPECT_EQ(d.allFrames()->isChecked(), mode == SaveHost::saveAllFrames);
            EXPECT_EQ(d.selectedFrames()->isChecked(), mode == SaveHost::saveSelectedFrames);
            EXPECT_EQ(d.moduleCombo()->currentText(), "gif");
            // The DL file's screens are 320 x 200.
            EXPECT_EQ(d.widthBox()->value(), 320);
            EXPECT_EQ(d.heightBox()->value(), 200);
        }
        EXPECT_EQ(config->readEntry("saverModule"), "gif");
    }
}

// Palette computes the output palette and opens the editor on it; the next save of the same
// frames takes it as edited.
TEST_F(SaveDialogTest, PaletteOpensTheEditorAndTheNextSaveUsesItsPalette)
{
    addSavers({"libsvrloga.so"});
    LogSaver log = logOf("libsvrloga.so");
    log.script("kind=2\ncolorSpace=LUT8");
    auto d = dialog();
    QString caption;
    {
        const zt::test::ModalAnswer<ZTPalette> answer([&caption](ZTPalette* editor) {
            caption = editor->windowTitle();
            editor->accept();
        });
        d->slotPalette();
    }
    EXPECT_EQ(caption, "Edit Save Palette");
    ASSERT_TRUE(d->saveLoop().isPaletteReady());

    d->saveLoop().target().palette[255] = PaletteEntry{1, 2, 3, 0};
    const FileAnswer answer = answerFileDialog(files.path() + QStringLiteral("/pal"));
    d->slotSave();
    ASSERT_NE(log.palette(), nullptr);
    EXPECT_EQ(log.palette()[255].blue, 3);
}

// The whole text of a label shows: no word is wider than the label, and the wrapped lines fit
// its height.
bool showsWholeText(const QLabel* label)
{
    const QRect room = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap,
                                                           label->text());
    return label->minimumSizeHint().width() <= label->width() && needed.width() <= room.width() &&
           needed.height() <= room.height();
}

// A name longer than the saver's record is refused with the reason and the limit, in a box
// that shows the whole name however long it is; nothing is written.
TEST_F(SaveDialogTest, ATooLongNameIsRefusedInABoxShowingTheWholeText)
{
    addSavers({"libsvrlogb.so"});
    LogSaver log = logOf("libsvrlogb.so");
    log.script("kind=1");
    // One name wider than a box may grow, as a user may type it, with a letter inside that
    // takes two UTF-16 units.
    const QString name = QString(75, QLatin1Char('n')) + QStringLiteral("\U0001D400") + QString(75, QLatin1Char('n'));
    const QString file = files.path() + QLatin1Char('/') + name;
    struct Seen {
        QString text, detail;
        bool textWhole = false, detailWhole = false;
        bool charactersWhole = true; // no line break inside a character
    } seen;
    const zt::ScopedMessageHandler realBoxes{zt::MessageHandler()};
    const zt::test::ModalAnswer<QMessageBox> answer([&seen](QMessageBox* box) {
        // Where a line may break inside the name is marked with zero-width spaces.
        seen.text = box->text().remove(QChar(0x200B));
        seen.detail = box->informativeText().remove(QChar(0x200B));
        const QString shown = box->informativeText();
        for (qsizetype i = 0; i + 1 < shown.size(); ++i)
            if (shown.at(i).isHighSurrogate() && !shown.at(i + 1).isLowSurrogate())
                seen.charactersWhole = false;
        seen.textWhole = showsWholeText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
        seen.detailWhole = showsWholeText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")));
        box->accept();
    });
    ZTSaveArgs a = args(file);
    auto d = dialog(0, nullptr, &a);
    ASSERT_TRUE(answer.wasAnswered());
    EXPECT_EQ(seen.text, "Error While Saving");
    const QString reason = QStringLiteral("The file name is too long: at most 79 characters, folders included.");
    EXPECT_EQ(seen.detail, reason + QLatin1Char('\n') + file + QStringLiteral(".log"));
    EXPECT_TRUE(seen.textWhole);
    EXPECT_TRUE(seen.detailWhole);
    EXPECT_TRUE(seen.charactersWhole);
    for (const std::string& l : log.log())
        EXPECT_EQ(l.rfind("init", 0), std::string::npos) << l;
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".log")));
}

struct StatusSeen {
    QString text;  // the whole status text
    QString shown; // what the label shows of it
    QSize dialog;
    int room; // the width the label has for its text
};
std::vector<StatusSeen> g_statuses;

// The dialog keeps the size it opened with through every run, also after a switch of the
// language: a status text too long for its place ends in an ellipsis, a short one shows whole,
// and a text shown cut before shows the same way again.
TEST_F(SaveDialogTest, TheDialogKeepsItsSizeAndCutsLongStatusTexts)
{
    addSavers({"libsvrlogb.so"});
    LogSaver log = logOf("libsvrlogb.so");
    // A loop frame is written under "Appending Loop Frames ...".
    log.script("kind=1\nloopFrames=1");
    log.hook([](int32_t) {
        // The layout answers a new status text when events are processed, as the run does.
        QApplication::processEvents();
        const auto* status = dynamic_cast<const zt::ElidedLabel*>(g_dialog->statusText());
        ASSERT_NE(status, nullptr);
        g_statuses.push_back({status->text(), status->shownText(), g_dialog->size(), status->contentsRect().width()});
    });
    const struct Unhook {
        LogSaver& saver;
        ~Unhook() { saver.hook(nullptr); }
    } unhook{log};

    auto d = dialog();
    g_dialog = d.get();
    d->show();
    QApplication::processEvents();
    const QSize before = d->size();
    const QFontMetrics metrics = d->statusText()->fontMetrics();
    struct Run {
        int language;
        QString firstFrame, loopFrames, idle;
        bool someCut; // a text of this run is too long for its place
    };
    const Run runs[] = {
        {0, "Saving Frame 1 ...", "Appending Loop Frames ...", "Idle", true},
        {1, "Speichere Bild 1 ...", QStringLiteral("F\u00FCge Loop-Bilder an ..."), "Bereit", false},
        {0, "Saving Frame 1 ...", "Appending Loop Frames ...", "Idle", true},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.loopFrames.toStdString());
        const apptest::LanguageGuard guard(r.language);
        g_statuses.clear();
        const FileAnswer answer = answerFileDialog(files.path() + QStringLiteral("/long"));
        d->slotSave();
        ASSERT_EQ(g_statuses.size(), 5u); // four frames and the loop frame
        EXPECT_EQ(g_statuses.front().text, r.firstFrame);
        EXPECT_EQ(g_statuses.front().shown, r.firstFrame);
        EXPECT_EQ(g_statuses.back().text, r.loopFrames);
        int cut = 0;
        for (const StatusSeen& seen : g_statuses) {
            SCOPED_TRACE(seen.text.toStdString());
            EXPECT_EQ(seen.dialog, before);
            if (metrics.horizontalAdvance(seen.text) <= seen.room) {
                EXPECT_EQ(seen.shown, seen.text);
                continue;
            }
            ++cut;
            EXPECT_TRUE(seen.shown.endsWith(QChar(0x2026))) << seen.shown.toStdString();
            EXPECT_TRUE(seen.text.startsWith(seen.shown.chopped(1))) << seen.shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(seen.shown), seen.room);
        }
        EXPECT_EQ(cut > 0, r.someCut);
        QApplication::processEvents();
        EXPECT_EQ(d->size(), before);
        const auto* status = dynamic_cast<const zt::ElidedLabel*>(d->statusText());
        EXPECT_EQ(status->text(), r.idle);
        EXPECT_EQ(status->shownText(), r.idle);
    }
    g_dialog = nullptr;
}

} // namespace
