// Construction, menus, tool bar, settings and the destructor of the main window.
#include "window/ZoetraWindow.h"

#include <algorithm>
#include <climits>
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

#include "MenuIds.h"
#include "language.h"
#include "config/ztconfig.h"
#include "dialogs/QFontDialog.h"
#include "pictures/Pictures.h"
#include "player/PlayerLauncher.h"
#include "preview/Preview.h"
#include "window/ListViews.h"
#include "window/ProjectCommands.h"

namespace {

using W = ZoetraWindow;
using E = ZoetraWindow::MenuEntry;

// buildMenus treats any negative parent as the menu bar, so the top-level popups and the bar's own
// separator use this.
constexpr int kMenuBar = -1; // parent of the top-level popups

// Row builders in MenuEntry's field order: kind, id, parent, slot, enabled at start, checkable.
// Check items always start enabled, and separators carry id -1 and no slot; buildMenus never
// records them in items and runMenuCommand never matches them.
constexpr E popup(int id, int parent, bool enabled = true) { return {E::Popup, id, parent, nullptr, enabled, false}; }
constexpr E item(int id, int parent, void (W::*slot)(), bool enabled = true) { return {E::Item, id, parent, slot, enabled, false}; }
constexpr E check(int id, int parent, void (W::*slot)()) { return {E::Item, id, parent, slot, true, true}; }
constexpr E separator(int parent) { return {E::Separator, -1, parent, nullptr, true, false}; }

// The tool bar's command buttons, left to right; a null name is a separator, and the
// toolkit's context-help button goes where `whatsThisHere` is set.
struct ToolEntry {
    // Also the key forEachToolButton uses to find the button again later; null makes the row a
    // separator, and its other fields are ignored.
    const char* objectName;
    // Name handed to pictures::toolButton for the icon; several rows use a picture name that
    // differs from the object name.
    const char* picture;
    int toolTip;   // localtext
    int whatsThis; // whatsthistext
    // Connected to the button's clicked signal.
    void (W::*slot)();
    bool enabledAtStart;
    // buildToolBar adds the context-help action immediately before this row's button.
    bool whatsThisHere;
};

} // namespace

