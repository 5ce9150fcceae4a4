// One frame of a project: its copy of the loader's record, its neighbours in the project's
// chain, and the texts and icon of its row in the frame list.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPixmap>
#include <QString>

#include <vector>

#include <zoetra/plugin_api.h>

#include "ProjectWindow.h"

class FrameViewItem;
class QTreeWidget;

class Frame {
public:
    // Makes the frame's row behind `previous`'s row (or a new row without a previous frame).
    // `previous`'s next link is left to the caller.
    Frame(ProjectWindow* window, const char* name, QPixmap icon, Frame* previous);
    // A frame for a loader's record, with no name and no icon, whose row is held back (as
    // holdRow does) until its project's rows are listed together: a long file would otherwise
    // fill the list row by row while it loads, and the window lists its rows anew anyway.
    Frame(ProjectWindow* window, Frame* previous);
    // Deletes the row, frees the source path and takes the frame out of its neighbours' links.
    virtual ~Frame();

    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Each setter stores its value and shows it in its column; a frame without a row gets a new
    // one showing every column, unless its row is held back.
    void setIcon(QPixmap icon);
    void setSoundSize(int size);
    void setNumber(int number);
    void setNumberText(const char* text);
    void setDataSize(int size);
    void setCodecName(const char* name);
    void setTimeCode(const char* text);

    FrameViewItem* viewItem();
    void recreateViewItem();
    void viewItemDied();
    // The row, or null; makes none.
    FrameViewItem* listedRow() const { return row; }
    // Until a row is made for it, the setters only store: whoever lists many frames fills them
    // first and lists their rows at once.
    void holdRow() { rowHeld = true; }
    // The row; one made here for a frame without a row is filled, and in no list until the
    // caller lists it.
    FrameViewItem* rowForListing();
    // Lets go of the row, which stays in the list for another frame to show in (showIn);
    // until the frame shows in a row again, the setters only store.
    void releaseRow();
    // Makes `listed`, a row another frame let go of, this frame's row: bound to it, counted as
    // made now and filled with this frame's texts and icon.
    void showIn(FrameViewItem* listed);
    // Makes the missing rows of the first `count` of `frames` (a project's frames in chain
    // order), front to back, and lists each run of them behind the row of the frame before it
    // (or at the end of the list), many rows to an insertion, sorted once at the end.
    static void makeMissingRows(const QList<Frame*>& frames, qsizetype count);

    QString timeCode() const { return timecodeString; }
    const char* number() const { return numberString.constData(); }
    int dataSize() const;
    QPixmap icon() const { return picture; }

    void setFrameData(FrameData data) { record = data; }
    FrameData* frameData() { return &record; }

    Frame* prevFrame() const { return previous; }
    Frame* nextFrame() const { return next; }
    void setPrevFrame(Frame* frame) { previous = frame; }
    void setNextFrame(Frame* frame) { next = frame; }

    // A block for FrameData.sourcePath holding all of `path`: at least the customary 256 bytes,
    // more for a longer path, since a cut path would name another file. Freed with free().
    static char* makeSourcePath(const char* path);

private:
    // Lists the new rows of frames without rows that follow each other in the chain, behind
    // the row of the frame before the first of them.
    static void listRun(QTreeWidget* list, const std::vector<Frame*>& run);
    // The row, made but not yet filled.
    void makeBareRow();
    QString columnOneText() const;
    // Shows a stored value: in its column of the row, or in a row made now.
    void showText(int column, const QString& text);
    void fillRow();

    Frame* previous;
    Frame* next = nullptr;
    QString name;
    QByteArray numberString;
    QString numberOverride;
    QString dataSizeString;
    QString codecName;
    QString timecodeString;
    QString soundSizeString;
    FrameData record{};
    QPixmap picture;
    FrameViewItem* row = nullptr;
    bool rowHeld = false;
    ProjectWindow* window;
};
