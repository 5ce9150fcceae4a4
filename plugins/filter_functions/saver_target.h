// The file a saver writes a frame to.
#ifndef ZOETRA_SAVER_TARGET_H
#define ZOETRA_SAVER_TARGET_H

#include <zoetra/plugin_api.h>

#include "plugin_text.h"
#include "whole_file.h"

// Prepares the file the target's `name` field names. It takes the new content only once that
// is complete, so a failed frame leaves the older file (or none) and never a part of the new
// one. A new file is for the user only; a link is followed, as the user named the file.
// With Existing::Keep a file already there stays as it is (a repeat that writes nothing).
inline bool beginTargetFile(WholeFile& file, const ProjectData& target,
                            WholeFile::Existing existing = WholeFile::Existing::Replace)
{
    const auto path = fieldText(target.name);
    return file.begin(path.data(), 0600, WholeFile::Links::Follow, existing);
}

#endif
