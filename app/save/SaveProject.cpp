/*
 * Collects what a save run reads from an open project: its loader hooks and pointers into its
 * data, and the frame rows found by walking its chain.
 */
#include "save/SaveProject.h"

#include "Frame.h"
#include "FrameViewItem.h"
#include "Project.h"

namespace zt {

SaveSource saveSourceOf(Project& project)
{
    SaveSource s;
    // Points into the project, so the source holds only while the project lives.
    s.data = &project.projectData;
    s.fd = project.fd;
    s.path = project.path;
    s.initDecodeFrame = project.loaderInitDecodeFrame;
    s.decodeFrame = project.loaderDecodeFrame;
    s.decodeAudio = project.loaderDecodeAudio;
    s.extension = &project.extensionArea;
    return s;
}

FrameRowList frameRowsOf(Project& project)
{
    FrameRowList rows;
    for (Frame* f = project.frameHead; f; f = f->nextFrame()) {
        FrameViewItem* item = f->viewItem();
        // A frame without a list row counts as unselected.
        rows.add(f->frameData(), item && item->isSelected());
    }
    return rows;
}

} // namespace zt