// Settings and the project model read and check items by these ids; the order within each
// popup is the order of the rows.
const ZoetraWindow::MenuEntry ZoetraWindow::kMenuTable[] = {
    popup(MenuId::File, kMenuBar),
    item(MenuId::FileOpen, MenuId::File, &W::fileOpen),
    item(MenuId::FileClose, MenuId::File, &W::fileClose, false),
    separator(MenuId::File),
    item(MenuId::SaveAs, MenuId::File, &W::saveAs, false),
    item(MenuId::CloseAll, MenuId::File, &W::closeAll, false),
    separator(MenuId::File),
    item(MenuId::Exit, MenuId::File, &W::exit),

    popup(MenuId::Edit, kMenuBar),
    popup(MenuId::Select, MenuId::Edit, false),
    item(MenuId::SelectAll, MenuId::Select, &W::selectAll),
    item(MenuId::SelectRange, MenuId::Select, &W::selectRange),
    item(MenuId::SelectCompression, MenuId::Select, &W::selectCompression),
    popup(MenuId::Deselect, MenuId::Edit, false),
    item(MenuId::DeselectAll, MenuId::Deselect, &W::deselectAll),
    item(MenuId::DeselectRange, MenuId::Deselect, &W::deselectRange),
    item(MenuId::DeselectCompression, MenuId::Deselect, &W::deselectCompression),
    item(MenuId::Invert, MenuId::Edit, &W::invert, false),

    popup(MenuId::ProjectMenu, kMenuBar, false),
    item(MenuId::ProjectInfo, MenuId::ProjectMenu, &W::projectInfo),
    item(MenuId::GlobalTimecode, MenuId::ProjectMenu, &W::globalTimecode),
    separator(MenuId::ProjectMenu),
    check(MenuId::CacheData, MenuId::ProjectMenu, &W::cacheData),
    item(MenuId::PlayProject, MenuId::ProjectMenu, &W::playProject),
    separator(MenuId::ProjectMenu),
    item(MenuId::RemoveProject, MenuId::ProjectMenu, &W::fileClose),

    popup(MenuId::Frames, kMenuBar, false),
    item(MenuId::SaveFrames, MenuId::Frames, &W::saveFrames),
    item(MenuId::LocalTimecodes, MenuId::Frames, &W::localTimecodes),
    separator(MenuId::Frames),
    item(MenuId::ShowFrames, MenuId::Frames, &W::showFrames),
    item(MenuId::ShowPalette, MenuId::Frames, &W::showPalette),
    popup(MenuId::SortFrames, MenuId::Frames, false),
    item(MenuId::SortByName, MenuId::SortFrames, &W::sortFramesByName),
    item(MenuId::SortByNameInverse, MenuId::SortFrames, &W::sortFramesByNameInverse),
    item(MenuId::SortBySize, MenuId::SortFrames, &W::sortFramesBySize),
    separator(MenuId::Frames),
    item(MenuId::RemoveFrames, MenuId::Frames, &W::removeFrames),

    popup(MenuId::Settings, kMenuBar),
    popup(MenuId::TimecodesAs, MenuId::Settings),
    check(MenuId::ThousandthSec, MenuId::TimecodesAs, &W::thousandthSec),
    check(MenuId::HhMmSsMs, MenuId::TimecodesAs, &W::hhmmssms),
    separator(MenuId::TimecodesAs),
    check(MenuId::HhMmSsFf, MenuId::TimecodesAs, &W::hhmmssff),
    popup(MenuId::Playback, MenuId::Settings),
    check(MenuId::Autostart, MenuId::Playback, &W::autostart),
    separator(MenuId::Playback),
    popup(MenuId::Titlebar, MenuId::Playback),
    check(MenuId::ProjectTitle, MenuId::Titlebar, &W::projectTitle),
    check(MenuId::FrameCounter, MenuId::Titlebar, &W::frameCounter),
    check(MenuId::FramesPerSecond, MenuId::Titlebar, &W::framesPerSecond),
    popup(MenuId::Repeats, MenuId::Playback),
    item(MenuId::RepeatsValue, MenuId::Repeats, &W::repeats),
    separator(MenuId::Repeats),
    item(MenuId::ChangeRepeats, MenuId::Repeats, &W::changeRepeats),
    popup(MenuId::Volume, MenuId::Playback),
    item(MenuId::VolumeValue, MenuId::Volume, &W::volume),
    separator(MenuId::Volume),
    item(MenuId::ChangeVolume, MenuId::Volume, &W::changeVolume),
    separator(MenuId::Playback),
    check(MenuId::FullScreen, MenuId::Playback, &W::fullScreen),
    check(MenuId::ScaleToScreen, MenuId::Playback, &W::scaleToScreen),
    check(MenuId::UseBestMode, MenuId::Playback, &W::useBestMode),
    check(MenuId::AudioPlayback, MenuId::Settings, &W::playAudio),
    check(MenuId::TimedAudio, MenuId::Settings, &W::audioTimed),
    popup(MenuId::Toolbar, MenuId::Settings),
    check(MenuId::ToolbarActive, MenuId::Toolbar, &W::toolbarActive),
    check(MenuId::ToolbarHelp, MenuId::Toolbar, &W::toolbarHelp),
    popup(MenuId::Language, MenuId::Settings),
    check(MenuId::LanguageEnglish, MenuId::Language, &W::languageEnglish),
    check(MenuId::LanguageGerman, MenuId::Language, &W::languageGerman),
    separator(MenuId::Settings),
    check(MenuId::MiniIcons, MenuId::Settings, &W::miniIcons),
    item(MenuId::Font, MenuId::Settings, &W::newFont),

    separator(kMenuBar),

    popup(MenuId::Help, kMenuBar),
    item(MenuId::Documentation, MenuId::Help, &W::zoetraDocumentation),
    separator(MenuId::Help),
    item(MenuId::LoaderModules, MenuId::Help, &W::loaderModules),
    item(MenuId::SaverModules, MenuId::Help, &W::saverModules),
    separator(MenuId::Help),
    item(MenuId::ProductInfo, MenuId::Help, &W::productInfo),
};
// Counted from the array itself, so adding or removing rows needs no other change here.
const size_t ZoetraWindow::kMenuTableSize = std::size(ZoetraWindow::kMenuTable);

