// Commands of the main window's Settings and Help menus and the play commands.
#include "ZoetraWindow.h"

#include <QCoreApplication>

#include "HelpLauncher.h"
#include "ProductInfoDialog.h"

// closeAll runs first, while the window and its lists still exist. QCoreApplication::quit then
// ends the event loop.
void ZoetraWindow::exit()
{
    closeAll();
    QCoreApplication::quit();
}

void ZoetraWindow::zoetraDocumentation()
{
    // The bytes are held in `url` so the pointer handed to showHelp stays valid for the whole
    // call.
    const QByteArray url = help::documentationUrl().toLocal8Bit();
    showHelp(url.constData());
}

void ZoetraWindow::productInfo()
{
    // Shown modally; it is deleted as soon as exec returns, whatever the result.
    auto* dialog = new ProductInfoDialog(this, 0);
    dialog->exec();
    delete dialog;
}

// Not built yet: the commands below arrive with the player, the dialogs and the font picker.
void ZoetraWindow::copyToClipboard() {}
void ZoetraWindow::editRexx() {}
void ZoetraWindow::startRexx() {}
void ZoetraWindow::showRexx() {}
void ZoetraWindow::captureVideo() {}
void ZoetraWindow::projectInfo() {}
void ZoetraWindow::playProject() {}
void ZoetraWindow::showFrames() {}
void ZoetraWindow::showFrame() {}
void ZoetraWindow::showPalette() {}
void ZoetraWindow::thousandthSec() {}
void ZoetraWindow::hhmmssms() {}
void ZoetraWindow::hhmmssff() {}
void ZoetraWindow::projectTitle() {}
void ZoetraWindow::frameCounter() {}
void ZoetraWindow::framesPerSecond() {}
void ZoetraWindow::repeats() {}
void ZoetraWindow::changeRepeats() {}
void ZoetraWindow::volume() {}
void ZoetraWindow::changeVolume() {}
void ZoetraWindow::autostart() {}
void ZoetraWindow::fullScreen() {}
void ZoetraWindow::scaleToScreen() {}
void ZoetraWindow::useBestMode() {}
void ZoetraWindow::playAudio() {}
void ZoetraWindow::audioTimed() {}
void ZoetraWindow::toolbarActive() {}
void ZoetraWindow::toolbarHelp() {}
void ZoetraWindow::miniIcons() {}
void ZoetraWindow::newFont() {}
void ZoetraWindow::contextHelp() {}
void ZoetraWindow::aboutContextHelp() {}
void ZoetraWindow::zoetraRexxReference() {}
void ZoetraWindow::rexxIntroduction() {}
void ZoetraWindow::rexxReference() {}
void ZoetraWindow::loaderModules() {}
void ZoetraWindow::saverModules() {}
void ZoetraWindow::preview() {}
void ZoetraWindow::disableMain() {}
void ZoetraWindow::enableMain() {}
