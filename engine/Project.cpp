#include "Project.h"

#include <QFile>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Frame.h"
#include "HostServices.h"
#include "ProjectIcons.h"
#include "ProjectViewItem.h"
#include "ZTModuleHandler.h"
#include "language.h"

namespace {

enum Text {
    UnknownFileFormat = 33,
    ErrorInFile = 35,
    LoadingAn = 37,
    AnimationSuffix = 38,
    TimecodeHeader = 39,
    LoadingA = 42,
    PictureSuffix = 43,
    MpegStreamAt = 169,
    FramesPerSec = 170,
};

// Frame rate of a video stream by its frame time in milliseconds.
struct StreamRate {
    uint32_t milliseconds;
    const char* text;
};

constexpr StreamRate kStreamRates[] = {
    {1, "0"}, {17, "60i"}, {18, "60i"}, {20, "50i"}, {33, "30"}, {34, "30"},
    {40, "25"}, {42, "24"}, {43, "23"},
};

const char* streamRateText(uint32_t milliseconds)
{
    for (const StreamRate& r : kStreamRates)
        if (r.milliseconds == milliseconds)
            return r.text;
    return "";
}

// Text fields of loader records need not end inside their width.
template <size_t N>
QString boundedText(const char (&field)[N])
{
    return QString::fromLatin1(field, qsizetype(strnlen(field, N)));
}

} // namespace

// The share of the file read, in tens of percent, reported to the status line when it changes.
class Project::Progress {
public:
    Progress(ProjectWindow* window, uint32_t fileSize) : window(window), base(fileSize / 10) {}

    void report(uint32_t filePos)
    {
        // A file under ten bytes has no base to divide by; it is read at once.
        const int value = base ? int(std::min<uint64_t>(100, uint64_t(filePos / base) * 10)) : 100;
        if (value == last)
            return;
        last = value;
        window->setStatusPercentage(value);
    }

    void finish()
    {
        if (last != 100)
            window->setStatusPercentage(100);
        last = 100;
    }

private:
    ProjectWindow* window;
    uint32_t base;
    int last = 0;
};

Project::Project(const char* pathArg, const QPixmap& icon, QString& errorText, ProjectWindow* window)
    : path(pathArg ? pathArg : ""), window(window)
{
    errorText.clear();
    std::memset(&projectData, 0, sizeof projectData);
    std::memset(&extensionArea, 0, sizeof extensionArea);
    zt::installLoaderServices(projectData);
    fileInfo.setFile(QFile::decodeName(path));
    title = QFile::decodeName(path);

    if (!openFile(errorText) || !findLoader(errorText) || !initLoader(errorText))
        return;
    showLoadingText();
    if (!loadRecords(errorText))
        return;

    window->setProjectCommandsEnabled(ProjectCommands::Loaded, true);
    window->repaintMenuBar();

    if (projectData.kind == KIND_PICTURE) {
        fd.reset();
        projectData.flags |= GLOBAL_TIMECODE | LOCAL_TIMECODES;
    }
    dirty = true;
    framesNeedInit = true;

    addRow(icon);
    // A window that showed the project listed its rows; without one they are listed here.
    if (!frameHead->listedRow())
        Frame::makeMissingRows(frameList, projectData.frameCount);
    loaded = true;
    if (QTreeWidget* frames = window->frameView())
        frames->setFocus();
}

bool Project::openFile(QString& errorText)
{
    fd.reset(zt::openRegularFile(path.constData()));
    if (!fd.isOpen()) {
        errorText = localText(UnknownFileFormat);
        return false;
    }
    return true;
}

bool Project::findLoader(QString& errorText)
{
    {
        ZTModuleHandler handler;
        library.reset(handler.getModuleLibForFile(fd));
    }
    if (!library) {
        errorText = localText(UnknownFileFormat);
        return false;
    }
    bindLoader(resolveLoaderEntries(library.get()));
    // The host picks only complete loaders; a library that lost an entry since must still
    // not be called through null.
    if (!loaderEntries.complete()) {
        errorText = localText(UnknownFileFormat);
        return false;
    }
    return true;
}

bool Project::initLoader(QString& errorText)
{
    projectData.extensionBlock = &extensionArea;
    projectData.hostTag = kZoetraHostTag;

    loadError = loaderInitProject(fd, &projectData);
    if (!loadError)
        return true;
    if (loadError->severity == ZT_SEVERITY_ERROR) {
        errorText = boundedText(loadError->message);
        // An empty message would read as success to the caller, which then keeps a
        // project without frames.
        if (errorText.isEmpty())
            errorText = localText(ErrorInFile);
        return false;
    }
    QLabel* info = window->statusInfoText();
    if (loadError->severity == ZT_SEVERITY_WARNING && info) {
        QString text = info->text() + boundedText(loadError->message);
        if (loadError->data != 0)
            text += QStringLiteral("Data:") + QChar(uchar(loadError->data & 0xFF));
        info->setText(text);
    }
    return true;
}

