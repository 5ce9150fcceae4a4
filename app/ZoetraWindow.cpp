// Construction, menus, tool bar, settings and the destructor of the main window.
#include "ZoetraWindow.h"

#include <cstdlib>
#include <iterator>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWhatsThis>

#include "Pictures.h"
#include "Preview.h"
#include "language.h"
#include "ztconfig.h"

namespace {

using W = ZoetraWindow;
using E = ZoetraWindow::MenuEntry;

// A popup becomes a submenu whose id later entries name as their parent, so it must come before
// everything it holds in the table. A parent of -1 puts it on the menu bar. It has no slot and is
// never checkable.
constexpr E popup(int id, int parent, bool enabled = true) { return {E::Popup, id, parent, nullptr, enabled, false}; }
// An ordinary command entry wired to `slot`. It starts enabled unless told otherwise.
constexpr E item(int id, int parent, void (W::*slot)(), bool enabled = true) { return {E::Item, id, parent, slot, enabled, false}; }
// Checkable entries always start enabled and unchecked; readSettings sets their checks by id
// afterwards.
constexpr E check(int id, int parent, void (W::*slot)()) { return {E::Item, id, parent, slot, true, true}; }
// Separators carry id -1 and never reach `items`. A parent of -1 puts the separator on the menu
// bar itself.
constexpr E separator(int parent) { return {E::Separator, -1, parent, nullptr, true, false}; }

// The tool bar's command buttons, left to right; a null name is a separator, and the
// toolkit's context-help button goes where `whatsThisHere` is set.
struct ToolEntry {
    // Also the key that setToolTips and setContextHelpTexts look the button up by with findChild,
    // so each name must be unique in the bar.
    const char* objectName;
    // Name handed to pictures::toolButton for the button's icon.
    const char* picture;
    int toolTip;   // localtext
    int whatsThis; // whatsthistext
    // Connected to the button's clicked signal; it is null only on separator rows.
    void (W::*slot)();
    bool enabledAtStart;
    // The what's-this action is added just before this entry's button. readSettings dereferences
    // that action, so one entry must set this.
    bool whatsThisHere;
};

} // namespace

// Settings and the project model read and check items by these ids; the order within each
// popup is the order of the rows.
const ZoetraWindow::MenuEntry ZoetraWindow::kMenuTable[] = {
    popup(0, -1),
    item(1, 0, &W::fileOpen),
    item(2, 0, &W::fileClose, false),
    separator(0),
    item(3, 0, &W::saveAs, false),
    item(4, 0, &W::closeAll, false),
    separator(0),
    item(5, 0, &W::exit),

    popup(6, -1),
    popup(8, 6, false),
    item(9, 8, &W::selectAll),
    item(10, 8, &W::selectRange),
    item(11, 8, &W::selectCompression),
    popup(12, 6, false),
    item(13, 12, &W::deselectAll),
    item(14, 12, &W::deselectRange),
    item(15, 12, &W::deselectCompression),
    item(16, 6, &W::invert, false),

    popup(22, -1, false),
    item(23, 22, &W::projectInfo),
    item(24, 22, &W::globalTimecode),
    separator(22),
    item(25, 22, &W::cacheData),
    item(26, 22, &W::playProject),
    separator(22),
    item(27, 22, &W::fileClose),

    popup(28, -1, false),
    item(29, 28, &W::saveFrames),
    item(30, 28, &W::localTimecodes),
    separator(28),
    item(31, 28, &W::showFrames),
    item(32, 28, &W::showPalette),
    popup(33, 28, false),
    item(34, 33, &W::sortFramesByName),
    item(35, 33, &W::sortFramesByNameInverse),
    item(36, 33, &W::sortFramesBySize),
    separator(28),
    item(37, 28, &W::removeFrames),

    popup(38, -1),
    popup(39, 38),
    check(40, 39, &W::thousandthSec),
    check(41, 39, &W::hhmmssms),
    separator(39),
    check(42, 39, &W::hhmmssff),
    popup(43, 38),
    check(44, 43, &W::autostart),
    separator(43),
    popup(45, 43),
    check(46, 45, &W::projectTitle),
    check(47, 45, &W::frameCounter),
    check(48, 45, &W::framesPerSecond),
    popup(49, 43),
    item(50, 49, &W::repeats),
    separator(49),
    item(51, 49, &W::changeRepeats),
    popup(52, 43),
    item(53, 52, &W::volume),
    separator(52),
    item(54, 52, &W::changeVolume),
    separator(43),
    check(55, 43, &W::fullScreen),
    check(56, 43, &W::scaleToScreen),
    check(57, 43, &W::useBestMode),
    check(109, 38, &W::playAudio),
    check(110, 38, &W::audioTimed),
    popup(58, 38),
    check(59, 58, &W::toolbarActive),
    check(60, 58, &W::toolbarHelp),
    popup(61, 38),
    check(62, 61, &W::languageEnglish),
    check(63, 61, &W::languageGerman),
    separator(38),
    check(64, 38, &W::miniIcons),
    item(65, 38, &W::newFont),

    separator(-1),

    popup(66, -1),
    item(69, 66, &W::zoetraDocumentation),
    separator(66),
    item(73, 66, &W::loaderModules),
    item(74, 66, &W::saverModules),
    separator(66),
    item(76, 66, &W::productInfo),
};
// Counts every row, separators included.
const size_t ZoetraWindow::kMenuTableSize = std::size(ZoetraWindow::kMenuTable);

