// Frame selection, sorting, removal, timecodes and caching.
#include "ZoetraWindow.h"

// Not built yet: these arrive with the frame commands.
void ZoetraWindow::selectAll() {}
void ZoetraWindow::selectRange() {}
void ZoetraWindow::selectCompression() {}
void ZoetraWindow::deselectAll() {}
void ZoetraWindow::deselectRange() {}
void ZoetraWindow::deselectCompression() {}
void ZoetraWindow::invert() {}
void ZoetraWindow::globalTimecode() {}
void ZoetraWindow::cacheData() {}
void ZoetraWindow::localTimecodes() {}
void ZoetraWindow::removeFrames() {}
void ZoetraWindow::sortFramesByName() {}
void ZoetraWindow::sortFramesByNameInverse() {}
void ZoetraWindow::sortFramesBySize() {}
void ZoetraWindow::cacheProject(Project*) {}
