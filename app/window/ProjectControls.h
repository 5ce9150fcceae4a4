// What a project being current decides in the window: which project-dependent commands are
// usable and how the frame list's columns and headers look.
#pragma once

#include <QString>

#include <cstdint>

#include <zoetra/plugin_api.h>

namespace zt {

struct ProjectControls {
    bool globalTimecode; // item 24 and its tool button
    bool cacheable;      // item 25
    bool cached;         // item 25's check mark, set only when cacheable
    bool localTimecodes; // item 30 and its tool button
    bool palette;        // item 32 and its tool button
    bool sort;           // items 33, 34, 36 (and the frame popup's sort submenu)
    bool removeFrames;   // item 37 (and the frame popup's item)
};

// Removing or reordering frames of a source whose frames build on their predecessors would
// spoil every later picture, so neither is offered for one; animations keep all frames.
ProjectControls projectControlsFor(const ProjectData& pd);

// Whether the project comes through the loader named "MPEG" (in any case), whose streams get a
// notice when they become current.
bool isMpegStream(const ProjectData& pd);

// Frame-list columns: 0 icon, 1 number or name, 2 time, 3 compression, 4 image size,
// 5 sound size.
struct ColumnPlan {
    enum Change { Keep, Show, Hide };
    Change number = Keep;
    Change dataSize = Keep;
    Change soundSize = Keep;
    bool setHeader0 = false;
    bool setHeader1 = false;
    QString header0, header1, header2; // header 2 is always set
};

ColumnPlan columnPlanFor(int32_t kind, int32_t timeSystem, uint32_t hasAudio, const QString& totalTimeText);

} // namespace zt