namespace {

// The non-separator rows must match, in order, the member pointers in buildToolBar: twelve buttons
// fill twelve members, and the four null rows are separators.
const ToolEntry kToolTable[] = {
    {"openbutton", "openbutton", 3, 0, &W::fileOpen, true, false},
    {"closebutton", "closebutton", 4, 1, &W::fileClose, false, false},
    {"saveasbutton", "saveasbutton", 5, 2, &W::saveAs, false, false},
    {nullptr, nullptr, 0, 0, nullptr, false, false},
    {"selectbutton", "selectbutton", 7, 4, &W::selectAll, false, false},
    {"deselectallbutton", "deselectbutton", 8, 5, &W::deselectAll, false, false},
    {nullptr, nullptr, 0, 0, nullptr, false, false},
    {"projectinfobutton", "info", 10, 7, &W::projectInfo, false, false},
    {"globaltimecodebutton", "gtime", 18, 15, &W::globalTimecode, false, false},
    {"playbutton", "tbplaywd", 11, 8, &W::playProject, false, false},
    {nullptr, nullptr, 0, 0, nullptr, false, false},
    {"localtimecodebutton", "ltime", 19, 16, &W::localTimecodes, false, false},
    {"showpicturebutton", "tbforwwd", 12, 9, &W::showFrames, false, false},
    {"showpalettebutton", "col", 13, 10, &W::showPalette, false, false},
    {nullptr, nullptr, 0, 0, nullptr, false, false},
    {"docubutton", "helpbutton", 14, 11, &W::zoetraDocumentation, true, true},
};

// The configuration store's readings, in the forms the settings use.
bool has(QConfig* c, const char* key) { return c->hasKey(key); }
// Both readers return `def` when the key is absent, not when its text fails to parse.
int num(QConfig* c, const char* key, int def) { return c->readNumEntry(key, def); }
bool flag(QConfig* c, const char* key, bool def) { return c->readBoolEntry(key, def); }
// Writes with persistent = true, global = false, localised = false. The entry is marked dirty
// under its plain key in the store's current group, and reaches the file only when the store
// syncs.
void putNum(QConfig* c, const char* key, int value) { c->writeEntry(key, value, true, false, false); }
void putBool(QConfig* c, const char* key, bool value) { c->writeEntry(key, value, true, false, false); }

// 0x0 when there is no primary screen, which makes readSettings' default size and centring
// collapse to zero.
QSize desktopSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

} // namespace

// The order of the build steps matters. Menus come before readSettings, which checks items by id.
// The tool bar and the lists come before setContextHelpTexts, which finds them. The store is made
// last because readSettings, and the switchLanguage it calls, read it and write to it.
ZoetraWindow::ZoetraWindow(bool playerModeArg)
    : QMainWindow(nullptr, Qt::WindowFlags())
    , playerMode(playerModeArg)
{
    setObjectName(QStringLiteral("zoetra main window"));
    // The tool bar's visibility belongs to the Settings menu and the configuration file.
    setContextMenuPolicy(Qt::PreventContextMenu);

    buildMenus();
    buildToolBar();
    buildCentralArea();
    buildStatusBar();
    stopProgress();
    setContextHelpTexts();

    // userConfigPath is empty when no home folder is found. QConfig then has no file name, keeps
    // the settings in memory only, and sync writes nothing.
    config = new QConfig(zt::userConfigPath().constData());
    readSettings();
}