void ZoetraWindow::setProjectCommandsEnabled(ProjectCommands which, bool enabled)
{
    // Listed in ProjectButton order (Close, Save, SelectAll, DeselectAll, ProjectInfo, Play,
    // ShowPicture, GlobalTimecode, LocalTimecode, Palette), because switchProjectCommands indexes
    // the array by that enum; swapping two entries would switch the wrong button.
    const ProjectButtons buttons = {closeBtn, saveBtn, selectAllBtn, deselectAllBtn, projectInfoBtn,
                                    playBtn, showPictureBtn, globalTimecodeBtn, localTimecodeBtn, paletteBtn};
    switchProjectCommands(*this, buttons, which, enabled);
}

namespace {

// Order matters twice: it is the bar's left-to-right order, and buildToolBar hands the nth
// non-separator row to the nth member pointer in its list, so a row added here needs a member
// added at the same place there.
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

// Each tool button of the table with its entry; the separators are passed over.
template <typename Fn>
void forEachToolButton(QToolBar* tools, Fn&& fn)
{
    // Buttons are found again by object name on each call, so this works on the built bar; a row
    // whose button is missing is skipped.
    for (const ToolEntry& t : kToolTable) {
        if (!t.objectName)
            continue;
        if (auto* b = tools->findChild<QToolButton*>(QString::fromLatin1(t.objectName)))
            fn(t, b);
    }
}

// The configuration store's readings, in the forms the settings use.
bool has(QConfig* c, const char* key) { return c->hasKey(key); }
int num(QConfig* c, const char* key, int def) { return c->readNumEntry(key, def); }
bool flag(QConfig* c, const char* key, bool def) { return c->readBoolEntry(key, def); }
void putNum(QConfig* c, const char* key, int value) { c->writeEntry(key, value, true, false, false); }
void putBool(QConfig* c, const char* key, bool value) { c->writeEntry(key, value, true, false, false); }

QSize desktopSize()
{
    // Without a primary screen the desktop counts as 0 by 0, and readGeometry then ends at the
    // window's smallest size.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

// Two thirds of the desktop, centred, unless the file names a size; a maximized window comes
// back at the default size.
void readGeometry(QWidget& w, QConfig* c)
{
    const QSize desktop = desktopSize();
    // Integer thirds: a 1920x1080 desktop gives 1280x720.
    const int twoThirdsW = 2 * desktop.width() / 3;
    const int twoThirdsH = 2 * desktop.height() / 3;
    int width = has(c, "MainWinWidth") ? num(c, "MainWinWidth", 0) : twoThirdsW;
    int height = has(c, "MainWinHeight") ? num(c, "MainWinHeight", 0) : twoThirdsH;
    // A non-zero MainMaximized overrides any stored size with the two-thirds default.
    if (has(c, "MainMaximized") && num(c, "MainMaximized", 0) != 0) {
        width = twoThirdsW;
        height = twoThirdsH;
    }
    // A size from the file stays between the window's smallest and the screen: a damaged or
    // hand-made value (-2147483648, 32767) would overflow the centring or leave the window off
    // the screen, and be written back.
    const QSize smallest = w.minimumSizeHint().expandedTo(w.minimumSize());
    // The std::max keeps the upper bound at least as large as the lower one, which std::clamp
    // requires: on a 0-wide desktop with a 300-wide smallest size, the range becomes 300..300.
    width = std::clamp(width, smallest.width(), std::max(smallest.width(), desktop.width()));
    height = std::clamp(height, smallest.height(), std::max(smallest.height(), desktop.height()));
    // Centres the window on the desktop: a width of 1280 on a 1920 desktop starts at (1920-1280)/2
    // = 320.
    w.setGeometry((desktop.width() - width) / 2, (desktop.height() - height) / 2, width, height);
}

void readFont(QWidget& w, QConfig* c)
{
    // Starts from the application's font, so any key that is absent leaves that property as it is.
    QFont font = QApplication::font();
    if (flag(c, "FontNonProp", false))
        font.setStyleHint(QFont::TypeWriter);
    if (has(c, "FontFace"))
        font.setFamily(c->readEntry("FontFace"));
    // Held to the sizes the font dialog offers, as the other numbers of the file are held to
    // their ranges: 300 points would push the window off the screen, and far larger sizes turn
    // every text into dots.
    if (const int size = zt::heldFontSize(num(c, "FontSize", 0)))
        font.setPointSize(size);
    if (flag(c, "FontBold", false))
        font.setWeight(QFont::Bold);
    if (flag(c, "FontItalic", false))
        font.setItalic(true);
    // The whole program's font, as after the font command: windows of their own (dialogs, message
    // boxes, the drop-down menus) take theirs from the application, not from the main window.
    if (font != QApplication::font())
        QApplication::setFont(font);
    w.setFont(font);
}

// A check item showing a number setting: checked when the value equals `when`, or for
// kNonZero when it is not 0. A menuId of -1 marks an unused place.
constexpr int kNonZero = INT_MIN;
// The member defaults mark unused slots: the parts of a checks array that a row leaves out keep
// menuId -1.
struct ShownBy {
    int menuId = -1;
    int when = 0;
};

// A number the configuration file holds, where it goes and the check items that show it.
struct NumberSetting {
    const char* key;
    int defaultValue;
    // yesNo rows go through readBoolEntry with the default turned into a bool, and their reading
    // becomes 0 or 1.
    bool yesNo; // read as a yes/no entry
    // The table's captureless lambdas convert to this function pointer; each writes one field of
    // the main or play settings.
    void (*store)(W& w, int value);
    ShownBy checks[3];
    // A value outside counts as the nearer end: the range the program's own dialogs keep. A
    // count beyond it would, for example, plan two thousand million passes for one play.
    int minimum = INT_MIN;
    int maximum = INT_MAX;
};

// One row per number setting; readPlaySettings reads, clamps, stores and checks them in this
// order. For timeSystem, the values 1, 0 and 2 check ThousandthSec, HhMmSsMs and HhMmSsFf. Only
// volume and repeats carry a range; the others accept any int.
const NumberSetting kNumberSettings[] = {
    {"timeSystem", 1, false, [](W& w, int v) { w.mainSettings()->timeSystem = v; },
     {{MenuId::ThousandthSec, 1}, {MenuId::HhMmSsMs, 0}, {MenuId::HhMmSsFf, 2}}},
    {"playVolume", 100, false, [](W& w, int v) { w.playSettings()->volume = v; }, {}, 1, PlaySettings::kLoudest},
    {"playRepeats", 1, false, [](W& w, int v) { w.playSettings()->repeats = v; }, {}, 1, PlaySettings::kMostRepeats},
    {"playTitlebar", 1, false, [](W& w, int v) { w.playSettings()->titlebarMode = v; },
     {{MenuId::ProjectTitle, 1}, {MenuId::FrameCounter, 2}, {MenuId::FramesPerSecond, 3}}},
    {"playAutostart", 1, false, [](W& w, int v) { w.playSettings()->autostart = v; }, {{MenuId::Autostart, kNonZero}}},
    {"playFullScreen", 0, false, [](W& w, int v) { w.playSettings()->fullScreen = v; }, {{MenuId::FullScreen, 1}}},
    {"playScaleToScreen", 0, false, [](W& w, int v) { w.playSettings()->scaleToScreen = v; },
     {{MenuId::ScaleToScreen, 1}}},
    {"playUseBestMode", 1, false, [](W& w, int v) { w.playSettings()->useBestMode = v; },
     {{MenuId::UseBestMode, kNonZero}}},
    {"playAudio", 0, true, [](W& w, int v) { w.playSettings()->playAudio = uint8_t(v); },
     {{MenuId::AudioPlayback, kNonZero}}},
    {"timedAudio", 0, true, [](W& w, int v) { w.playSettings()->timedAudio = uint8_t(v); },
     {{MenuId::TimedAudio, kNonZero}}},
};

} // namespace

// Builds every widget first and reads the configuration last, because readSettings checks menu
// items, hides the tool bar, disables the context-help action and hides a frame column, all of
// which must already exist.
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

