// Opening and closing projects and switching between them.
#include "ZoetraWindow.h"

// Not built yet: these arrive with the project model's window side.
void ZoetraWindow::fileOpen() {}
void ZoetraWindow::fileClose() {}
void ZoetraWindow::closeAll() {}
void ZoetraWindow::selectionChanged(QTreeWidgetItem*) {}
void ZoetraWindow::frameSelectionChanged(QTreeWidgetItem*) {}