// writeSettings only updates the store. Deleting the store runs its destructor, which writes the
// file unless it is read-only, so this order is what saves the settings. The pointer is nulled so
// a later writeSettings returns early.
ZoetraWindow::~ZoetraWindow()
{
    writeSettings();
    delete config;
    config = nullptr;
}

// In player mode the main window never appears. It is shrunk to 1x1, a project is opened and
// played, and the process ends with status 1, so this call does not return.
void ZoetraWindow::show()
{
    if (!playerMode) {
        QMainWindow::show();
        return;
    }
    resize(1, 1);
    fileOpen();
    playProject();
    ::exit(1);
}

// Makes one pass over kMenuTable. `popups` maps each popup id to its QMenu so later rows can find
// their parent, and popups.at throws std::out_of_range if a row names a parent not yet declared.
// `items` keeps the QAction of every popup and item for menuItem.
void ZoetraWindow::buildMenus()
{
    std::map<int, QMenu*> popups;
    for (const MenuEntry& e : kMenuTable) {
        QMenu* parentMenu = e.parent < 0 ? nullptr : popups.at(e.parent);
        switch (e.kind) {
        case MenuEntry::Separator:
            if (parentMenu)
                parentMenu->addSeparator();
            else
                menuBar()->addSeparator();
            break;
        case MenuEntry::Popup: {
            // Parented to the window, which owns and deletes it.
            auto* menu = new QMenu(menuText(e.id), this);
            popups[e.id] = menu;
            QAction* a = parentMenu ? parentMenu->addMenu(menu) : menuBar()->addMenu(menu);
            a->setData(e.id);
            // Disabling the popup's action greys out the whole submenu entry.
            a->setEnabled(e.enabledAtStart);
            items[e.id] = a;
            break;
        }
        case MenuEntry::Item: {
            // parentMenu is not checked here: every Item row in the table has a parent of 0 or
            // more.
            QAction* a = parentMenu->addAction(menuText(e.id));
            a->setData(e.id);
            a->setShortcut(menuShortcut(e.id));
            a->setCheckable(e.checkable);
            a->setEnabled(e.enabledAtStart);
            // The slots take no arguments, so triggered's checked flag is dropped.
            connect(a, &QAction::triggered, this, e.slot);
            items[e.id] = a;
            break;
        }
        }
    }
}

void ZoetraWindow::buildToolBar()
{
    tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("zoetra toolbar"));
    tools->setIconSize(QSize(20, 17));
    addToolBar(tools);

    // Filled in table order by `next`, which advances only for real buttons, never for separators.
    QToolButton* W::*const members[] = {
        &W::openBtn, &W::closeBtn, &W::saveBtn, &W::selectAllBtn, &W::deselectAllBtn, &W::projectInfoBtn,
        &W::globalTimecodeBtn, &W::playBtn, &W::localTimecodeBtn, &W::showPictureBtn, &W::paletteBtn, &W::docuBtn,
    };
    size_t next = 0;
    for (const ToolEntry& t : kToolTable) {
        if (!t.objectName) {
            tools->addSeparator();
            continue;
        }
        if (t.whatsThisHere) {
            // The help action sits in the bar ahead of the documentation button; readSettings
            // later disables it through `whatsThis`.
            whatsThis = QWhatsThis::createAction(this);
            tools->addAction(whatsThis);
        }
        auto* b = new QToolButton(tools);
        b->setObjectName(QString::fromLatin1(t.objectName));
        b->setIcon(QIcon(pictures::toolButton(t.picture)));
        // Uses the first size the picture offers, and falls back to 20x17 when the icon has no
        // sizes.
        b->setIconSize(b->icon().availableSizes().value(0, QSize(20, 17)));
        b->setToolTip(localText(t.toolTip));
        b->setEnabled(t.enabledAtStart);
        connect(b, &QToolButton::clicked, this, t.slot);
        tools->addWidget(b);
        this->*members[next++] = b;
    }

    // Fills the rest of the bar so the buttons stay at the left.
    auto* dummy = new QLabel(tools);
    dummy->setObjectName(QStringLiteral("dummy label"));
    // An expanding width takes all spare room at the right end.
    dummy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(dummy);
}

