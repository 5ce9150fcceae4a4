// The program's one main window: menus, tool bar, project and frame lists, preview and
// status line, and the settings it keeps in the configuration file.
//
// The window is a dispatcher: each slot is a few lines that hand the work to a class tests
// drive without a window (as productInfo and zoetraDocumentation do). New slots follow that.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "PlaySettings.h"
#include "ProjectWindow.h"
#include "ZTTime.h"
#include "preview/PreviewHost.h"
#include "save/SaveHost.h"
#include "window/ListHost.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QConfig;
class Preview;
class Project;
class ZTDecoder;
namespace zt {
enum class FrameOrder;
class FrameCommands;
}

// The pieces under the window reach it through the interfaces it implements: the project model
// through ProjectWindow, the preview panel through PreviewHost, the save dialog through SaveHost
// (whose `save` enumeration the window names as its own), the lists through ListHost.
class ZoetraWindow : public QMainWindow,
                     public ProjectWindow,
                     public PreviewHost,
                     public SaveHost,
                     public ListHost {
    Q_OBJECT
public:
    // Where a menu item lives and what it does; the menu bar is built by walking this.
    struct MenuEntry {
        enum Kind { Popup, Item, Separator };
        Kind kind;
        int id;      // menu text number; -1 for a separator
        int parent;  // id of the popup holding it; -1 for the menu bar
        void (ZoetraWindow::*slot)();
        bool enabledAtStart;
        bool checkable;
    };
    static const MenuEntry kMenuTable[];
    static const size_t kMenuTableSize;

    explicit ZoetraWindow(bool playerMode);
    ~ZoetraWindow() override;

    // Not virtual in the toolkit: main calls this one.
    void show();

    // Menu items by id (popups by the id of their title).
    QAction* menuItem(int id) const;
    void setMenuItemChecked(int id, bool checked);
    bool menuItemChecked(int id) const;
    void changeMenuItem(int id, const QString& text);

    QConfig* profile() override { return config.get(); }
    ZTTime* time() override { return &timeFormatter; }
    PlaySettings* playSettings() { return &play; }
    Project* currentProject() override { return current; }
    QWidget* preView();
    Preview* previewWidget() { return previewPanel; }
    QToolBar* toolBar() { return tools; }
    QToolButton* openButton() { return openBtn; }
    QToolButton* documentationButton() { return docuBtn; }
    QToolButton* closeButton() { return closeBtn; }
    QToolButton* saveButton() { return saveBtn; }
    QToolButton* selectAllButton() { return selectAllBtn; }
    QToolButton* deselectAllButton() { return deselectAllBtn; }
    QToolButton* projectInfoButton() { return projectInfoBtn; }
    QToolButton* playButton() { return playBtn; }
    QToolButton* showPictureButton() { return showPictureBtn; }
    QToolButton* globalTimecodeButton() { return globalTimecodeBtn; }
    QToolButton* localTimecodeButton() { return localTimecodeBtn; }
    QToolButton* paletteButton() { return paletteBtn; }
    QAction* whatsThisAction() { return whatsThis; }
    QLabel* statusPercentText() { return percentLabel; }

    // ProjectWindow
    QLabel* statusInfoText() override { return infoLabel; }
    MainSettings* mainSettings() override { return &mainSet; }
    QTreeWidget* frameView() override { return frames; }
    QTreeWidget* projectView() override { return projects; }
    void clearCurrentProject() override;
    int lastNoColumnWidth() override { return noColumnWidth; }
    int lastDataSizeColumnWidth() override { return dataSizeColumnWidth; }
    int imagesLoaded() override { return loadedImages; }
    void setImagesLoaded(int count) override { loadedImages = count; }
    void setProjectCommandsEnabled(ProjectCommands which, bool enabled) override;
    void setMenuItemEnabled(int id, bool enabled) override;
    void repaintMenuBar() override;
    void setStatusPercentage(int value) override;
    void cacheProject(Project* project) override;
    void setPreviewProject(Project* project) override;

    // SaveHost
    QWidget* saveDialogParent() override { return this; }

    // ListHost: a popup item runs the slot of the menu bar's item of the same id.
    void runMenuCommand(int id) override;

    // Status line
    void setStatusInfoText(int id, const char* prefix);
    void setSyncInfoText(int id);
    void setStatusPercentText(int id, bool showPercentage, const char* prefix);
    int statusPercentage() const { return percentage; }

    bool isBusy() const { return busy; }
    int iconColumnWidth() const { return iconWidth; }

    void showFrame();
    void disableMain();

    // Opening and switching projects
    // Adds the file: appended as one more picture to every open picture project whose loader
    // takes it, else opened as a new project. With `multi` false it runs its own progress.
    void loadProject(const char* path, bool multi);
    // With `keepFrameView` the current project is shown again only for new time texts: the frame
    // list keeps its selection and current row, the preview its frame.
    void setCurrentProject(Project* p, bool keepFrameView = false);
    void addAndInitFrames(bool keepFrameView);
    void timeFrames(Project* p);
    void linkFrames(Project* p);
    // The file dialog's filters, in their order.
    static QStringList openFilters();
    void enableMain();

    // Frame selection on the rows of the current project, counted from 1 as shown.
    void rangeSelection(int from, int to, bool select);
    void invertSelection(int from, int to);
    void compMethodSelection(int from, int to, bool select, int32_t codec);

public slots:
    // Opening and switching projects
    void fileOpen();
    void fileClose();
    void closeAll();
    void selectionChanged(QTreeWidgetItem* item);
    void frameSelectionChanged(QTreeWidgetItem* item);
    // Saving
    void saveAs();
    void saveFrames();
    // Saves the selected frames with the named saver (the preview's save popup).
    void saveWithSaver(const QString& saverName) override;
    // Frame commands
    void selectAll();
    void selectRange();
    void selectCompression();
    void deselectAll();
    void deselectRange();
    void deselectCompression();
    void invert();
    void globalTimecode();
    void cacheData();
    void localTimecodes();
    void removeFrames();
    void sortFramesByName();
    void sortFramesByNameInverse();
    void sortFramesBySize();
    // Status line
    void startProgress(bool showPercentage);
    void stopProgress();
    // Commands
    void exit();
    void copyToClipboard();
    void editRexx();
    void startRexx();
    void showRexx();
    void captureVideo();
    void projectInfo();
    void playProject();
    void showFrames();
    void showPalette();
    void thousandthSec();
    void hhmmssms();
    void hhmmssff();
    void projectTitle();
    void frameCounter();
    void framesPerSecond();
    void repeats();
    void changeRepeats();
    void volume();
    void changeVolume();
    void autostart();
    void fullScreen();
    void scaleToScreen();
    void useBestMode();
    void playAudio();
    void audioTimed();
    void toolbarActive();
    void toolbarHelp();
    void languageEnglish();
    void languageGerman();
    void miniIcons();
    void newFont();
    void contextHelp();
    void aboutContextHelp();
    void zoetraDocumentation();
    void zoetraRexxReference();
    void rexxIntroduction();
    void rexxReference();
    void loaderModules();
    void saverModules();
    void productInfo();
    void preview();

private:
    void buildMenus();
    void buildToolBar();
    void buildCentralArea();
    void buildStatusBar();
    void setContextHelpTexts();
    void setToolTips();
    void setColumnHeaders();
    void relabelRepeatsAndVolume();
    void switchLanguage(int value);
    void readSettings();
    void readViewSettings(QConfig* c);
    void readPlaySettings(QConfig* c);
    void writeSettings();
    void processPendingEvents();
    // Commands
    int currentFramePosition() const;
    void runPlayer(PlaySettings& settings, bool markBusy);
    void setTimeMode(int value);
    void setTitlebarMode(int mode);
    void togglePlaySwitch(int32_t PlaySettings::*field, int item);
    void togglePlaySwitch(uint8_t PlaySettings::*field, int item);
    void changePlayCount(int caption, int promptText, long maximum, int32_t PlaySettings::*field, int item, int label);
    void loadPictureRun(const std::string& first);
    bool appendPicture(Project* p, const char* path);
    void showStreamNotice(Project* p);
    // Shows frame `number` (from 1) of the current project in the preview.
    void setPreviewFrame(int number);
    // A selection command on the current project's rows, under the wait cursor and with status
    // text `text`; the list draws once, afterwards.
    void changeSelection(int text, const std::function<void(zt::FrameCommands&)>& command);
    // The frame commands that ask first, and the sorts, which differ only in their order.
    void askRange(bool select);
    void askCompression(bool select);
    // Asks for a frame time (all frames, or the selected ones when `local`) and applies it.
    void askTimecodeAndApply(int caption, bool local);
    void sortFrames(zt::FrameOrder order);
    // The preview's decoder, when it decodes from the current project's records.
    ZTDecoder* previewDecoder();

    // Tool bar
    QToolButton* openBtn = nullptr;
    QToolButton* closeBtn = nullptr;
    QToolButton* saveBtn = nullptr;
    QToolButton* selectAllBtn = nullptr;
    QToolButton* deselectAllBtn = nullptr;
    QToolButton* projectInfoBtn = nullptr;
    QToolButton* playBtn = nullptr;
    QToolButton* showPictureBtn = nullptr;
    QToolButton* globalTimecodeBtn = nullptr;
    QToolButton* localTimecodeBtn = nullptr;
    QToolButton* paletteBtn = nullptr;
    QToolButton* docuBtn = nullptr;
    QAction* whatsThis = nullptr;
    QToolBar* tools = nullptr;

    // Status line and its memory, so a language switch can show the same texts again
    QLabel* percentLabel = nullptr;
    QLabel* infoLabel = nullptr;
    int percentTextId = 140;
    QString percentPrefix;
    int percentage = 0;
    int infoTextId = -1; // -1: none
    QString infoPrefix;

    QTreeWidget* projects = nullptr;
    QTreeWidget* frames = nullptr;
    Preview* previewPanel = nullptr;
    Project* current = nullptr;
    int loadedImages = 0;
    bool loading = false; // a load runs: nothing opens or closes projects inside it
    int dataSizeColumnWidth = 0;
    int noColumnWidth = 0;
    int soundSizeColumnWidth = 0;
    int iconWidth = 0;
    ZTTime timeFormatter;
    bool busy = false;
    MainSettings mainSet;
    PlaySettings play;
    std::unique_ptr<QConfig> config;
    bool playerMode = false;

    std::map<int, QAction*> items;
};

// Number of top-level rows of a list.
int countframes(QTreeWidget* list);
