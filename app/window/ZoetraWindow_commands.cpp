// Commands of the main window's Settings and Help menus and the play commands.
#include "window/ZoetraWindow.h"

#include <algorithm>
#include <climits>
#include <optional>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>

#include "FrameViewItem.h"
#include "MenuIds.h"
#include "Project.h"
#include "language.h"
#include "config/ztconfig.h"
#include "dialogs/HelpLauncher.h"
#include "dialogs/ModuleInfoDialog.h"
#include "dialogs/NumberEntry.h"
#include "dialogs/ProductInfoDialog.h"
#include "dialogs/ProjectInfoDialog.h"
#include "dialogs/QFontDialog.h"
#include "dialogs/ZTInteger.h"
#include "dialogs/ZTPalette.h"
#include "frames/FrameRows.h"
#include "player/PlayerLauncher.h"
#include "preview/Preview.h"

namespace {

// Writes a boolean setting with the same three trailing flags that newFont passes for the face and
// size entries.
void putBool(QConfig* c, const char* key, bool value)
{
    c->writeEntry(key, value, true, false, false);
}

} // namespace

// Every project is closed before the event loop ends, so cached ones go through cacheProject
// first. While a load runs, closeAll returns at once and the application quits anyway.
void ZoetraWindow::exit()
{
    closeAll();
    QCoreApplication::quit();
}

void ZoetraWindow::copyToClipboard()
{
    qDebug("%s", "Sorry, not implemented: ZoetraWindow::copyToClipboard()");
}

// Opens the modal info dialog on the current project. With no project open, nothing happens.
void ZoetraWindow::projectInfo()
{
    if (!current)
        return;
    ProjectInfoDialog dialog(this, current);
    dialog.exec();
}

// The frame of the frame list's current row, counted from 1 along the chain: the row's place
// in the list is another frame's once the header has turned the list round. Without a current
// row the first frame; never a frame the project does not have.
int ZoetraWindow::currentFramePosition() const
{
    // The cast yields null for a current row that is not a frame row, and that case falls back to
    // frame 1.
    const auto* row = dynamic_cast<const FrameViewItem*>(frames->currentItem());
    int n = row && current ? zt::chainPosition(*current, row->frame()) : 1;
    // frameCount is unsigned, so it is capped at INT32_MAX before the int conversion. A project
    // with no frames gives 0, and max(count, 1) keeps clamp's upper bound at least its lower one:
    // chain position 3 with 0 frames becomes clamp(3, 1, 1) = 1.
    const int count = current ? static_cast<int>(std::min<uint32_t>(current->projectData.frameCount, INT32_MAX)) : 1;
    return std::clamp(n, 1, std::max(count, 1));
}

// Callers must have a current project, since its data, descriptor and loader functions go into the
// request. `settings` is passed by address and must outlive the modal exec.
void ZoetraWindow::runPlayer(PlaySettings& settings, bool markBusy)
{
    zt::PlayRequest request;
    request.parent = this;
    request.projectData = &current->projectData;
    request.fd = current->fd;
    request.initDecodeFrame = current->loaderInitDecodeFrame;
    request.decodeFrame = current->loaderDecodeFrame;
    request.decodeAudio = current->loaderDecodeAudio;
    request.settings = &settings;
    request.caption = current->title.toLocal8Bit();
    request.path = current->path;
    request.flag = false;
    std::unique_ptr<zt::Player> player = zt::createPlayer(request);
    // When no player can be made, nothing is shown and no progress has been started, so there is
    // nothing to stop.
    if (!player)
        return;
    startProgress(false);
    setSyncInfoText(150); // "Showing Project ..."
    // While the player's exec runs its own event loop, `busy` makes playProject, showFrame and
    // showPalette return at once.
    if (markBusy)
        busy = true;
    player->exec();
    if (markBusy)
        busy = false;
    stopProgress();
}

void ZoetraWindow::playProject()
{
    if (busy || !current)
        return;
    // A copy is played so that forcing frame 1 leaves the stored settings untouched.
    PlaySettings copy = play;
    copy.startFrame = 1;
    runPlayer(copy, true);
}

void ZoetraWindow::showFrames()
{
    showFrame();
}

void ZoetraWindow::showFrame()
{
    if (busy || !current)
        return;
    // Starts at the current row's frame, never autostarts, and uses title bar mode 2, the value
    // the Frame Counter item sets.
    PlaySettings copy = play;
    copy.startFrame = currentFramePosition();
    copy.autostart = 0;
    copy.titlebarMode = 2;
    // Nothing is shown while full-screen play is set; the copy is simply dropped.
    if (play.fullScreen != 0)
        return;
    runPlayer(copy, false);
}

void ZoetraWindow::showPalette()
{
    if (busy || !current)
        return;
    const int n = currentFramePosition();
    // The progress covers only building the palette dialog and stops before its modal exec.
    startProgress(false);
    setSyncInfoText(154); // "Loading Palette ..."
    // The caption is text 58 followed by the frame number, e.g. frame 7 gives that text plus "7".
    // The byte array outlives the dialog's construction, which receives its raw pointer.
    const QByteArray caption = (localText(58) + QString::number(n)).toLatin1();
    ZTPalette palette(this, reinterpret_cast<unsigned char*>(current->projectData.palette), caption.constData(), 1000);
    stopProgress();
    palette.exec();
}