// The horizontal splitter is the central widget. The project list is put at its left, and the
// vertical splitter at its right holds the frame list above the preview.
void ZoetraWindow::buildCentralArea()
{
    auto* horizontal = new QSplitter(Qt::Horizontal, this);
    horizontal->setObjectName(QStringLiteral("horizontalsplitter"));
    setCentralWidget(horizontal);
    auto* vertical = new QSplitter(Qt::Vertical, horizontal);
    vertical->setObjectName(QStringLiteral("verticalsplitter"));
    horizontal->addWidget(vertical);

    projects = new QTreeWidget(horizontal);
    projects->setObjectName(QStringLiteral("project listview"));
    projects->setRootIsDecorated(false);
    projects->setAllColumnsShowFocus(true);
    projects->setColumnCount(2);
    // Index 0 moves the project list ahead of the vertical splitter that was added first.
    horizontal->insertWidget(0, projects);
    // Passes the first selected project, or nullptr when the selection is empty, because value(0)
    // then returns a default item pointer.
    connect(projects, &QTreeWidget::itemSelectionChanged, this,
            [this] { selectionChanged(projects->selectedItems().value(0)); });
    connect(projects, &QTreeWidget::itemDoubleClicked, this, [this] { playProject(); });
    // Uses the window's width before readSettings sets the geometry. For example, a width of 640
    // gives 213 for the projects and 427 for the rest.
    const int third = width() / 3;
    horizontal->setSizes({third, width() - third});

    frames = new QTreeWidget(vertical);
    frames->setObjectName(QStringLiteral("frame listview"));
    frames->setRootIsDecorated(false);
    frames->setAllColumnsShowFocus(true);
    frames->setColumnCount(6);
    // In MultiSelection a click toggles an item without clearing the others, so frames collect a
    // selection.
    frames->setSelectionMode(QAbstractItemView::MultiSelection);
    frames->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Only the new current item is passed on; the previous one is ignored.
    connect(frames, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { frameSelectionChanged(item); });
    connect(frames, &QTreeWidget::itemDoubleClicked, this, [this] { showFrames(); });
    vertical->addWidget(frames);

    previewPanel = new Preview(vertical, nullptr, this);
    vertical->addWidget(previewPanel);

    // Needs both lists built. switchLanguage calls it again for new header texts.
    setColumnHeaders();
}

void ZoetraWindow::buildStatusBar()
{
    percentLabel = new QLabel(statusBar());
    percentLabel->setObjectName(QStringLiteral("status percent label"));
    infoLabel = new QLabel(statusBar());
    infoLabel->setObjectName(QStringLiteral("status info label"));
    // A stretch of 1 each shares the bar's width equally between the two labels.
    statusBar()->addWidget(percentLabel, 1);
    statusBar()->addWidget(infoLabel, 1);
}

void ZoetraWindow::setColumnHeaders()
{
    // Two and six labels, matching the column counts set in buildCentralArea.
    projects->setHeaderLabels({localText(25), localText(26)});
    frames->setHeaderLabels({localText(27), localText(28), localText(39), localText(29), localText(30), localText(57)});
}

// Re-reads each button's tooltip in the current language by finding it under its object name. A
// button that is not found is skipped.
void ZoetraWindow::setToolTips()
{
    for (const ToolEntry& t : kToolTable) {
        if (!t.objectName)
            continue;
        if (auto* b = tools->findChild<QToolButton*>(QString::fromLatin1(t.objectName)))
            b->setToolTip(localText(t.toolTip));
    }
}

// Called in the constructor and again from switchLanguage, so the help texts follow the language.
void ZoetraWindow::setContextHelpTexts()
{
    for (const ToolEntry& t : kToolTable) {
        if (!t.objectName)
            continue;
        if (auto* b = tools->findChild<QToolButton*>(QString::fromLatin1(t.objectName)))
            b->setWhatsThis(whatsThisText(t.whatsThis));
    }
    frames->setWhatsThis(whatsThisText(18));
    projects->setWhatsThis(whatsThisText(19));
    previewPanel->setWhatsThis(whatsThisText(20));
}

