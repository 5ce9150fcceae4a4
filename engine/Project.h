// One opened file: the loader bound to it, the loader's description of it and its frames.
#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

#include <zoetra/plugin_api.h>

#include "FileDescriptor.h"
#include "PluginEntries.h"
#include "ProjectWindow.h"
#include "QLibrary.h"

class Frame;
class ProjectViewItem;
class QTreeWidget;

class Project {
public:
    // Opens `path` as a project and fills the window while it loads. `errorText` stays empty on
    // success and holds the message to show otherwise; the caller then deletes the project.
    Project(const char* path, const QPixmap& icon, QString& errorText, ProjectWindow* window);
    ~Project();

    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // The frame loops: animations, and every other kind.
    void LoadAllocator(QString& errorText);
    void LoadFrames(QString& errorText);

    // Takes `f` out of the chain and out of frameList; f's own links and the records' links stay.
    void removeFrame(Frame* f);
    // Puts `f` behind `after`, or in front of the first frame when `after` is null.
    void insertFrame(Frame* f, Frame* after);
    // Frame n counted from 1; null outside 1..number of frames.
    Frame* GetFrame(int n);

    // Ends the record chain at `last` (the record of the last frame): its next is the first of
    // the animation's loop-frame records, or null when there are none. Whoever relinks the
    // records after a removal or a sort calls it, so no walk runs into a freed or repeated record.
    void terminateChain(FrameData* last);
    // The first loop-frame record, or null.
    FrameData* loopRecordsHead() const;

    Frame* frameHead = nullptr;
    // The bound loader's entries; loaderIsProject to loaderDecodeAudio hold the same, by name.
    LoaderEntries loaderEntries;
    IsProjectFn loaderIsProject = nullptr;
    InitProjectFn loaderInitProject = nullptr;
    ExNextFrameFn loaderExNextFrame = nullptr;
    InitDecodeFrameFn loaderInitDecodeFrame = nullptr;
    DecodeFrameFn loaderDecodeFrame = nullptr;
    SetTimecodeFn loaderSetTimecode = nullptr;
    DecodeAudioFn loaderDecodeAudio = nullptr;
    QByteArray path;
    QString totalTimeText;
    std::unique_ptr<zt::QLibrary> library;
    bool loaded = false;
    bool dirty = false;
    bool framesNeedInit = false;
    int32_t timeSystem = 0;
    int32_t frameRate = 0;
    uint32_t maxFrameDuration = 0;
    ErrorInfo* loadError = nullptr;
    ProjectData projectData{};
    ProjectExtension extensionArea{};
    ProjectViewItem* listItem = nullptr;
    zt::FileDescriptor fd; // -1 once closed, so a stale number is never handed on
    QFileInfo fileInfo;
    bool framesInitialised = false;
    QList<Frame*> frameList;
    ProjectWindow* window;
    QString title;

    // The animation's loop-frame records (those read beyond frameCount), linked in this order
    // behind the last frame's record. The project owns them.
    std::vector<std::unique_ptr<FrameData>> loopRecords;

private:
    class Progress;

    // The steps of opening, in order; a step that fails sets errorText and returns false.
    bool openFile(QString& errorText);
    bool findLoader(QString& errorText);
    bool initLoader(QString& errorText);
    void showLoadingText();
    bool loadRecords(QString& errorText);
    void addRow(const QPixmap& icon);

    // The frame loops' steps: frame 1 as the chain's start, the next frame behind `last` (both
    // with their records linked), and the frames past the first `frames` turned into the
    // loop-frame records.
    Frame* startChain();
    Frame* appendFrame(Frame* last);
    void keepLoopRecords(qsizetype frames);

    void reconcileCounts();
    // Keeps loaderEntries and the single entry fields the same.
    void bindLoader(const LoaderEntries& entries);
};

// The number of top-level rows of a list.
int countprojects(QTreeWidget* list);
