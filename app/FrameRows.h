// The frame list's rows of a project: icons, sizes, codec names, numbers and time texts made
// from the loader's records, the project's frame rate, and the record order the rows give.
#pragma once

#include <QByteArray>
#include <QPixmap>

#include <cstdint>

#include <zoetra/plugin_api.h>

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

// Makes every frame's row anew from its record (icon, sound size, data size, codec, number
// unless the project holds pictures) and sets the project's maxFrameDuration, frameRate and
// framesInitialised. Walks at most frameCount frames.
void initFrameRows(Project& p);

// Brings back the rows of all frames, front to back, with the texts they had.
void recreateFrameRows(Project& p);

// The frames' time texts in time system `mode` (0 start times, 1 durations, 2 frame numbers
// at the frame rate) and the project's total time text; another mode changes nothing.
void timeFrames(Project& p, int32_t mode, ZTTime& time);

// Links the project's records in the order of the list's rows and ends the chain with the
// project's loop-frame records (or null). The list must show the project's rows.
void linkFrames(Project& p, QTreeWidget* list);

} // namespace zt
