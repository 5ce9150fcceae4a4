// Frame selection, sorting, removal, timecodes and caching: the slots ask and show; what
// happens to the frames is FrameCommands' business.
#include "window/ZoetraWindow.h"

#include <QApplication>
#include <QCursor>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "MenuIds.h"
#include "Project.h"
#include "dialogs/ZTListBox.h"
#include "dialogs/ZTRange.h"
#include "dialogs/ZTTimecode.h"
#include "frames/FrameCommands.h"
#include "preview/Preview.h"

namespace {

// Text ids for the dialog captions and status messages; setStatusInfoText and setStatusPercentText
// turn an id into its words through localText.
enum Text {
    LocalTimecodeCaption = 99,
    GlobalTimecodeCaption = 100,
    SelectRangeCaption = 102,
    DeselectRangeCaption = 103,
    SelectCompressionCaption = 104,
    DeselectCompressionCaption = 105,
    CachingData = 145,
    SelectingFrames = 146,
    DeselectingFrames = 147,
    RemovingFrames = 148,
    SortingFrames = 149,
    InvertingFrames = 151,
};

// Holds the busy cursor for the lifetime of the object, so it is restored on every way out of the
// scope. Copying is deleted so each set is matched by exactly one restore.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The list stops drawing while its rows change and draws once afterwards.
class UpdatesOff {
public:
    explicit UpdatesOff(QTreeWidget* list) : list(list) { list->setUpdatesEnabled(false); }
    ~UpdatesOff()
    {
        list->setUpdatesEnabled(true);
        // Draws at once instead of waiting for a paint event, so the finished list appears before
        // the status line changes.
        list->viewport()->repaint();
    }
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    QTreeWidget* list;
};

// A number typed into a dialog may lie beyond what an int holds; it still only means "past the
// end" or "before the start".
int clampToInt(long value)
{
    // For example, 5000000000 typed as an end becomes INT_MAX.
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

int frameCount(Project* p)
{
    // A count above INT_MAX, such as 3000000000, becomes 2147483647, so a range end never turns
    // negative.
    return int(std::min<uint32_t>(p->projectData.frameCount, INT_MAX));
}

// The timecode the dialog was accepted with (a negative one counts as 0); nothing when cancelled.
std::optional<uint32_t> askTimecode(QWidget* parent, int caption, long initial, bool local)
{
    // The unique_ptr deletes the dialog on both returns.
    const std::unique_ptr<ZTTimecode> dialog(new ZTTimecode(parent, caption, initial, local));
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    // A dialog value of -5 is returned as 0.
    return uint32_t(std::max(dialog->value(), 0));
}

} // namespace

// Runs one selection command with the busy cursor and status text, and does nothing without a
// current project. The inner block ends UpdatesOff first, so the list is redrawn before
// stopProgress writes the frame count and re-enables the window. The cursor is restored last.
void ZoetraWindow::changeSelection(int text, const std::function<void(zt::FrameCommands&)>& command)
{
    if (!current)
        return;
    const WaitCursor wait;
    {
        const UpdatesOff off(frames);
        startProgress(false);
        setSyncInfoText(text);
        zt::FrameCommands commands(*current, frames);
        command(commands);
    }
    stopProgress();
}

void ZoetraWindow::rangeSelection(int from, int to, bool select)
{
    // The lambda captures by value, and the frame numbers start at 1.
    changeSelection(select ? SelectingFrames : DeselectingFrames,
                    [=](zt::FrameCommands& c) { c.rangeSelection(from, to, select); });
}

void ZoetraWindow::invertSelection(int from, int to)
{
    changeSelection(InvertingFrames, [=](zt::FrameCommands& c) { c.invertSelection(from, to); });
}

void ZoetraWindow::compMethodSelection(int from, int to, bool select, int32_t codec)
{
    changeSelection(select ? SelectingFrames : DeselectingFrames,
                    [=](zt::FrameCommands& c) { c.compMethodSelection(from, to, select, codec); });
}

void ZoetraWindow::selectAll()
{
    // A project with no frames gives the range 1..0, which goes to FrameCommands unchanged.
    if (current)
        rangeSelection(1, frameCount(current), true);
}

void ZoetraWindow::deselectAll()
{
    if (current)
        rangeSelection(1, frameCount(current), false);
}

void ZoetraWindow::invert()
{
    if (current)
        invertSelection(1, frameCount(current));
}

void ZoetraWindow::askRange(bool select)
{
    if (!current)
        return;
    const int n = frameCount(current);
    const std::unique_ptr<ZTRange> dialog(
        new ZTRange(this, select ? SelectRangeCaption : DeselectRangeCaption, 1, n, 1, n));
    if (dialog->exec() == QDialog::Accepted)
        rangeSelection(clampToInt(dialog->from()), clampToInt(dialog->to()), select);
}

void ZoetraWindow::selectRange()
{
    askRange(true);
}

void ZoetraWindow::deselectRange()
{
    askRange(false);
}

void ZoetraWindow::askCompression(bool select)
{
    if (!current)
        return;
    const std::unique_ptr<ZTListBox> dialog(
        new ZTListBox(this, select ? SelectCompressionCaption : DeselectCompressionCaption));
    // Entries are added in codecNames order; codecAt maps the chosen index back to a codec. When
    // codecAt returns false, the selection is left as it is.
    for (const QString& name : zt::FrameCommands::codecNames(current->projectData))
        dialog->addEntry(name);
    if (dialog->exec() != QDialog::Accepted)
        return;
    int32_t codec = 0;
    if (zt::FrameCommands::codecAt(current->projectData, dialog->selection(), codec))
        compMethodSelection(1, frameCount(current), select, codec);
}

void ZoetraWindow::selectCompression()
{
    askCompression(true);
}

void ZoetraWindow::deselectCompression()
{
    askCompression(false);
}

void ZoetraWindow::sortFrames(zt::FrameOrder order)
{
    // Without reordering support, sorting silently does nothing.
    if (!current || !zt::FrameCommands::canReorder(current->projectData))
        return;
    Project* p = current;
    const WaitCursor wait;
    startProgress(false);
    // Same text as setSyncInfoText, but without forcing the label to repaint.
    setStatusInfoText(SortingFrames, "");
    {
        // The records and rows follow the sorted chain at once; the project switch times the
        // rows again and shows frame 1 from the new order.
        const UpdatesOff off(frames);
        // The preview's decoder is passed only when the preview shows this project. The temporary
        // FrameCommands is destroyed before setCurrentProject runs.
        zt::FrameCommands(*p, frames, previewDecoder()).sort(order);
        setCurrentProject(p);
    }
    stopProgress();
}

void ZoetraWindow::sortFramesByName()
{
    sortFrames(zt::FrameOrder::ByName);
}

void ZoetraWindow::sortFramesByNameInverse()
{
    sortFrames(zt::FrameOrder::ByNameInverse);
}

void ZoetraWindow::sortFramesBySize()
{
    sortFrames(zt::FrameOrder::BySize);
}

void ZoetraWindow::removeFrames()
{
    if (!current || !zt::FrameCommands::canReorder(current->projectData))
        return;
    Project* p = current;
    startProgress(false);
    setSyncInfoText(RemovingFrames);
    // A negative count takes neither branch below, so the project stays shown as it is.
    const int left = zt::FrameCommands(*p, frames, previewDecoder()).removeSelected();
    if (left > 0) {
        setCurrentProject(p);
    } else if (left == 0) {
        // Nothing left to show: the project goes the way File > Close takes it.
        fileClose();
    }
    stopProgress();
}

void ZoetraWindow::askTimecodeAndApply(int caption, bool local)
{
    if (!current)
        return;
    Project* p = current;
    // Local timecodes are offered starting at 1; the global one starts from the project's current
    // value.
    const long initial = local ? 1 : long(p->projectData.globalTimecode);
    const auto value = askTimecode(this, caption, initial, local);
    // A value is dropped if the current project changed while the dialog was open, so it never
    // lands on a different project.
    if (!value || current != p)
        return;
    zt::FrameCommands commands(*p, frames);
    if (local)
        commands.setLocalTimecodes(*value);
    else
        commands.setGlobalTimecode(*value);
    // Re-showing the project redraws the rows with their new timecodes.
    setCurrentProject(p);
}

void ZoetraWindow::globalTimecode()
{
    askTimecodeAndApply(GlobalTimecodeCaption, false);
}

void ZoetraWindow::localTimecodes()
{
    askTimecodeAndApply(LocalTimecodeCaption, true);
}

void ZoetraWindow::cacheData()
{
    if (!current)
        return;
    const WaitCursor wait;
    startProgress(false);
    setSyncInfoText(CachingData);
    // The project list is drawn now, before the toggleCache call that may take long.
    projects->viewport()->repaint();
    // A failure leaves part of the data held; the second call takes the project back out of
    // memory. The user learns of it only from the unchecked item.
    if (zt::FrameCommands::toggleCache(*current) != 0)
        zt::FrameCommands::toggleCache(*current);
    // The menu item follows the cached field, so it is unchecked after a failed toggle that was
    // toggled back.
    setMenuItemChecked(MenuId::CacheData, current->projectData.cached != 0);
    stopProgress();
}

void ZoetraWindow::cacheProject(Project* project)
{
    // This toggles rather than sets the cache, and ignores its result; a null project is skipped.
    if (project)
        zt::FrameCommands::toggleCache(*project);
}

ZTDecoder* ZoetraWindow::previewDecoder()
{
    // Returns nullptr unless a preview panel exists and shows the current project.
    return previewPanel && current && previewPanel->project() == current ? previewPanel->frameDecoder() : nullptr;
}
