// The frame list's rows of a project: icons, sizes, codec names, numbers and time texts made
// from the loader's records, the project's frame rate, and the record order the rows give.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <vector>

#include <zoetra/plugin_api.h>

class Frame;
class FrameViewItem;
class Project;
class QTreeWidget;
class ZTTime;

namespace zt {

// Frames per second from the summed durations (ms) of `frameCount` frames: 1000 / the integer
// average, the average 0 counting as 1, at most 99; an average above 1000 ms gives 0. No
// frames counts as an average of 1.
int32_t frameRateFor(uint64_t durationSum, uint32_t frameCount);

// The name of codec `id` in a loader's table, which ends at id 0; when several entries carry
// the id the last one counts. Empty when the table is null or has no such entry. The table is
// the loader's: the walk and the name are bounded.
QByteArray codecNameFor(const CodecEntry* table, int32_t id);

// The row icon of a frame by its key-frame flag and the project's sound.
QPixmap frameIcon(bool keyFrame, bool withSound);

// Gives every frame its row's values from its record (icon, sound size, data size, codec,
// number unless the project holds pictures) and sets the project's maxFrameDuration, frameRate
// and framesInitialised. A listed row shows them at once; a frame without a row shows them in
// the row it gets when the project's rows are listed. Walks at most frameCount frames.
void initFrameRows(Project& p);

// The frames' time texts in time system `mode` (0 start times, 1 durations, 2 frame numbers
// at the frame rate) and the project's total time text; another mode changes nothing.
void timeFrames(Project& p, int32_t mode, ZTTime& time);

// Deletes the rows of the project's frames from the list, whatever else the list shows.
void removeFrameRows(Project& p, QTreeWidget* list);

// Links the project's records in the order of the list's rows and ends the chain with the
// project's loop-frame records (or null). The list must show the project's rows.
void linkFrames(Project& p, QTreeWidget* list);

// Links the records of `frames` one behind the other from projectData.frames on and ends the
// chain with the project's loop-frame records (or null). Without frames, projectData.frames
// stays as it is.
void chainRecords(Project& p, const QList<Frame*>& frames);

// The place of `frame` in the project's chain, counted from 1; 0 when it is not there.
int chainPosition(const Project& p, const Frame* frame);

// Whether the list shows the rows of the project's frames and nothing else.
bool listShowsOnly(const Project& p, const QTreeWidget* list);

// The selected state of every row, top to bottom.
std::vector<char> selectedRows(QTreeWidget* list);
// Gives every row the selected state `wanted` says (one entry per row, top to bottom), without
// the list telling anybody.
void selectRows(QTreeWidget* list, const std::vector<char>& wanted);
// No row selected and no current row, as in a list cleared and filled again; the rows stay.
// The list tells nobody.
void forgetSelection(QTreeWidget* list);

// The project's rows out of the list while the frames of its selected rows are deleted: taken
// out all at once, so a row that goes is deleted without the list looking for it, and listed
// again by putBack(). A list showing other rows too is cleared instead, and the rows are made
// anew. Nothing stays selected and no row is current; the list tells nobody.
class TakenRows {
public:
    TakenRows(Project& p, QTreeWidget* list);
    TakenRows(const TakenRows&) = delete;
    TakenRows& operator=(const TakenRows&) = delete;

    // Lists the rows of the chain's frames (made where missing) at once in chain order; a list
    // that sorts itself then orders them by its header.
    void putBack();

private:
    Project& project;
    QTreeWidget* list;
};

// The project's rows while its frames take a new order and numbers: the rows stay where they
// are, and refill() gives them, top to bottom, to the frames in their new order (or from the
// last frame up, in a list its header turned round), filled with their texts. A list showing
// other rows too is cleared instead, and the rows are made anew. Nothing stays selected and no
// row is current; the list tells nobody.
class ReorderedRows {
public:
    ReorderedRows(Project& p, QTreeWidget* list);
    ReorderedRows(const ReorderedRows&) = delete;
    ReorderedRows& operator=(const ReorderedRows&) = delete;

    void refill();

private:
    Project& project;
    QTreeWidget* list;
    std::vector<FrameViewItem*> rows;
    bool kept;
};

// The current project's rows while the window gives them new values. Rows the list shows
// already stay and take their texts without the list reporting each one (with View::Reset the
// selection and the current row go, as in a list filled anew); otherwise the list is cleared
// and the frames' rows are listed at once by finish().
class RowRefresh {
public:
    enum class View { Reset, Keep };
    RowRefresh(Project& p, QTreeWidget* list, View view);
    RowRefresh(const RowRefresh&) = delete;
    RowRefresh& operator=(const RowRefresh&) = delete;

    // Runs `change`, which sets frame values and lets no events run.
    void quietly(const std::function<void()>& change);
    // Lists what is missing. Kept rows whose frames may have new numbers are put in the order
    // the list would give rows made anew.
    void finish(bool renumbered);

private:
    Project& project;
    QTreeWidget* list;
    bool kept;
};

} // namespace zt
