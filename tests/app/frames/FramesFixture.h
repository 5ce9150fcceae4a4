// Projects for the frame command tests: files for the scripted frames loader (and DL files from
// our own writer) opened through the real plug-in host into offscreen lists.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Frame.h"
#include "FrameViewItem.h"
#include "Project.h"
#include "ProjectTestWindow.h"
#include "SaveTestSupport.h"
#include "TestInstallRoot.h"
#include "ZTDecoder.h"
#include "dlgen.h"
#include "save/SaveLoop.h"
#include "save/SaveProject.h"

namespace zt::test {

// Counts what the frame list tells the rest of the window (the preview listens to it).
class ListSignals {
public:
    explicit ListSignals(QTreeWidget& list)
    {
        connections[0] = QObject::connect(&list, &QTreeWidget::itemSelectionChanged, [this] { ++count; });
        connections[1] = QObject::connect(&list, &QTreeWidget::currentItemChanged, [this] { ++count; });
    }
    ~ListSignals()
    {
        for (const auto& c : connections)
            QObject::disconnect(c);
    }
    ListSignals(const ListSignals&) = delete;
    ListSignals& operator=(const ListSignals&) = delete;

    int count = 0;

private:
    QMetaObject::Connection connections[2];
};

// What a save of the selected frames walks: the run hands a logging saver one picture per
// frame it takes, and the scripted loader's pictures tell their record by their value.
inline std::vector<uint32_t> savedFrames(Project& p)
{
    savetest::LogSaver saver;
    const savetest::RecordedBoxes boxes;
    savetest::RecordingView view;
    const zt::FrameRowList rows = zt::frameRowsOf(p);
    zt::SaveLoop loop(zt::saveSourceOf(p), rows, view);
    zt::SaveRequest request;
    request.outputFile = QByteArrayLiteral("saved");
    request.width = int(p.projectData.width);
    request.height = int(p.projectData.height);
    request.mode = 1;
    EXPECT_EQ(loop.save(saver.module, request), zt::SaveLoop::Result::Saved);
    EXPECT_TRUE(boxes.boxes.empty());
    std::vector<uint32_t> walked;
    for (const std::string& line : saver.log()) {
        int number = 0, pixel = 0;
        if (std::sscanf(line.c_str(), "encode %d pixel=%d", &number, &pixel) == 2)
            walked.push_back(uint32_t(pixel));
    }
    return walked;
}

// A file for the scripted frames loader: its lines, a NUL, then bytes up to `size` in all, byte
// k of the file being k % 251 from there on.
inline QByteArray framesScript(const std::string& lines, int size = 0)
{
    QByteArray bytes = QByteArrayLiteral("ZTFRAMESFAKE\n") + QByteArray::fromStdString(lines);
    bytes.append('\0');
    for (int k = int(bytes.size()); k < size; ++k)
        bytes.append(char(k % 251));
    return bytes;
}

// 1-based numbers of the selected rows, top to bottom.
inline std::vector<int> selectedRowNumbers(QTreeWidget& list)
{
    std::vector<int> selected;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->isSelected())
            selected.push_back(i + 1);
    return selected;
}

inline void selectRowNumbers(QTreeWidget& list, const std::vector<int>& numbers)
{
    for (int n : numbers)
        list.topLevelItem(n - 1)->setSelected(true);
}

inline std::vector<QString> columnTexts(QTreeWidget& list, int column)
{
    std::vector<QString> texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        texts.push_back(list.topLevelItem(i)->text(column));
    return texts;
}

// The loader's record number (loaderData) of each row's frame, top to bottom; 0 for a row
// without one.
inline std::vector<uint32_t> rowRecordNumbers(QTreeWidget& list)
{
    std::vector<uint32_t> order;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        auto* row = dynamic_cast<FrameViewItem*>(list.topLevelItem(i));
        order.push_back(row && row->frame() ? row->frame()->frameData()->loaderData : 0);
    }
    return order;
}