void ZoetraWindow::setTimeMode(int value)
{
    startProgress(false);
    setSyncInfoText(152); // "Changing Time Format ..."
    // mainSet is set before setCurrentProject because addAndInitFrames copies mainSet.timeSystem
    // into the dirty project. Marking the project dirty makes it re-time its rows.
    if (current && current->timeSystem != value) {
        mainSet.timeSystem = value;
        current->timeSystem = value;
        current->dirty = true;
        // Only the times read differently: the selection and the frame shown stay.
        setCurrentProject(current, previewPanel && previewPanel->project() == current);
    }
    // Also stored with no project open, so the next project shown takes the mode.
    mainSet.timeSystem = value;
    // Values 0, 1 and 2 each check one item. Any other value leaves all three unchecked.
    setMenuItemChecked(MenuId::ThousandthSec, value == 1);
    setMenuItemChecked(MenuId::HhMmSsMs, value == 0);
    setMenuItemChecked(MenuId::HhMmSsFf, value == 2);
    stopProgress();
}

void ZoetraWindow::thousandthSec()
{
    setTimeMode(1);
}

void ZoetraWindow::hhmmssms()
{
    setTimeMode(0);
}

void ZoetraWindow::hhmmssff()
{
    setTimeMode(2);
}

void ZoetraWindow::setTitlebarMode(int mode)
{
    // The mode only lives in the play settings, where the player reads it. Modes 1 to 3 each check
    // one item.
    play.titlebarMode = mode;
    setMenuItemChecked(MenuId::ProjectTitle, mode == 1);
    setMenuItemChecked(MenuId::FrameCounter, mode == 2);
    setMenuItemChecked(MenuId::FramesPerSecond, mode == 3);
}

void ZoetraWindow::projectTitle()
{
    setTitlebarMode(1);
}

void ZoetraWindow::frameCounter()
{
    setTitlebarMode(2);
}

void ZoetraWindow::framesPerSecond()
{
    setTitlebarMode(3);
}

// Asks for a count from 1 to `maximum`; only a count of at least 1 replaces the old one, and the
// item shows the count either way.
void ZoetraWindow::changePlayCount(int caption, int promptText, long maximum, int32_t PlaySettings::*field, int item,
    int label)
{
    // The prompt is text `promptText` followed by the range, e.g. a maximum of 50 appends
    // "1..50)". It is converted to Latin-1 because the dialog takes a char pointer.
    const QByteArray prompt = (localText(promptText) + QStringLiteral("1") + QStringLiteral("..")
        + QString::number(maximum) + QStringLiteral(")")).toLatin1();
    // The dialog starts at the stored value and is bounded to 1..maximum.
    ZTInteger dialog(this, caption, play.*field, 1, maximum, prompt.constData());
    const int result = dialog.exec();
    const long value = dialog.value();
    // acceptedCount decides from the dialog result and value. Only a count it returns replaces the
    // old one, capped at INT32_MAX because the field is 32-bit while the dialog gives a long.
    if (const std::optional<long> count = numberentry::acceptedCount(result, value))
        play.*field = static_cast<int32_t>(std::min<long>(*count, INT32_MAX));
    // The item is relabelled even when the dialog was cancelled, then showing the unchanged count.
    changeMenuItem(item, localText(label) + QString::number(play.*field));
}

void ZoetraWindow::changeRepeats()
{
    changePlayCount(193, 194, PlaySettings::kMostRepeats, &PlaySettings::repeats, MenuId::RepeatsValue, 160);
}

void ZoetraWindow::changeVolume()
{
    changePlayCount(155, 156, PlaySettings::kLoudest, &PlaySettings::volume, MenuId::VolumeValue, 159);
}

void ZoetraWindow::togglePlaySwitch(int32_t PlaySettings::*field, int item)
{
    // Any nonzero value turns off and zero turns on, so a stored 2 is switched off by the first
    // toggle. The item is checked only for exactly 1.
    play.*field = play.*field != 0 ? 0 : 1;
    setMenuItemChecked(item, play.*field == 1);
}

void ZoetraWindow::togglePlaySwitch(uint8_t PlaySettings::*field, int item)
{
    // The same rule for the switches PlaySettings keeps in single bytes.
    play.*field = play.*field != 0 ? 0 : 1;
    setMenuItemChecked(item, play.*field == 1);
}

void ZoetraWindow::autostart()
{
    togglePlaySwitch(&PlaySettings::autostart, MenuId::Autostart);
}

void ZoetraWindow::scaleToScreen()
{
    togglePlaySwitch(&PlaySettings::scaleToScreen, MenuId::ScaleToScreen);
}

void ZoetraWindow::useBestMode()
{
    togglePlaySwitch(&PlaySettings::useBestMode, MenuId::UseBestMode);
}

