// Opening and closing projects and switching between them.
#include "window/ZoetraWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "FileDescriptor.h"
#include "Frame.h"
#include "FrameViewItem.h"
#include "MenuIds.h"
#include "Project.h"
#include "ProjectIcons.h"
#include "ProjectViewItem.h"
#include "language.h"
#include "config/ztconfig.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/ZTNotify.h"
#include "frames/FrameCommands.h"
#include "frames/FrameRows.h"
#include "preview/Preview.h"
#include "window/ListViews.h"
#include "window/ProjectControls.h"
#include "window/SeqName.h"

namespace {

// Text numbers handed to localText and to the status setters in this file.
enum Text {
    SelectProject = 1,
    MessageCaption = 21,
    TimecodeHeader = 39,
    ErrorInFile = 35,
    LoadingA = 42,
    PictureSuffix = 43,
    ImagesLoaded = 142,
    PercentComplete = 141,
    RemovingProject = 143,
    RemovingProjects = 144,
    PictureList = 171,
    StreamNotice = 172,
    SettingAttributes = 176,
};

// Configuration key whose presence stops showStreamNotice from showing its notice.
const char* const kMpegNoticeKey = "notifyMPEG";

// Column indices of the frame list. Column 0 is the icon column, which miniIcons toggles.
enum Column { NumberColumn = 1, TimeColumn = 2, DataSizeColumn = 4, SoundSizeColumn = 5 };

// The filters in the order the open dialog lists them, as returned by openFilters.
const char* const kOpenFilters[] = {
    "All Files (*.*)",
    "AVI Animations (*.avi)",
    "BMP Pictures (*.bmp)",
    "DL Animations (*.dl)",
    "FLI Animations (*.fli)",
    "FLC Animations (*.flc)",
    "GIF Animations/Pictures (*.gif)",
    "IFF Pictures (*.iff)",
    "IFF-Anim3/5/7/8/J Animations (*.anm)",
    "JPEG Pictures (*.jpg)",
    "LML33 Motion JPEG (*.mjpg)",
    "MPEG Animations (*.mpg)",
    "MPEG Audio (*.mp*)",
    "PCX Pictures (*.pcx)",
    "PNG Pictures (*.png)",
    "PPM Pictures (*.ppm)",
    "PGM Pictures (*.pgm)",
    "PBM Pictures (*.pbm)",
    "Quicktime Animations (*.mov)",
    "TGA Pictures (*.tga)",
    "WAV Audio (*.wav)",
};

// Sets the wait cursor for the lifetime of a scope, including early returns. Copying is disabled
// so each override is restored exactly once.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Marks a load as running for as long as it lives.
class LoadGuard {
public:
    // The destructor clears the flag on every way out of loadProject. A nested load never reaches
    // this point, because loadProject returns first while `loading` is set.
    explicit LoadGuard(bool& flag) : flag(flag) { flag = true; }
    ~LoadGuard() { flag = false; }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    bool& flag;
};

// A column shown again gets the width it had when it was hidden; a shown column stays as it is.
void showColumnAgain(QTreeWidget* list, int column, int remembered)
{
    QHeaderView* header = list->header();
    if (!header->isSectionHidden(column))
        return;
    header->showSection(column);
    // A remembered width of 0 means the column was never hidden here, and the header keeps its own
    // size.
    if (remembered > 0)
        header->resizeSection(column, remembered);
}

// A hidden column keeps the width remembered when it was first hidden.
void hideColumn(QTreeWidget* list, int column, int& remembered)
{
    QHeaderView* header = list->header();
    if (header->isSectionHidden(column))
        return;
    // The width is taken before the section is hidden.
    remembered = header->sectionSize(column);
    header->hideSection(column);
}

void applyChange(QTreeWidget* list, int column, zt::ColumnPlan::Change change, int& remembered)
{
    // Any other change leaves the column as it is.
    if (change == zt::ColumnPlan::Show)
        showColumnAgain(list, column, remembered);
    else if (change == zt::ColumnPlan::Hide)
        hideColumn(list, column, remembered);
}

QString boundedName(const ProjectData& pd)
{
    // `name` is a fixed array that may lack a terminating zero. strnlen stops at the array's end,
    // so a full array gives all its bytes and nothing beyond.
    return QString::fromLatin1(pd.name, qsizetype(strnlen(pd.name, sizeof pd.name)));
}

// A file that can be read; the next name of a run may be a pipe or a device, which is none.
bool readable(const std::string& path)
{
    // True only when openRegularFile yields an open descriptor. The wrapper is a temporary used
    // just for this test.
    return zt::FileDescriptor(zt::openRegularFile(path.c_str())).isOpen();
}

Frame* lastFrame(Project* p)
{
    // Walks the Frame chain from its head; it returns null for a project without frames. Each
    // appended picture walks the whole chain once.
    Frame* f = p->frameHead;
    while (f && f->nextFrame())
        f = f->nextFrame();
    return f;
}

} // namespace