    // Until this line config is empty, so nothing before it may read or write settings;
    // writeSettings returns early in that case.
    config = std::make_unique<QConfig>(zt::userConfigPath().constData());
    readSettings();
    zt::installPlayerNumberEntry();
}

// Writes the settings while the configuration is still open; after the reset, writeSettings would
// find no store and do nothing.
ZoetraWindow::~ZoetraWindow()
{
    writeSettings();
    config.reset();
}

// In player mode the window is never shown: it shrinks to 1x1, runs the open command, plays the
// project and then ends the process with status 1, so this call never returns.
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

void ZoetraWindow::buildMenus()
{
    // Popups are recorded by id as they are created; popups.at throws std::out_of_range when a
    // row's parent has not appeared earlier, so every popup row must precede its children.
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
            auto* menu = new QMenu(menuText(e.id), this);
            popups[e.id] = menu;
            // Popups become actions too and are recorded in items under their id, so the enable
            // and check setters reach them; Select, Deselect, ProjectMenu, Frames and SortFrames
            // start disabled this way.
            QAction* a = parentMenu ? parentMenu->addMenu(menu) : menuBar()->addMenu(menu);
            a->setData(e.id);
            a->setEnabled(e.enabledAtStart);
            items[e.id] = a;
            break;
        }
        case MenuEntry::Item: {
            // Item rows must name a popup as their parent, since items are added only through
            // parentMenu.
            QAction* a = parentMenu->addAction(menuText(e.id));
            a->setData(e.id);
            // Both the text and the shortcut come from the id.
            a->setShortcut(menuShortcut(e.id));
            a->setCheckable(e.checkable);
            a->setEnabled(e.enabledAtStart);
            // The row's member-function pointer becomes the triggered slot; runMenuCommand calls
            // the same pointer directly.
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
    // Default icon size for the bar; each button below may override it with its own picture's
    // size.
    tools->setIconSize(QSize(20, 17));
    addToolBar(tools);

    // Filled in the order of kToolTable's non-separator rows, one member per row: there are twelve
    // of each.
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
            whatsThis = QWhatsThis::createAction(this);
            tools->addAction(whatsThis);
        }
        auto* b = new QToolButton(tools);
        b->setObjectName(QString::fromLatin1(t.objectName));
        b->setIcon(QIcon(pictures::toolButton(t.picture)));
        // Uses the first size the icon offers, or 20x17 when it offers none.
        b->setIconSize(b->icon().availableSizes().value(0, QSize(20, 17)));
        b->setToolTip(localText(t.toolTip));
        b->setEnabled(t.enabledAtStart);
        connect(b, &QToolButton::clicked, this, t.slot);
        tools->addWidget(b);
        // Stores the button into the member for this position; next advances only for buttons,
        // never for separators.
        this->*members[next++] = b;
    }

    // Fills the rest of the bar so the buttons stay at the left.
    auto* dummy = new QLabel(tools);
    dummy->setObjectName(QStringLiteral("dummy label"));
    dummy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(dummy);
}