void ZoetraWindow::playAudio()
{
    togglePlaySwitch(&PlaySettings::playAudio, MenuId::AudioPlayback);
}

void ZoetraWindow::audioTimed()
{
    togglePlaySwitch(&PlaySettings::timedAudio, MenuId::TimedAudio);
}

void ZoetraWindow::fullScreen()
{
    // Scale-to-screen and best-mode are usable only while full screen is on. With full screen on,
    // showFrame does nothing.
    play.fullScreen = play.fullScreen == 0 ? 1 : 0;
    const bool on = play.fullScreen == 1;
    setMenuItemChecked(MenuId::FullScreen, on);
    setMenuItemEnabled(MenuId::ScaleToScreen, on);
    setMenuItemEnabled(MenuId::UseBestMode, on);
}

// The store, not the tool bar, says whether the bar is shown.
void ZoetraWindow::toolbarActive()
{
    // A stored true means the bar is hidden. Showing it removes the key instead of writing false.
    if (config->readBoolEntry("HideToolbar", false)) {
        tools->show();
        setMenuItemChecked(MenuId::ToolbarActive, true);
        config->deleteEntry("HideToolbar", false);
    } else {
        tools->hide();
        setMenuItemChecked(MenuId::ToolbarActive, false);
        putBool(config.get(), "HideToolbar", true);
    }
}

void ZoetraWindow::toolbarHelp()
{
    // A stored true here means the what's-this action is off. Turning help on removes the key, and
    // turning it off writes true.
    if (config->readBoolEntry("HelpForToolbar", false)) {
        whatsThis->setEnabled(true);
        setMenuItemChecked(MenuId::ToolbarHelp, true);
        config->deleteEntry("HelpForToolbar", false);
    } else {
        whatsThis->setEnabled(false);
        setMenuItemChecked(MenuId::ToolbarHelp, false);
        putBool(config.get(), "HelpForToolbar", true);
    }
}

void ZoetraWindow::miniIcons()
{
    QHeaderView* header = frames->header();
    // A stored true means the icon column is shown. Its width is saved into iconWidth before the
    // section is hidden, and showing it again restores that width.
    if (config->readBoolEntry("MiniIcons", false)) {
        iconWidth = frames->columnWidth(0);
        header->hideSection(0);
        frames->update();
        setMenuItemChecked(MenuId::MiniIcons, false);
        putBool(config.get(), "MiniIcons", false);
    } else {
        header->showSection(0);
        frames->setColumnWidth(0, iconWidth);
        frames->update();
        setMenuItemChecked(MenuId::MiniIcons, true);
        putBool(config.get(), "MiniIcons", true);
    }
}

void ZoetraWindow::newFont()
{
    zt::QFontDialog dialog(this, "font dialog", true, nullptr);
    dialog.setFont(QWidget::font());
    // A cancelled dialog changes neither the fonts nor the settings.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.font();
    // The window's own font was set from the settings; it follows the new one too.
    QApplication::setFont(chosen);
    setFont(chosen);
    // Non-proportional: the typewriter and decorative hints, as they were numbered before
    // the toolkit added further hints.
    const int hint = chosen.styleHint();
    putBool(config.get(), "FontNonProp", hint == QFont::TypeWriter || hint == QFont::Decorative);
    config->writeEntry("FontFace", chosen.family().toLatin1(), true, false, false);
    // QFont::pointSize gives -1 for a font sized in pixels, and that value is stored as it comes.
    config->writeEntry("FontSize", chosen.pointSize(), true, false, false);
    // Only a weight of exactly Bold is stored as bold; heavier or lighter weights store false.
    putBool(config.get(), "FontBold", chosen.weight() == QFont::Bold);
    putBool(config.get(), "FontItalic", chosen.italic());
}

void ZoetraWindow::zoetraDocumentation()
{
    // The URL is kept as local 8-bit bytes in a variable that lives across the showHelp call.
    const QByteArray url = help::documentationUrl().toLocal8Bit();
    showHelp(url.constData());
}

void ZoetraWindow::loaderModules()
{
    // The same dialog as saverModules, with argument 0 where that one passes 1.
    ModuleInfoDialog dialog(this, 0);
    dialog.exec();
}

void ZoetraWindow::saverModules()
{
    ModuleInfoDialog dialog(this, 1);
    dialog.exec();
}

void ZoetraWindow::productInfo()
{
    ProductInfoDialog dialog(this, 0);
    dialog.exec();
}

// Commands without an effect.
void ZoetraWindow::editRexx() {}
void ZoetraWindow::startRexx() {}
void ZoetraWindow::showRexx() {}
void ZoetraWindow::captureVideo() {}
void ZoetraWindow::repeats() {}
void ZoetraWindow::volume() {}
void ZoetraWindow::contextHelp() {}
void ZoetraWindow::aboutContextHelp() {}
void ZoetraWindow::zoetraRexxReference() {}
void ZoetraWindow::rexxIntroduction() {}
void ZoetraWindow::rexxReference() {}
void ZoetraWindow::preview() {}
void ZoetraWindow::disableMain() {}
void ZoetraWindow::enableMain() {}