// Menu text is the localised label followed by the number. With 3 repeats, item 50 reads as label
// 160's text with "3" appended.
void ZoetraWindow::relabelRepeatsAndVolume()
{
    changeMenuItem(50, localText(160) + QString::number(play.repeats));
    changeMenuItem(53, localText(159) + QString::number(play.volume));
}

// Restores geometry, font, tool bar, language, help, icons, time system and play options from the
// store. Each missing key falls back to the default given here.
void ZoetraWindow::readSettings()
{
    QConfig* c = config;

    // The default size is two thirds of the desktop, centred. A 1920x1080 desktop gives 1280x720
    // placed at (320,180).
    const QSize desktop = desktopSize();
    const int twoThirdsW = 2 * desktop.width() / 3;
    const int twoThirdsH = 2 * desktop.height() / 3;
    int w = has(c, "MainWinWidth") ? num(c, "MainWinWidth", 0) : twoThirdsW;
    int h = has(c, "MainWinHeight") ? num(c, "MainWinHeight", 0) : twoThirdsH;
    // A window saved as maximised comes back at the two-thirds default, not maximised.
    if (has(c, "MainMaximized") && num(c, "MainMaximized", 0) != 0) {
        w = twoThirdsW;
        h = twoThirdsH;
    }
    setGeometry((desktop.width() - w) / 2, (desktop.height() - h) / 2, w, h);

    // Starts from the application font; each setting that is present overrides one property.
    QFont font = QApplication::font();
    if (flag(c, "FontNonProp", false))
        font.setStyleHint(QFont::TypeWriter);
    if (has(c, "FontFace"))
        font.setFamily(c->readEntry("FontFace"));
    // A size of zero, a negative size or text that is not a number is ignored, because toInt turns
    // bad text into 0.
    if (has(c, "FontSize") && num(c, "FontSize", 0) > 0)
        font.setPointSize(num(c, "FontSize", 0));
    if (flag(c, "FontBold", false))
        font.setWeight(QFont::Bold);
    if (flag(c, "FontItalic", false))
        font.setItalic(true);
    setFont(font);

    // Item 59 shows the tool bar's visibility: unchecked only when HideToolbar holds a true value.
    if (flag(c, "HideToolbar", false)) {
        tools->hide();
        setMenuItemChecked(59, false);
    } else {
        setMenuItemChecked(59, true);
    }

    // Only the value 1 selects German; a missing key or any other value gives English.
    // switchLanguage writes Language back, so the key is always present afterwards.
    if (has(c, "Language") && num(c, "Language", 0) == 1)
        languageGerman();
    else
        languageEnglish();

    // The key's mere presence, whatever its value, turns the what's-this action off.
    if (has(c, "HelpForToolbar")) {
        whatsThis->setEnabled(false);
        setMenuItemChecked(60, false);
    } else {
        setMenuItemChecked(60, true);
    }

    // Without mini icons, column 0's width is saved in iconWidth before the column is hidden, so
    // it can be shown at that width again.
    if (flag(c, "MiniIcons", false)) {
        setMenuItemChecked(64, true);
    } else {
        iconWidth = frames->columnWidth(0);
        frames->header()->hideSection(0);
        setMenuItemChecked(64, false);
    }
    frames->update();

    // Value 1 checks item 40, 0 checks 41 and 2 checks 42. Any other stored number leaves all
    // three unchecked.
    mainSet.timeSystem = num(c, "timeSystem", 1);
    setMenuItemChecked(40, mainSet.timeSystem == 1);
    setMenuItemChecked(41, mainSet.timeSystem == 0);
    setMenuItemChecked(42, mainSet.timeSystem == 2);

    // Read before the relabel call, which appends these two numbers to items 53 and 50.
    play.volume = num(c, "playVolume", 100);
    play.repeats = num(c, "playRepeats", 1);
    relabelRepeatsAndVolume();

    // Modes 1, 2 and 3 check items 46, 47 and 48; other values check none.
    play.titlebarMode = num(c, "playTitlebar", 1);
    setMenuItemChecked(46, play.titlebarMode == 1);
    setMenuItemChecked(47, play.titlebarMode == 2);
    setMenuItemChecked(48, play.titlebarMode == 3);

    play.autostart = num(c, "playAutostart", 1);
    setMenuItemChecked(44, play.autostart != 0);

    // Scaling (56) and best mode (57) stay usable only when fullScreen is exactly 1.
    play.fullScreen = num(c, "playFullScreen", 0);
    setMenuItemChecked(55, play.fullScreen == 1);
    if (play.fullScreen != 1) {
        setMenuItemEnabled(56, false);
        setMenuItemEnabled(57, false);
    }
    play.scaleToScreen = num(c, "playScaleToScreen", 0);
    setMenuItemChecked(56, play.scaleToScreen == 1);
    play.useBestMode = num(c, "playUseBestMode", 1);
    setMenuItemChecked(57, play.useBestMode != 0);

    // Read as booleans, and written back by writeSettings as "true" or "false".
    play.playAudio = flag(c, "playAudio", false);
    setMenuItemChecked(109, play.playAudio != 0);
    play.timedAudio = flag(c, "timedAudio", false);
    setMenuItemChecked(110, play.timedAudio != 0);

    stopProgress();
}