void ZoetraWindow::buildCentralArea()
{
    // Layout: the horizontal splitter holds the project list on the left and, on the right, a
    // vertical splitter with the frame list above the preview.
    auto* horizontal = new QSplitter(Qt::Horizontal, this);
    horizontal->setObjectName(QStringLiteral("horizontalsplitter"));
    setCentralWidget(horizontal);
    auto* vertical = new QSplitter(Qt::Vertical, horizontal);
    vertical->setObjectName(QStringLiteral("verticalsplitter"));
    horizontal->addWidget(vertical);

    projects = new ProjectView(this, horizontal, "project listview");
    projects->setRootIsDecorated(false);
    projects->setAllColumnsShowFocus(true);
    projects->setColumnCount(2);
    projects->setSortingEnabled(true);
    projects->sortByColumn(0, Qt::AscendingOrder);
    horizontal->insertWidget(0, projects);
    // value(0) yields null when nothing is selected, so selectionChanged also hears the selection
    // being cleared.
    connect(projects, &QTreeWidget::itemSelectionChanged, this,
            [this] { selectionChanged(projects->selectedItems().value(0)); });
    connect(projects, &QTreeWidget::itemDoubleClicked, this, [this] { playProject(); });
    // Uses the width at construction, before readSettings applies the stored geometry, to give the
    // project list one third.
    const int third = width() / 3;
    horizontal->setSizes({third, width() - third});

    frames = new FrameView(this, vertical, "frame listview");
    frames->setRootIsDecorated(false);
    frames->setAllColumnsShowFocus(true);
    frames->setColumnCount(6);
    // Frames allow several selections at once; the project list keeps the toolkit's default single
    // selection.
    frames->setSelectionMode(QAbstractItemView::MultiSelection);
    frames->header()->setSectionResizeMode(QHeaderView::Interactive);
    frames->setSortingEnabled(true);
    frames->sortByColumn(0, Qt::AscendingOrder);
    // Follows the current frame, not the set of selected frames.
    connect(frames, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { frameSelectionChanged(item); });
    connect(frames, &QTreeWidget::itemDoubleClicked, this, [this] { showFrames(); });
    vertical->addWidget(frames);

    previewPanel = new Preview(vertical, nullptr, this);
    vertical->addWidget(previewPanel);

    setColumnHeaders();
}