QStringList ZoetraWindow::openFilters()
{
    QStringList filters;
    for (const char* f : kOpenFilters)
        filters << QString::fromLatin1(f);
    return filters;
}

void ZoetraWindow::fileOpen()
{
    // While a load runs, no dialog opens.
    if (loading)
        return;
    // The dialog is deleted by hand at the end because selectedFiles is still read after the load.
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("file open dialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setModal(true);
    // The setting holds the folder's bytes as the file system names it.
    if (config->hasKey("LoaderPath"))
        dialog->setDirectory(QFile::decodeName(config->readEntry("LoaderPath").toLatin1()));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(openFilters());
    dialog->setWindowTitle(localText(SelectProject));

    std::string chosen;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        // encodeName turns the chosen name into the file system's bytes, which the loaders receive
        // as a char path.
        chosen = QFile::encodeName(dialog->selectedFiles().constFirst()).toStdString();
        // The progress shows a percentage. loadProject runs with `multi` true, so it neither
        // starts its own progress nor resets loadedImages, which then counts every picture
        // appended during this whole open, the run included.
        startProgress(true);
        {
            const WaitCursor wait;
            loadProject(chosen.c_str(), true);
        }
        // The folder the file came from, also when its path was typed into the name field:
        // the dialog's own folder then stays where it started.
        const QString folder = QFileInfo(dialog->selectedFiles().constFirst()).absolutePath();
        config->writeEntry("LoaderPath", QFile::encodeName(folder).constData());
    }
    delete dialog;

    // A numbered run of pictures is offered only after the dialog has gone.
    if (!chosen.empty())
        loadPictureRun(chosen);
    // A picture project that grew is rebuilt once, with list updates off, so the frame list draws
    // a single time.
    if (current && current->projectData.kind == KIND_PICTURE && current->projectData.frameCount > 1 &&
        loadedImages != 0) {
        frames->setUpdatesEnabled(false);
        setCurrentProject(current);
        frames->setUpdatesEnabled(true);
    }
    // The count is reset for the next open, also when the dialog was cancelled.
    loadedImages = 0;
    stopProgress();
}

