// The file a saver writes a frame to.
#ifndef ZOETRA_SAVER_TARGET_H
#define ZOETRA_SAVER_TARGET_H

#include <fcntl.h>

#include <zoetra/plugin_api.h>

#include "plugin_text.h"

// Opens the file the target's `name` field names for writing; -1 when it cannot be opened. A
// new frame replaces an older file whole. A repeat (no new frame) writes over the file just
// written and must not empty it first: if that write fails, the frame already saved stays.
inline int openTargetFile(const ProjectData& target, bool newFrame)
{
    const auto path = fieldText(target.name);
    return open(path.data(), O_RDWR | O_CREAT | O_CLOEXEC | (newFrame ? O_TRUNC : 0), 0600);
}

#endif