// Puts the current size and play options into the store. Font, tool bar, help, icon and language
// settings are not written here; Language is stored by switchLanguage. Does nothing once the store
// is gone.
void ZoetraWindow::writeSettings()
{
    QConfig* c = config;
    if (!c)
        return;
    putNum(c, "MainWinWidth", width());
    putNum(c, "MainWinHeight", height());
    putNum(c, "playVolume", play.volume);
    putNum(c, "playRepeats", play.repeats);
    putNum(c, "playTitlebar", play.titlebarMode);
    putNum(c, "playAutostart", play.autostart);
    putNum(c, "timeSystem", mainSet.timeSystem);
    putNum(c, "playFullScreen", play.fullScreen);
    putNum(c, "playScaleToScreen", play.scaleToScreen);
    putNum(c, "playUseBestMode", play.useBestMode);
    putBool(c, "playAudio", play.playAudio != 0);
    putBool(c, "timedAudio", play.timedAudio != 0);
}

void ZoetraWindow::switchLanguage(int value)
{
    language = value;
    setMenuItemChecked(62, value == 0);
    setMenuItemChecked(63, value == 1);
    // Stored at once, so the choice is in the store even if writeSettings never runs.
    putNum(config, "Language", value);
    // Relabels every id up to 113, which covers the table's largest, 110. changeMenuItem ignores
    // ids with no action, such as gaps and separators.
    for (int id = 0; id <= 113; ++id)
        changeMenuItem(id, menuText(id));
    // The loop put the bare labels back on items 50 and 53, so their numbers are appended again
    // here.
    relabelRepeatsAndVolume();
    // The status texts are rebuilt from their saved text ids and prefixes in the new language.
    setStatusInfoText(infoTextId, infoPrefix.toLocal8Bit().constData());
    setStatusPercentText(percentTextId, false, percentPrefix.toLocal8Bit().constData());
    setToolTips();
    setColumnHeaders();
    setContextHelpTexts();
}

void ZoetraWindow::languageEnglish()
{
    switchLanguage(0);
}

void ZoetraWindow::languageGerman()
{
    switchLanguage(1);
}

// Returns nullptr for an id not in `items`, such as a separator, so the setters below do nothing
// for it.
QAction* ZoetraWindow::menuItem(int id) const
{
    const auto it = items.find(id);
    return it == items.end() ? nullptr : it->second;
}

void ZoetraWindow::setMenuItemEnabled(int id, bool enabled)
{
    if (QAction* a = menuItem(id))
        a->setEnabled(enabled);
}

void ZoetraWindow::setMenuItemChecked(int id, bool checked)
{
    if (QAction* a = menuItem(id))
        a->setChecked(checked);
}

bool ZoetraWindow::menuItemChecked(int id) const
{
    const QAction* a = menuItem(id);
    return a && a->isChecked();
}

// Also renames a popup's menu: its action text and its menu title are kept equal.
void ZoetraWindow::changeMenuItem(int id, const QString& text)
{
    QAction* a = menuItem(id);
    if (!a)
        return;
    a->setText(text);
    if (QMenu* m = a->menu())
        m->setTitle(text);
}

void ZoetraWindow::repaintMenuBar()
{
    menuBar()->repaint();
}

// Counts only top-level rows, which in the flat frame list are all the frames. A null list counts
// 0.
int countframes(QTreeWidget* list)
{
    return list ? list->topLevelItemCount() : 0;
}