void ZoetraWindow::buildStatusBar()
{
    percentLabel = new QLabel(statusBar());
    percentLabel->setObjectName(QStringLiteral("status percent label"));
    infoLabel = new QLabel(statusBar());
    infoLabel->setObjectName(QStringLiteral("status info label"));
    // Both labels get stretch 1 and share the status bar's width equally.
    statusBar()->addWidget(percentLabel, 1);
    statusBar()->addWidget(infoLabel, 1);
}

void ZoetraWindow::setColumnHeaders()
{
    // The label counts match the column counts: two for projects, six for frames. This runs again
    // on every language switch.
    projects->setHeaderLabels({localText(25), localText(26)});
    frames->setHeaderLabels({localText(27), localText(28), localText(39), localText(29), localText(30), localText(57)});
}

void ZoetraWindow::setToolTips()
{
    // Re-reads the tooltip texts for the buttons built from kToolTable, as needed after a language
    // switch.
    forEachToolButton(tools, [](const ToolEntry& t, QToolButton* b) { b->setToolTip(localText(t.toolTip)); });
}

void ZoetraWindow::setContextHelpTexts()
{
    forEachToolButton(tools,
                      [](const ToolEntry& t, QToolButton* b) { b->setWhatsThis(whatsThisText(t.whatsThis)); });
    frames->setWhatsThis(whatsThisText(18));
    projects->setWhatsThis(whatsThisText(19));
    previewPanel->setWhatsThis(whatsThisText(20));
}

void ZoetraWindow::relabelRepeatsAndVolume()
{
    // Each label is the localised prefix followed by the current value; for example, repeats of 3
    // appends 3.
    changeMenuItem(MenuId::RepeatsValue, localText(160) + QString::number(play.repeats));
    changeMenuItem(MenuId::VolumeValue, localText(159) + QString::number(play.volume));
}

void ZoetraWindow::readSettings()
{
    QConfig* c = config.get();
    readGeometry(*this, c);
    readFont(*this, c);
    readViewSettings(c);
    readPlaySettings(c);
    stopProgress();
}

void ZoetraWindow::readViewSettings(QConfig* c)
{
    // The ToolbarActive item's check mirrors whether the bar is shown.
    if (flag(c, "HideToolbar", false)) {
        tools->hide();
        setMenuItemChecked(MenuId::ToolbarActive, false);
    } else {
        setMenuItemChecked(MenuId::ToolbarActive, true);
    }

    // Only a stored 1 picks German; a missing key or any other number picks English. Either call
    // also writes the value back through switchLanguage.
    if (has(c, "Language") && num(c, "Language", 0) == 1)
        languageGerman();
    else
        languageEnglish();

    // The key's presence alone, whatever its value, turns the context-help action off.
    if (has(c, "HelpForToolbar")) {
        whatsThis->setEnabled(false);
        setMenuItemChecked(MenuId::ToolbarHelp, false);
    } else {
        setMenuItemChecked(MenuId::ToolbarHelp, true);
    }

    // Without mini icons, column 0 is hidden and its current width is kept in iconWidth.
    if (flag(c, "MiniIcons", false)) {
        setMenuItemChecked(MenuId::MiniIcons, true);
    } else {
        iconWidth = frames->columnWidth(0);
        frames->header()->hideSection(0);
        setMenuItemChecked(MenuId::MiniIcons, false);
    }
    frames->update();
}

