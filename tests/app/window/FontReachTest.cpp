// The chosen font through the real widgets: after the font dialog's Ok, and after a start with
// the font in the settings, every window of the program uses it.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "MenuIds.h"
#include "ModalAnswer.h"
#include "Project.h"
#include "TestInstallRoot.h"
#include "dlgen.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/QFontDialog.h"
#include "dialogs/ZTInteger.h"
#include "save/SaveDialog.h"
#include "window/ZoetraWindow.h"

namespace {

// What a poll saw of one modal window: shown stays false and pointSize stays 0 when no modal
// appeared while `run` was going.
struct Seen {
    bool shown = false;
    QString family;
    int pointSize = 0;
};

// The font of the next modal window `run` opens, read while it is up; the window is closed.
Seen fontOfNextModal(const std::function<void()>& run)
{
    Seen seen;
    // Polls every 5 ms. The ticks are handled inside the modal's own event loop, because `run`
    // blocks there until the window is closed.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Only the first modal is read. Ticks after it, or before any modal is up, do nothing.
        if (!modal || seen.shown)
            return;
        seen.shown = true;
        // A label inside shows what the user reads.
        QWidget* text = modal->findChild<QLabel*>();
        // Falls back to the window's own font when it has no label. For a message box the label is
        // the text the user reads, so a font set only on the frame would not pass.
        const QFont f = text ? text->font() : modal->font();
        seen.family = f.family();
        seen.pointSize = f.pointSize();
        // Rejecting a dialog ends its exec, so the command in `run` returns. Other modal widgets
        // are only closed.
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    });
    // Must start before `run`, since `run` does not return while the modal is open.
    poll.start();
    run();
    return seen;
}

class FontReachTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        // Saved so that TearDown can undo the 19-point font each test sets application-wide,
        // keeping later tests unaffected.
        before = QApplication::font();
    }
    void TearDown() override
    {
        // Windows the main window opened are closed before it is destroyed.
        if (window)
            window->closeAll();
        window.reset();
        QApplication::setFont(before);
    }

    void expectEverywhere(const char* when)
    {
        SCOPED_TRACE(when);
        // Matches the 19 points both tests choose: the dialog's QFont in one test, FontSize=19 in
        // the settings in the other.
        const int size = 19;
        // The toolkit tells the windows of a new application font through posted events.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->font().pointSize(), size) << "main window";
        // Each drop-down of the menu bar must carry the size itself, not only the main window.
        for (QAction* a : window->menuBar()->actions()) {
            if (QMenu* m = a->menu()) {
                EXPECT_EQ(m->font().pointSize(), size) << a->text().toStdString();
            }
        }
        // The lists' columns hold their headers and texts in full.
        for (QTreeWidget* list : {window->projectView(), window->frameView()}) {
            SCOPED_TRACE(list->objectName().toStdString());
            EXPECT_EQ(list->font().pointSize(), size);
            // Hidden columns are skipped. Every shown column must be at least as wide as its
            // header's size hint, each top-level row's text, and the header text, each measured
            // with the new font's metrics. A column sized for the default font fails once the font
            // grows to 19 points.
            for (int c = 0; c < list->columnCount(); ++c) {
                if (list->header()->isSectionHidden(c))
                    continue;
                EXPECT_GE(list->columnWidth(c), list->header()->sectionSizeHint(c)) << "header of column " << c;
                for (int r = 0; r < list->topLevelItemCount(); ++r) {
                    const QString text = list->topLevelItem(r)->text(c);
                    EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(text)) << text.toStdString();
                }
                const QString header = list->headerItem()->text(c);
                EXPECT_GE(list->columnWidth(c), list->header()->fontMetrics().horizontalAdvance(header))
                    << header.toStdString();
            }
        }
        // Each of the four commands below opens a modal. The window that opens must carry the size
        // too, not only the windows that already existed.
        const Seen box = fontOfNextModal([this] {
            zt::showMessage(window.get(), {QMessageBox::Warning, "Caption", "Text", QString(), QMessageBox::Ok,
                                           QMessageBox::Ok});
        });
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.pointSize, size) << "message box";
        const Seen repeats = fontOfNextModal([this] { window->menuItem(MenuId::ChangeRepeats)->trigger(); });
        EXPECT_TRUE(repeats.shown);
        EXPECT_EQ(repeats.pointSize, size) << "input dialog";
        const Seen open = fontOfNextModal([this] { window->fileOpen(); });
        EXPECT_TRUE(open.shown);
        EXPECT_EQ(open.pointSize, size) << "file dialog";
        const Seen save = fontOfNextModal([this] { window->saveAs(); });
        EXPECT_TRUE(save.shown);
        EXPECT_EQ(save.pointSize, size) << "save dialog";
    }

    // Writes an animation file into the temporary directory and loads it through an install root
    // holding the loader module. The lists then have rows whose texts the column checks measure.
    void openProject()
    {
        root = std::make_unique<zt::test::TestInstallRoot>();
        root->addModule(zt::test::builtModule("libldranim.so"));
        dlgen::Animation anim;
        anim.format = 1;
        anim.screens = 1;
        anim.showAll(3);
        const std::string file = (files.path() + QStringLiteral("/three.dl")).toStdString();
        ASSERT_TRUE(dlgen::writeFile(anim, file));
        window->loadProject(file.c_str(), false);
        ASSERT_NE(window->currentProject(), nullptr);
    }

    QFont before;
    apptest::TempHome home;
    QTemporaryDir files;
    std::unique_ptr<zt::test::TestInstallRoot> root;
    // Declared last, so it is destroyed before the install root and the temporary directories it
    // may still use.
    std::unique_ptr<ZoetraWindow> window;
};

} // namespace

TEST_F(FontReachTest, TheChosenFontReachesEveryWindow)
{
    window = std::make_unique<ZoetraWindow>(false);
    openProject();
    // Built before the Font item is triggered, so it is ready to fill in and accept the dialog
    // once it opens.
    zt::test::ModalAnswer<zt::QFontDialog> answer([](zt::QFontDialog* d) {
        d->setFont(QFont(QStringLiteral("DejaVu Serif"), 19));
        d->accept();
    });
    window->menuItem(MenuId::Font)->trigger();
    // Fails if the Font item opened no font dialog, since the later checks would mean nothing
    // then.
    ASSERT_TRUE(answer.wasAnswered());
    expectEverywhere("after Ok");
}

TEST_F(FontReachTest, TheFontOfTheSettingsReachesEveryWindowAtTheStart)
{
    {
        // Written before the window is built, so the window finds the font when it starts. The
        // inner block closes the file first, so the data is on disk by then.
        QFile rc(home.rcFile());
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("FontFace=DejaVu Serif\nFontSize=19\n");
    }
    window = std::make_unique<ZoetraWindow>(false);
    openProject();
    expectEverywhere("after a start");
}
