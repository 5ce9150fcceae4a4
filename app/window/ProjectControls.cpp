/*
 * Derives window decisions from a project: which commands its flags, colour space and kind allow,
 * whether its loader is named MPEG, and how the frame-list columns look.
 */
#include "window/ProjectControls.h"

#include <QByteArray>

#include <cstring>

#include "language.h"

namespace zt {

namespace {

enum Text { Name = 26, Frame = 27, Number = 28, Timecode = 39, StreamType = 168 };

} // namespace

ProjectControls projectControlsFor(const ProjectData& pd)
{
    const bool delta = (pd.flags & DELTA_FRAMES) != 0;
    ProjectControls c{};
    // Offered only when the flag is set and hasAudio is 0.
    c.globalTimecode = (pd.flags & GLOBAL_TIMECODE) && pd.hasAudio == 0;
    c.cacheable = (pd.flags & CACHEABLE) != 0;
    c.cached = pd.cached != 0;
    c.localTimecodes = (pd.flags & LOCAL_TIMECODES) != 0;
    c.palette = pd.colorSpace == FOURCC_LUT8;
    c.sort = !delta;
    c.removeFrames = !delta && pd.kind != KIND_ANIMATION;
    return c;
}

bool isMpegStream(const ProjectData& pd)
{
    // strnlen stops at the array's end even without a terminator, and demanding exactly 4
    // characters rejects longer names such as MPEG2.
    const size_t length = strnlen(pd.name, sizeof pd.name);
    return length == 4 && qstrnicmp(pd.name, "MPEG", 4) == 0;
}

ColumnPlan columnPlanFor(int32_t kind, int32_t timeSystem, uint32_t hasAudio, const QString& totalTimeText)
{
    ColumnPlan plan;
    switch (kind) {
    case KIND_PICTURE:
        plan.dataSize = plan.number = ColumnPlan::Show;
        plan.setHeader0 = plan.setHeader1 = true;
        plan.header1 = localText(Name);
        break;
    case KIND_ANIMATION:
        plan.dataSize = plan.number = ColumnPlan::Show;
        plan.setHeader0 = plan.setHeader1 = true;
        plan.header0 = localText(Frame);
        plan.header1 = localText(Number);
        break;
    case KIND_SOUND:
        plan.number = ColumnPlan::Hide;
        break;
    case KIND_VIDEO_STREAM:
        plan.number = plan.dataSize = ColumnPlan::Hide;
        break;
    default:
        break;
    }
    // Video streams title column 2 with the stream type; other kinds get the timecode text when
    // timeSystem is 1, otherwise the caller's total-time text.
    if (kind == KIND_VIDEO_STREAM)
        plan.header2 = localText(StreamType);
    else
        plan.header2 = timeSystem == 1 ? localText(Timecode) : totalTimeText;
    // Only a value of 1 shows the column; any other value hides it.
    plan.soundSize = hasAudio == 1 ? ColumnPlan::Show : ColumnPlan::Hide;
    return plan;
}

} // namespace zt