void Project::showLoadingText()
{
    if (MainSettings* settings = window->mainSettings())
        timeSystem = settings->timeSystem;

    QLabel* info = window->statusInfoText();
    const QString formatName = boundedText(projectData.name);
    if (info && projectData.kind == KIND_ANIMATION)
        info->setText(localText(LoadingAn) + formatName + localText(AnimationSuffix) + QStringLiteral("..."));
    else if (info && projectData.kind == KIND_PICTURE)
        info->setText(localText(LoadingA) + formatName + localText(PictureSuffix) + QStringLiteral("..."));
}

bool Project::loadRecords(QString& errorText)
{
    if (projectData.kind == KIND_ANIMATION)
        LoadAllocator(errorText);
    else
        LoadFrames(errorText);
    if (!errorText.isEmpty())
        return false;

    // The read buffer is taken before the window changes, so a size the system cannot give
    // fails the load and leaves menus and buttons as they were.
    if (projectData.readBufferSize) {
        projectData.readBuffer = static_cast<uint8_t*>(std::malloc(projectData.readBufferSize));
        if (!projectData.readBuffer) {
            errorText = localText(ErrorInFile);
            return false;
        }
    }
    return true;
}

void Project::addRow(const QPixmap& icon)
{
    QTreeWidget* projects = window->projectView();
    listItem = new ProjectViewItem(projects, this);
    if (projectData.kind == KIND_PICTURE) {
        listItem->setIcon(0, zt::pic1Icon());
        frameHead->setNumberText(QFile::encodeName(fileInfo.fileName()).constData());
    } else if (projectData.kind == KIND_SOUND) {
        listItem->setIcon(0, zt::animnoteIcon());
    } else {
        listItem->setIcon(0, icon);
    }
    listItem->setText(1, fileInfo.fileName());

    // The window shows the selected project at once: it becomes current, its frames are listed
    // and frame 1 is decoded, all before the constructor returns.
    if (projects) {
        projects->setCurrentItem(listItem);
        if (!listItem->isSelected())
            listItem->setSelected(true);
    }
}

Project::~Project()
{
    if (projectData.cached)
        window->cacheProject(this);

    if (loaded) {
        if (QTreeWidget* frames = window->frameView()) {
            {
                const QSignalBlocker blocker(frames);
                frames->clear();
            }
            frames->repaint();
        }
    }
    std::free(projectData.readBuffer);
    projectData.readBuffer = nullptr;
    // Also after a failed load: a loader may have taken memory before it gave up.
    for (void* slot : projectData.memSlots)
        if (slot)
            FreeMem(&projectData, slot);

    if (loaded && countprojects(window->projectView()) == 1) {
        window->clearCurrentProject();
        window->setPreviewProject(nullptr);
        if (QTreeWidget* frames = window->frameView()) {
            if (QTreeWidgetItem* header = frames->headerItem())
                header->setText(2, localText(TimecodeHeader));
            if (window->lastNoColumnWidth() > 0)
                frames->setColumnWidth(1, window->lastNoColumnWidth());
            if (window->lastDataSizeColumnWidth() > 0)
                frames->setColumnWidth(4, window->lastDataSizeColumnWidth());
        }
        window->setProjectCommandsEnabled(ProjectCommands::LastProjectClosed, false);
    }

    for (Frame* f = frameHead; f;) {
        Frame* next = f->nextFrame();
        delete f;
        f = next;
    }
    frameHead = nullptr;
    projectData.frames = nullptr;
    loopRecords.clear();

    fd.reset();
    library.reset();
    delete listItem;
    listItem = nullptr;
    frameList.clear();
}

void Project::LoadAllocator(QString& errorText)
{
    Progress progress(window, projectData.fileSize);

    // The loader fills each frame's own record, linked to the record before it as it goes. How
    // many of them are frames is known only at the end: the loader may still change frameCount.
    Frame* last = startChain();
    int32_t result = loaderExNextFrame(fd, &projectData, last->frameData());
    progress.report(projectData.filePos);
    while (result == 0) {
        last = appendFrame(last);
        result = loaderExNextFrame(fd, &projectData, last->frameData());
        progress.report(projectData.filePos);
    }
    progress.finish();
    if (result != 1)
        errorText = localText(ErrorInFile);

    // Frame 1 always; then frames as long as frameCount says and records were read. The records
    // read beyond are the loop-frame records, still linked behind the last frame's record.
    const qsizetype frames = std::clamp<qsizetype>(qsizetype(projectData.frameCount), 1, frameList.size());
    keepLoopRecords(frames);
    reconcileCounts();
}