void ZoetraWindow::readPlaySettings(QConfig* c)
{
    for (const NumberSetting& s : kNumberSettings) {
        // A yes/no entry reads as 0 or 1; other entries read as the stored number or the row's
        // default.
        const int read = s.yesNo ? int(flag(c, s.key, s.defaultValue != 0)) : num(c, s.key, s.defaultValue);
        // Clamped into the row's range before storing and checking: a stored repeats of 0 becomes
        // 1.
        const int value = std::clamp(read, s.minimum, s.maximum);
        s.store(*this, value);
        // Checks each item named in the row: for kNonZero any non-zero value checks it, otherwise
        // only the exact value does. With timeSystem 2, HhMmSsFf is checked and the other two are
        // unchecked.
        for (const ShownBy& shown : s.checks)
            if (shown.menuId >= 0)
                setMenuItemChecked(shown.menuId, shown.when == kNonZero ? value != 0 : value == shown.when);
    }
    // The repeats and volume labels show the values just stored.
    relabelRepeatsAndVolume();
    // Scaling and the best mode belong to full-screen play.
    if (play.fullScreen != 1) {
        // Only a fullScreen of exactly 1 leaves these enabled; this method never re-enables them.
        setMenuItemEnabled(MenuId::ScaleToScreen, false);
        setMenuItemEnabled(MenuId::UseBestMode, false);
    }
}

// Writes back the window size and the numbers from kNumberSettings. The language is written when
// it changes, and the view keys, the font and MainMaximized are not written here.
void ZoetraWindow::writeSettings()
{
    QConfig* c = config.get();
    // Returns at once when no configuration is open.
    if (!c)
        return;
    // These are the current width and height, which readGeometry clamps again on the next start.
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
    // Stored as yes/no, matching the yesNo rows that read them.
    putBool(c, "playAudio", play.playAudio != 0);
    putBool(c, "timedAudio", play.timedAudio != 0);
}

void ZoetraWindow::switchLanguage(int value)
{
    language = value;
    setMenuItemChecked(MenuId::LanguageEnglish, value == 0);
    setMenuItemChecked(MenuId::LanguageGerman, value == 1);
    // Written at once, not in writeSettings.
    putNum(config.get(), "Language", value);
    // Every item and popup title is named by the text of its id.
    for (const auto& [id, action] : items)
        changeMenuItem(id, menuText(id));
    relabelRepeatsAndVolume();
    // The status texts are rebuilt from the remembered text ids and prefixes, so they appear in
    // the new language.
    setStatusInfoText(infoTextId, infoPrefix.toLocal8Bit().constData());
    setStatusPercentText(percentTextId, false, percentPrefix.toLocal8Bit().constData());
    setToolTips();
    setColumnHeaders();
    setContextHelpTexts();
    // The casts rely on buildCentralArea having built these lists as ProjectView and FrameView.
    static_cast<ProjectView*>(projects)->retranslate();
    static_cast<FrameView*>(frames)->retranslate();
    if (previewPanel)
        previewPanel->retranslate();
}

void ZoetraWindow::languageEnglish()
{
    switchLanguage(0);
}

void ZoetraWindow::languageGerman()
{
    switchLanguage(1);
}

QAction* ZoetraWindow::menuItem(int id) const
{
    // An unknown id gives null, and each setter below then does nothing.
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
    // An unknown id counts as unchecked.
    return a && a->isChecked();
}

void ZoetraWindow::changeMenuItem(int id, const QString& text)
{
    QAction* a = menuItem(id);
    if (!a)
        return;
    a->setText(text);
    // A popup's action carries its menu, and the menu's title is changed along with the action
    // text.
    if (QMenu* m = a->menu())
        m->setTitle(text);
}

void ZoetraWindow::runMenuCommand(int id)
{
    // A linear search over Item rows only: popups and separators never run, the first matching row
    // wins, and an unknown id does nothing.
    const auto entry = std::find_if(std::begin(kMenuTable), std::end(kMenuTable),
                                    [id](const MenuEntry& e) { return e.kind == MenuEntry::Item && e.id == id; });
    if (entry != std::end(kMenuTable))
        (this->*entry->slot)();
}

void ZoetraWindow::repaintMenuBar()
{
    // Forces an immediate repaint of the menu bar.
    menuBar()->repaint();
}

int countframes(QTreeWidget* list)
{
    // A null list counts as 0 frames; only top-level items are counted.
    return list ? list->topLevelItemCount() : 0;
}
