// The two save commands and the preview's project.
#include "ZoetraWindow.h"

#include "SaveDialog.h"

namespace {

// The dialog on the current project; nothing while a player runs or without a project.
void runSaveDialog(ZoetraWindow* window, ZoetraWindow::save mode, const char* saverName)
{
    if (window->isBusy() || !window->currentProject())
        return;
    auto* dialog = new SaveDialog(window, mode, saverName, nullptr);
    dialog->exec();
    delete dialog;
}

} // namespace

void ZoetraWindow::saveAs()
{
    runSaveDialog(this, saveAllFrames, nullptr);
}

void ZoetraWindow::saveFrames()
{
    runSaveDialog(this, saveSelectedFrames, nullptr);
}

void ZoetraWindow::saveWithSaver(const QString& saverName)
{
    const QByteArray name = saverName.toLatin1();
    runSaveDialog(this, saveSelectedFrames, name.constData());
}

void ZoetraWindow::setPreviewProject(Project*) {}