void Project::LoadFrames(QString& errorText)
{
    Progress progress(window, projectData.fileSize);

    Frame* last = startChain();
    if (projectData.kind == KIND_PICTURE)
        frameHead->frameData()->sourcePath = Frame::makeSourcePath(path.constData());

    int32_t result = loaderExNextFrame(fd, &projectData, frameHead->frameData());
    window->setStatusPercentage(100);
    window->setImagesLoaded(window->imagesLoaded() + 1);

    while (result == 0) {
        last = appendFrame(last);
        result = loaderExNextFrame(fd, &projectData, last->frameData());
        progress.report(projectData.filePos);
    }
    progress.finish();
    if (result != 1) {
        errorText = localText(ErrorInFile);
    } else if (projectData.kind == KIND_VIDEO_STREAM) {
        frameHead->setIcon(zt::anim3Icon());
        const QString text = localText(MpegStreamAt) + QLatin1String(streamRateText(projectData.globalTimecode)) +
                             localText(FramesPerSec);
        frameHead->setTimeCode(text.toLatin1().constData());
    }
    reconcileCounts();
}

// The frames of a load get their rows when the project's rows are listed, all at once (the
// window does it as it shows the project): a row made per frame as the loader goes would be
// made again there, and a load that fails would show rows of frames about to go.
Frame* Project::startChain()
{
    frameHead = new Frame(window, nullptr);
    frameList.append(frameHead);
    projectData.frames = frameHead->frameData();
    return frameHead;
}

Frame* Project::appendFrame(Frame* last)
{
    auto* frame = new Frame(window, last);
    last->setNextFrame(frame);
    last->frameData()->next = frame->frameData();
    frameList.append(frame);
    return frame;
}

void Project::keepLoopRecords(qsizetype frames)
{
    FrameData* previous = frameList[frames - 1]->frameData();
    for (qsizetype i = frames; i < frameList.size(); ++i) {
        FrameData* own = frameList[i]->frameData();
        loopRecords.push_back(std::make_unique<FrameData>(*own));
        // The path block, if a loader set one, goes with the copy.
        own->sourcePath = nullptr;
        previous->next = loopRecords.back().get();
        previous = loopRecords.back().get();
    }
    // From the back, so each frame leaves an end of the chain.
    while (frameList.size() > frames)
        delete frameList.takeLast();
}

// The player, the decoder and the save loop walk frameCount + loopFrames records; the counts
// must describe the records really held, whatever the loader announced.
void Project::reconcileCounts()
{
    projectData.frameCount = uint32_t(frameList.size());
    const auto held = int32_t(std::min<size_t>(loopRecords.size(), INT32_MAX));
    projectData.loopFrames = std::clamp(projectData.loopFrames, int32_t(0), held);
}

void Project::removeFrame(Frame* f)
{
    if (!f)
        return;
    if (f == frameHead) {
        frameHead = f->nextFrame();
        if (frameHead)
            frameHead->setPrevFrame(nullptr);
    } else {
        if (Frame* prev = f->prevFrame())
            prev->setNextFrame(f->nextFrame());
        if (Frame* next = f->nextFrame())
            next->setPrevFrame(f->prevFrame());
    }
    frameList.removeOne(f);
}

void Project::insertFrame(Frame* f, Frame* after)
{
    if (!f)
        return;
    if (!after) {
        f->setPrevFrame(nullptr);
        f->setNextFrame(frameHead);
        if (frameHead)
            frameHead->setPrevFrame(f);
        frameHead = f;
        frameList.prepend(f);
        return;
    }
    Frame* next = after->nextFrame();
    f->setPrevFrame(after);
    f->setNextFrame(next);
    if (next)
        next->setPrevFrame(f);
    after->setNextFrame(f);
    const qsizetype at = frameList.indexOf(after);
    frameList.insert(at < 0 ? frameList.size() : at + 1, f);
}

Frame* Project::GetFrame(int n)
{
    if (n <= 0)
        return nullptr;
    Frame* f = frameHead;
    for (int i = 1; f && i < n; ++i)
        f = f->nextFrame();
    return f;
}

void Project::terminateChain(FrameData* last)
{
    if (last)
        last->next = loopRecordsHead();
}

void Project::bindLoader(const LoaderEntries& entries)
{
    loaderEntries = entries;
    loaderIsProject = entries.isProject;
    loaderInitProject = entries.initProject;
    loaderExNextFrame = entries.exNextFrame;
    loaderInitDecodeFrame = entries.initDecodeFrame;
    loaderDecodeFrame = entries.decodeFrame;
    loaderSetTimecode = entries.setTimecode;
    loaderDecodeAudio = entries.decodeAudio;
}

FrameData* Project::loopRecordsHead() const
{
    return loopRecords.empty() ? nullptr : loopRecords.front().get();
}

int countprojects(QTreeWidget* list)
{
    return list ? list->topLevelItemCount() : 0;
}
