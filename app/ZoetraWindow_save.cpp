// The two save commands and the preview's project.
#include "ZoetraWindow.h"

// Not built yet: these arrive with the save dialog and the preview panel.
void ZoetraWindow::saveAs() {}
void ZoetraWindow::saveFrames() {}
void ZoetraWindow::setPreviewProject(Project*) {}
void ZoetraWindow::setPreviewFrame(int) {}
