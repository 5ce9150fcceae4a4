// The two save commands and the preview's project.
#include "ZoetraWindow.h"

#include "Preview.h"

// Not built yet: these arrive with the save dialog.
void ZoetraWindow::saveAs() {}
void ZoetraWindow::saveFrames() {}

// Filled by the save dialog: opens it for the selected frames with `saverName` chosen.
void ZoetraWindow::saveWithSaver(const QString&) {}

QWidget* ZoetraWindow::preView()
{
    return previewPanel;
}

void ZoetraWindow::setPreviewProject(Project* project)
{
    if (previewPanel)
        previewPanel->setProject(project);
}

void ZoetraWindow::setPreviewFrame(int number)
{
    if (previewPanel)
        previewPanel->setFrame(number, false);
}
