// What the Frames menu does to the current project, apart from asking and showing: which rows
// become selected, the order the frames take, which frames go, the times they get and whether
// their data is held in memory. The main window's slots ask the user and hand over to this.
#pragma once

#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

#include <zoetra/plugin_api.h>

class Frame;
class Project;
class QTreeWidget;
class ZTDecoder;

namespace zt {

enum class FrameOrder { ByName, ByNameInverse, BySize };

// Comb sort with the program's own gap sequence. The sort is not stable, and where equal keys
// meet, the exact sequence of exchanges decides their order; users see that order, so it stays
// this one. `outOfOrder(earlier, later)` tells when two items must change places.
template <typename T, typename OutOfOrder>
void combSort(std::vector<T>& items, OutOfOrder outOfOrder)
{
    const int64_t count = int64_t(items.size());
    int64_t gap = count;
    bool moved = true;
    while (moved || gap > 1) {
        gap = gap * 10 / 13;
        if (gap == 0)
            gap = 1;
        else if (gap == 10)
            gap = 11;
        moved = false;
        for (int64_t i = 0; i < count - gap; ++i) {
            if (outOfOrder(items[size_t(i)], items[size_t(i + gap)])) {
                std::swap(items[size_t(i)], items[size_t(i + gap)]);
                moved = true;
            }
        }
    }
}

// Sorts frames by their records: by source path ignoring case (a frame without a path counts
// as an empty one), either way, or by data size.
void sortFrames(std::vector<Frame*>& frames, FrameOrder order);

class FrameCommands {
public:
    // `list` shows the project's rows; `liveDecoder`, when given, decodes from the project's
    // records and is told whenever they are relinked or freed.
    FrameCommands(Project& project, QTreeWidget* list, ZTDecoder* liveDecoder = nullptr);

    // Rows counted from 1 in the order shown. Rows before `from` are passed over, then
    // to - from + 1 rows are handled, ending early at the last row.
    void rangeSelection(int from, int to, bool select);
    void invertSelection(int from, int to);
    // Handles only the rows whose frame has the codec `codec`.
    void compMethodSelection(int from, int to, bool select, int32_t codec);

    // The names of the project's codec table, in table order, up to the entry with id 0.
    static QStringList codecNames(const ProjectData& pd);
    // The id at a position of that list; a position below 0 counts as the first entry. False
    // when the table has no such entry.
    static bool codecAt(const ProjectData& pd, int position, int32_t& id);

    // Frames of a project whose frames build on earlier ones keep their order and all stay.
    static bool canReorder(const ProjectData& pd);

    // Sorts the chain, numbers the frames along it again, puts the rows in that order and
    // relinks the records, so list, numbers, preview and save agree. Nothing stays selected.
    // False when refused.
    bool sort(FrameOrder order);
    // Deletes the frames of the selected rows; the rest keep their order. Answers how many
    // frames are left, or -1 when refused.
    int removeSelected();
    // Links the records in chain order behind ProjectData.frames; the last one leads to the
    // loop-frame records or ends the chain.
    void linkRecords();

    // One time for every frame. The loader hears of it first (without a frame), as the value.
    void setGlobalTimecode(uint32_t milliseconds);
    // One time for the frames of the selected rows; the loader hears of each frame afterwards.
    void setLocalTimecodes(uint32_t milliseconds);

    // Takes the project into memory or back out of it. 0 when done; 1 when a block could not be
    // held or read, with the blocks so far kept: calling it again then returns to the uncached
    // state. A project whose loader is not CACHEABLE stays as it is, with result 1.
    static int toggleCache(Project& project);
    // A cached project also holds the blocks of records that joined it since it was cached (a
    // picture appended to a picture list). 0 when every block is held; 1 as for toggleCache.
    static int cacheNewBlocks(Project& project);

private:
    std::vector<Frame*> chain() const;
    void adoptChain(const std::vector<Frame*>& frames);
    void renumber();
    void forgetDecoderPosition();
    void markChanged();

    Project& project;
    QTreeWidget* list;
    ZTDecoder* decoder;
};

} // namespace zt
