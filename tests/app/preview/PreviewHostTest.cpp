// The preview panel without a main window: a stand-in host gives it the frame list and the save
// command and records what the panel asks of them.
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "Frame.h"
#include "FrameViewItem.h"
#include "Project.h"
#include "ProjectTestWindow.h"
#include "TestInstallRoot.h"
#include "ZTTime.h"
#include "preview/Preview.h"
#include "preview/PreviewHost.h"

namespace {

struct StandInHost : PreviewHost {
    ZTTime* time() override { return &formatter; }
    QTreeWidget* frameView() override { return list; }
    void saveWithSaver(const QString& saverName) override { saves << saverName; }

    ZTTime formatter;
    QTreeWidget* list = nullptr;
    QStringList saves;
};

TEST(PreviewHostTest, SliderAndSavePopupReachTheHost)
{
    zt::test::ensureGuiApplication();
    zt::test::TestInstallRoot root;
    root.addModule(zt::test::testPlugin("libldrpreviewfake.so"));
    QTemporaryDir files;
    const QString path = files.path() + QStringLiteral("/clip.pvf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ZTPREVIEWFAKE\nwidth=8\nheight=8\nframes=30\ntimecode=40\n");
    }
    // The project model's side of the window; the panel sees only its own host.
    zt::test::ProjectTestWindow projectWindow;
    QString error;
    Project project(QFile::encodeName(path).constData(), QPixmap(), error, &projectWindow);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    project.maxFrameDuration = 40;

    StandInHost host;
    host.list = projectWindow.frameView();
    Preview panel(nullptr, nullptr, &host);
    panel.resize(600, 600);
    panel.slotMenuSelected(87); // Save Picture as > GIF, with no project to save from
    EXPECT_TRUE(host.saves.isEmpty());

    panel.setProject(&project);
    panel.slider()->setValue(17);
    EXPECT_EQ(panel.frameLabel()->text(), "17");
    EXPECT_EQ(panel.positionLabel()->text(), "00:00:00:640");
    EXPECT_EQ(host.list->currentItem(), project.GetFrame(17)->viewItem());

    panel.slotMenuSelected(87);
    panel.slotMenuSelected(78); // Save Animation as > AVI
    panel.slotMenuSelected(77); // the submenu's title: no saver
    EXPECT_EQ(host.saves, QStringList({"GIF", "AVI"}));
}

} // namespace