void ZoetraWindow::loadPictureRun(const std::string& first)
{
    // A run is only offered after the chosen file was appended to the current picture project,
    // which leaves loadedImages nonzero.
    if (!current || current->projectData.kind != KIND_PICTURE || loadedImages == 0)
        return;
    std::string name = first;
    // The first following name is checked before asking, so the question only comes when a run
    // exists. The do-while then loads that name without checking it again, and stops at the first
    // name getNextSeqName cannot give or that cannot be read.
    if (!getNextSeqName(name) || !readable(name))
        return;
    const zt::MessageRequest question{QMessageBox::Information, localText(MessageCaption),
        localText(PictureList), QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
    if (zt::showMessage(this, question) != QMessageBox::Yes)
        return;
    const WaitCursor wait;
    do
        loadProject(name.c_str(), true);
    while (getNextSeqName(name) && readable(name));
}

void ZoetraWindow::loadProject(const char* path, bool multi)
{
    // Rejects a load started while another runs, such as one reached from inside a project's
    // construction.
    if (loading || !path)
        return;
    const LoadGuard guard(loading);
    // A single load outside fileOpen runs its own progress and starts its own picture count.
    if (!multi) {
        startProgress(false);
        loadedImages = 0;
    }

    bool taken = false;
    // Every open picture project whose loader can test the file is offered it, so two projects can
    // both take the same picture.
    for (int row = 0; row < projects->topLevelItemCount(); ++row) {
        auto* item = static_cast<ProjectViewItem*>(projects->topLevelItem(row));
        Project* p = item ? item->project() : nullptr;
        if (!p || p->projectData.kind != KIND_PICTURE || !p->loaderIsProject)
            continue;
        // The picture project's descriptor is open only while a picture is asked about or added.
        p->fd.reset(zt::openRegularFile(path));
        // A file that cannot be opened is skipped for this project. If no project takes it, it
        // goes on to open as a new project.
        if (p->fd < 0)
            continue;
        if (p->loaderIsProject(p->fd) == 1) {
            // `taken` is set before appendPicture, so a picture a loader accepts but then fails to
            // read opens no new project.
            taken = true;
            appendPicture(p, path);
        }
        p->fd.reset();
    }

    if (!taken) {
        if (loadedImages != 0)
            setStatusPercentText(PercentComplete, true, "");
        QString error;
        auto* project = new Project(path, zt::anim3Icon(), error, this);
        // A non-empty error means the file did not open as a project. The message is shown and the
        // object deleted.
        if (!error.isEmpty()) {
            zt::showMessage(this, {QMessageBox::Warning, localText(MessageCaption), error, QString(),
                                   QMessageBox::Ok, QMessageBox::Ok});
            delete project;
        }
    }

    if (!multi)
        stopProgress();
}

bool ZoetraWindow::appendPicture(Project* p, const char* path)
{
    ProjectData& pd = p->projectData;
    // The preview is emptied before the project's frame chain changes.
    setPreviewProject(nullptr);
    // The status reads text 42, the project name, text 43 and "...". The label is only set when
    // its text differs, so repeated pictures of one project do not set it again each time.
    const QString loadingText = localText(LoadingA) + boundedName(pd) + localText(PictureSuffix) + QStringLiteral("...");
    if (infoLabel->text() != loadingText)
        infoLabel->setText(loadingText);
    setStatusPercentage(loadedImages);
    setStatusPercentText(ImagesLoaded, true, "");

    const char* slash = std::strrchr(path, '/');
    // The part after the last '/', or the whole path when there is none.
    const char* fileName = slash ? slash + 1 : path;
    Frame* last = lastFrame(p);
    auto* frame = new Frame(this, fileName, zt::frameIcon(false, false), last);
    // The Frame chain and the FrameData chain are kept in step: the new frame follows the last one
    // in both, or starts both when the project has no frames yet.
    if (last) {
        last->setNextFrame(frame);
        last->frameData()->next = frame->frameData();
    } else {
        p->frameHead = frame;
        pd.frames = frame->frameData();
    }
    p->frameList.append(frame);
    frame->setNumberText(fileName);
    frame->frameData()->sourcePath = Frame::makeSourcePath(path);

    // The loader reads the picture's record through the descriptor opened in loadProject; any
    // result other than 1 is a failure.
    if (p->loaderExNextFrame(p->fd, &pd, frame->frameData()) != 1) {
        zt::showMessage(this, {QMessageBox::Critical, localText(MessageCaption), localText(ErrorInFile), QString(),
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel});
        // The failure undoes every step above: the frame leaves the list and is deleted, the
        // record chain ends at the old last frame again, and a project that had no frames loses
        // its chain head. frameCount was never raised.
        p->removeFrame(frame);
        delete frame;
        p->terminateChain(last ? last->frameData() : nullptr);
        if (!last)
            pd.frames = nullptr;
        if (p != current) {
            // The new frame's row brought rows for all of its project's frames into the list,
            // which shows another project.
            const QSignalBlocker blocker(frames);
            zt::removeFrameRows(*p, frames);
        }
        // The preview was emptied for the picture; it shows the current project again.
        if (current)
            setPreviewProject(current);
        return false;
    }

    const FrameData& record = *frame->frameData();
    // The record's unsigned size is capped at INT32_MAX for the list's int column.
    frame->setDataSize(int(std::min<uint32_t>(record.dataSize, INT32_MAX)));
    frame->setCodecName(zt::codecNameFor(pd.codecs, record.codec).constData());
    // The count rises only after a successful read.
    ++pd.frameCount;
    p->terminateChain(frame->frameData());
    if (p->listItem)
        projects->setCurrentItem(p->listItem);
    p->dirty = true;
    if (pd.readBufferSize < record.dataSize) {
        // A buffer the system cannot give leaves the old one; the frame is read through it
        // only when it fits.
        if (auto* buffer = static_cast<uint8_t*>(std::malloc(record.dataSize))) {
            std::free(pd.readBuffer);
            pd.readBuffer = buffer;
            pd.readBufferSize = record.dataSize;
        }
    }
    // A project held in memory holds the new picture too; one that cannot goes back to its files,
    // so every frame has its data from somewhere.
    if (pd.cached && zt::FrameCommands::cacheNewBlocks(*p) != 0) {
        zt::FrameCommands::toggleCache(*p);
        if (p == current)
            setMenuItemChecked(MenuId::CacheData, false);
    }
    ++loadedImages;
    // Makes the next addAndInitFrames build the rows again, including the new frame.
    p->framesNeedInit = true;
    setStatusPercentage(loadedImages);
    return true;
}

void ZoetraWindow::fileClose()
{
    // Nothing closes during a load or without a current project.
    if (loading || !current)
        return;
    ProjectViewItem* next = nullptr;
    {
        const QSignalBlocker blocker(projects);
        ProjectViewItem* row = current->listItem;
        // Only a selected row of the current project is closed. Returning here starts no progress.
        if (!row || !row->isSelected())
            return;
        const int index = projects->indexOfTopLevelItem(row);
        // The row below becomes current, else the row above. topLevelItem gives null for index -1
        // or past the end, so closing the only row leaves no current project.
        QTreeWidgetItem* neighbour = projects->topLevelItem(index + 1);
        if (!neighbour)
            neighbour = projects->topLevelItem(index - 1);
        next = static_cast<ProjectViewItem*>(neighbour);

        // Signals of the project list stay blocked while its row goes, so selectionChanged does
        // not run for a half-removed project.
        startProgress(false);
        setSyncInfoText(RemovingProject);
        Project* closing = current;
        if (closing->projectData.cached)
            cacheProject(closing);
        // The preview and `current` are cleared before the project is deleted, so neither points
        // at it afterwards.
        setPreviewProject(nullptr);
        current = nullptr;
        delete closing;
        stopProgress();
    }
    // With the list's signals unblocked again, the neighbour is made current and selected.
    if (next && next->project()) {
        setCurrentProject(next->project());
        projects->setCurrentItem(next);
        if (!next->isSelected())
            next->setSelected(true);
    }
}

void ZoetraWindow::closeAll()
{
    if (loading)
        return;
    // Both lists' signals stay blocked for the whole loop, so no selection slot runs on rows being
    // removed.
    setPreviewProject(nullptr);
    const QSignalBlocker projectBlocker(projects);
    const QSignalBlocker frameBlocker(frames);
    startProgress(false);
    setSyncInfoText(RemovingProjects);
    // Each pass takes the first row. Deleting a project must take its row out of the list for the
    // loop to advance; a row without a project is deleted directly.
    while (QTreeWidgetItem* row = projects->topLevelItem(0)) {
        Project* p = static_cast<ProjectViewItem*>(row)->project();
        if (!p) {
            delete row;
            continue;
        }
        if (p->projectData.cached)
            cacheProject(p);
        if (p == current)
            current = nullptr;
        delete p;
    }
    // Cleared again in case the current project had no row in the list.
    current = nullptr;
    stopProgress();
}

void ZoetraWindow::selectionChanged(QTreeWidgetItem* item)
{
    // With signals blocked, selecting the row again does not call back into this slot.
    if (!item) {
        // A single-selection list here always shows the current project's row selected.
        if (current && current->listItem) {
            const QSignalBlocker blocker(projects);
            current->listItem->setSelected(true);
        }
        return;
    }
    // Rows without a project are ignored.
    if (Project* p = static_cast<ProjectViewItem*>(item)->project())
        setCurrentProject(p);
}

void ZoetraWindow::frameSelectionChanged(QTreeWidgetItem* item)
{
    // Only frame rows, whose type is UserType, move the preview.
    if (!current || !item || item->type() != QTreeWidgetItem::UserType)
        return;
    int number = 0;
    if (current->projectData.kind == KIND_ANIMATION) {
        // Animation rows carry their number in the Number column. Text that is not a number gives
        // 0, which the range check rejects.
        number = item->text(NumberColumn).trimmed().toInt();
    } else {
        number = zt::chainPosition(*current, static_cast<FrameViewItem*>(item)->frame());
    }
    // The number must be from 1 to frameCount. For example, " 12" in a 10-frame project is
    // ignored.
    if (number < 1 || uint32_t(number) > current->projectData.frameCount)
        return;
    setPreviewFrame(number);
}

void ZoetraWindow::setCurrentProject(Project* p, bool keepFrameView)
{
    if (!p)
        return;
    const QSignalBlocker blocker(projects);
    // Keeping the view only applies when the project stays the same.
    const bool keepView = keepFrameView && current == p;
    // A project whose rows still need building gets its preview from addAndInitFrames once they
    // exist. With a kept view the preview keeps its frame.
    if (!p->framesNeedInit && !keepView)
        setPreviewProject(p);
    // A newly chosen project is marked dirty, so addAndInitFrames re-times its rows.
    if (current != p)
        p->dirty = true;
    current = p;

    const zt::ProjectControls c = zt::projectControlsFor(p->projectData);
    setMenuItemEnabled(MenuId::GlobalTimecode, c.globalTimecode);
    globalTimecodeBtn->setEnabled(c.globalTimecode);
    setMenuItemEnabled(MenuId::CacheData, c.cacheable);
    // The cache check is only touched when caching applies.
    if (c.cacheable)
        setMenuItemChecked(MenuId::CacheData, c.cached);
    setMenuItemEnabled(MenuId::LocalTimecodes, c.localTimecodes);
    localTimecodeBtn->setEnabled(c.localTimecodes);
    setMenuItemEnabled(MenuId::ShowPalette, c.palette);
    paletteBtn->setEnabled(c.palette);
    for (int id : {MenuId::SortFrames, MenuId::SortByName, MenuId::SortBySize})
        setMenuItemEnabled(id, c.sort);
    setMenuItemEnabled(MenuId::RemoveFrames, c.removeFrames);

    const zt::ColumnPlan plan = zt::columnPlanFor(p->projectData.kind, p->timeSystem, p->projectData.hasAudio,
                                                  p->totalTimeText);
    // Hiding and showing columns goes through the remembered widths, so a column keeps its width
    // across projects that hide it.
    applyChange(frames, NumberColumn, plan.number, noColumnWidth);
    applyChange(frames, DataSizeColumn, plan.dataSize, dataSizeColumnWidth);
    applyChange(frames, SoundSizeColumn, plan.soundSize, soundSizeColumnWidth);
    QTreeWidgetItem* header = frames->headerItem();
    if (plan.setHeader0)
        header->setText(0, plan.header0);
    if (plan.setHeader1)
        header->setText(1, plan.header1);
    // The time column's header is always set from the plan.
    header->setText(TimeColumn, plan.header2);

    // A project timed under another format than the window's current one is re-timed.
    if (p->timeSystem != mainSet.timeSystem)
        p->dirty = true;
    if (!p->framesInitialised || p->dirty)
        addAndInitFrames(keepView);
    // Only the preview's text changes here, because the kept frame shows new time texts.
    if (keepView && previewPanel)
        previewPanel->updateText();
    growColumns(projects);

    // Runs last, after the lists show the new project.
    showStreamNotice(p);
}

void ZoetraWindow::addAndInitFrames(bool keepFrameView)
{
    Project* p = current;
    if (!p)
        return;
    // Stays false while the rows are being rebuilt.
    p->framesInitialised = false;
    bool showProject = false;
    {
        // Rows going and coming must not reach the preview through the list's current row.
        const QSignalBlocker blocker(frames);
        // Rows the list shows already are kept; the list looks as if they were made anew.
        zt::RowRefresh rows(*p, frames, keepFrameView ? zt::RowRefresh::View::Keep : zt::RowRefresh::View::Reset);
        if (p->framesNeedInit) {
            setSyncInfoText(SettingAttributes);
            // Row building runs quietly, and showProject records that the preview must take the
            // project afterwards.
            rows.quietly([p] { zt::initFrameRows(*p); });
            showProject = true;
        } else {
            p->framesInitialised = true;
        }
        // Video stream rows are not re-timed. Other dirty projects take the window's time format,
        // and the header shows text 39 for format 1, else the project's total time text.
        if (p->dirty && p->projectData.kind != KIND_VIDEO_STREAM) {
            p->timeSystem = mainSet.timeSystem;
            rows.quietly([this, p] { timeFrames(p); });
            frames->headerItem()->setText(TimeColumn,
                                          p->timeSystem == 1 ? localText(TimecodeHeader) : p->totalTimeText);
        }
        p->dirty = false;
        rows.finish(showProject);
        // Picture frames are linked only after `finish`, once the rows exist.
        if (showProject && p->projectData.kind == KIND_PICTURE)
            linkFrames(p);
    }
    // Columns grow after the blocker ends, and the preview takes the project only after its rows
    // are built; framesNeedInit clears only then.
    growColumns(frames);
    if (showProject) {
        setPreviewProject(p);
        p->framesNeedInit = false;
    }
}

void ZoetraWindow::timeFrames(Project* p)
{
    // A null project is ignored.
    if (p)
        zt::timeFrames(*p, p->timeSystem, timeFormatter);
}

void ZoetraWindow::linkFrames(Project* p)
{
    if (p)
        zt::linkFrames(*p, frames);
}

void ZoetraWindow::showStreamNotice(Project* p)
{
    // `p` must not be null. The notice appears only for MPEG streams and only while the
    // configuration lacks the notice key.
    if (!zt::isMpegStream(p->projectData) || config->hasKey(kMpegNoticeKey))
        return;
    // The project list is repainted before the modal notice opens.
    projects->repaint();
    ZTNotify notice(this, StreamNotice, 3, kMpegNoticeKey, config.get());
    notice.exec();
}

void ZoetraWindow::clearCurrentProject()
{
    // Only the pointer is cleared here; the preview and the project object are not touched.
    current = nullptr;
    // With the last project gone the list shows its number and size columns again; the
    // project model then gives them their remembered widths.
    showColumnAgain(frames, NumberColumn, noColumnWidth);
    showColumnAgain(frames, DataSizeColumn, dataSizeColumnWidth);
}