// The records from ProjectData.frames to the end of the chain, loop records included; the
// walk is bounded so a cycle shows as a too-long list rather than a hang.
inline std::vector<uint32_t> recordChain(const Project& p)
{
    std::vector<uint32_t> order;
    for (FrameData* r = p.projectData.frames; r && order.size() < 1000; r = r->next)
        order.push_back(r->loaderData);
    return order;
}

class FramesFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApplication(); }

    void SetUp() override
    {
        root = std::make_unique<TestInstallRoot>();
        root->addModule(testPlugin("libldrframesfake.so"));
        root->addModule(builtModule("libldranim.so"));
        window = std::make_unique<ProjectTestWindow>();
        // As in the main window: clicking a row adds it to the selection.
        window->frames.setSelectionMode(QAbstractItemView::MultiSelection);
    }

    void TearDown() override
    {
        window.reset();
        root.reset();
    }

    QString filePath(const QString& name) const { return files.path() + QLatin1Char('/') + name; }

    std::string writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return QFile::encodeName(path).toStdString();
    }

    QByteArray scriptBytes(const std::string& lines, int size = 0) { return framesScript(lines, size); }

    // Opens a file that must load, and lists its frames the way the main window does: numbered
    // rows for all but pictures.
    std::unique_ptr<Project> openFile(const std::string& path)
    {
        QString error;
        auto project = std::make_unique<Project>(path.c_str(), QPixmap(), error, window.get());
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(project->loaded);
        int n = 0;
        for (Frame* f = project->frameHead; f; f = f->nextFrame())
            if (project->projectData.kind != KIND_PICTURE)
                f->setNumber(++n);
        return project;
    }

    std::unique_ptr<Project> load(const std::string& lines, int size = 0, const QString& name = QStringLiteral("clip.fr"))
    {
        return openFile(writeFile(name, scriptBytes(lines, size)));
    }

    QTreeWidget& rows() { return window->frames; }

    std::vector<int> selectedRows() { return selectedRowNumbers(rows()); }
    void selectRows(const std::vector<int>& numbers) { selectRowNumbers(rows(), numbers); }

    // Three frames of a DL animation from our own writer, four pictures a screen; its path, or
    // nothing when it could not be written.
    std::string writeThreeFrameAnimation()
    {
        dlgen::Animation anim;
        anim.format = 1;
        anim.showAll(3);
        const std::string path = filePath(QStringLiteral("three.dl")).toStdString();
        return dlgen::writeFile(anim, path) ? path : std::string();
    }

    // The loader's record numbers (loaderData) in each order the program keeps.
    static std::vector<uint32_t> chainOrder(Project& p)
    {
        std::vector<uint32_t> order;
        for (Frame* f = p.frameHead; f; f = f->nextFrame())
            order.push_back(f->frameData()->loaderData);
        return order;
    }
    static std::vector<uint32_t> listOrder(Project& p)
    {
        std::vector<uint32_t> order;
        for (Frame* f : p.frameList)
            order.push_back(f->frameData()->loaderData);
        return order;
    }
    static std::vector<uint32_t> recordOrder(Project& p) { return recordChain(p); }
    std::vector<uint32_t> rowOrder() { return rowRecordNumbers(rows()); }
    std::vector<QString> rowTexts(int column) { return columnTexts(rows(), column); }

    static std::unique_ptr<ZTDecoder> decoderFor(Project& p)
    {
        return std::make_unique<ZTDecoder>(&p.projectData, p.fd, p.loaderInitDecodeFrame, p.loaderDecodeFrame,
                                           p.loaderDecodeAudio, 0);
    }

    // The first pixel of frame n as a decoder that goes on from its last frame shows it.
    static int shownPixel(ZTDecoder& decoder, uint32_t n)
    {
        decoder.displayFrame(n, false, nullptr);
        if (decoder.currentFrame != n || !decoder.displayData.pixels)
            return -1;
        return decoder.displayData.pixels[0];
    }

    std::unique_ptr<TestInstallRoot> root;
    std::unique_ptr<ProjectTestWindow> window;
    QTemporaryDir files;
};

} // namespace zt::test
