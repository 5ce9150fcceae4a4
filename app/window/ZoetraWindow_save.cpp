// The two save commands and the preview's project.
#include "window/ZoetraWindow.h"

#include "preview/Preview.h"
#include "save/SaveDialog.h"

namespace {

// The dialog on the current project; nothing while a player runs or without a project.
void runSaveDialog(ZoetraWindow* window, ZoetraWindow::save mode, const char* saverName)
{
    if (window->isBusy() || !window->currentProject())
        return;
    SaveDialog dialog(window, mode, saverName, nullptr);
    dialog.exec();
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

// The preview's save popup: the selected frames with `saverName` chosen.
void ZoetraWindow::saveWithSaver(const QString& saverName)
{
    const QByteArray name = saverName.toLatin1();
    runSaveDialog(this, saveSelectedFrames, name.constData());
}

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
