// The dialog every conversion goes through: the saver, its codec, the output size, all or the
// selected frames and a file name; it runs the save (SaveLoop) and shows its progress.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "ZTTime.h"
#include "save/SaveHost.h"
#include "save/SaveLoop.h"
#include "save/SaverModules.h"

class QComboBox;
class QConfig;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class Project;

// Arguments of a save without questions.
struct ZTSaveArgs {
    char fileName[400];  // not empty: used instead of the file dialog
    char codecName[100]; // the first codec whose name contains it, else the first codec
    int32_t width;       // 0: the width field stays
    int32_t height;      // 0: the height field stays
};

class SaveDialog : public QDialog, private zt::SaveView {
    Q_OBJECT

public:
    // Over the host's widget, on its current project and with its settings store.
    SaveDialog(SaveHost* host, SaveHost::save mode, const char* moduleName, ZTSaveArgs* args);
    // The same on a project and a settings store of the caller's.
    SaveDialog(QWidget* parent, Project* project, QConfig* store, int mode, const char* moduleName, ZTSaveArgs* args);
    ~SaveDialog() override;

    // Position of the first entry whose text contains `text` (case-sensitive), -1 when none.
    static int locateInCombo(QComboBox* box, const char* text);

    int exec() override;
    void reject() override;

    // For tests and the window: the widgets as a user sees them.
    QComboBox* moduleCombo() const { return moduleList; }
    QComboBox* codecCombo() const { return codecList; }
    QRadioButton* allFrames() const { return allFramesButton; }
    QRadioButton* selectedFrames() const { return selectedFramesButton; }
    QSpinBox* widthBox() const { return widthSpin; }
    QSpinBox* heightBox() const { return heightSpin; }
    QSpinBox* indexBox() const { return indexSpin; }
    QLabel* typeText() const { return typeLabel; }
    QLabel* statusText() const { return statusLabel; }
    QPushButton* saveButton() const { return savePushButton; }
    QPushButton* paletteButton() const { return palettePushButton; }
    QPushButton* optionsButton() const { return optionsPushButton; }
    QPushButton* cancelButton() const { return cancelPushButton; }
    bool isRunning() const { return running; }
    const zt::SaverModules::Module* shownModule() const { return currentModule; }
    zt::SaveLoop& saveLoop() { return *loop; }

public slots:
    void slotModuleSelected(int index);
    void slotSave();
    void slotCancel();
    void slotPalette();
    void slotOptions();
    void slotHelp();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build(const char* moduleName);
    void listModules();
    void chooseFirstModule(const char* moduleName);
    void displayInfo(const zt::SaverModules::Module* m);
    void changeButtonStatus(bool on);
    int getFileName();
    zt::SaveModule saveModule() const;
    zt::SaveRequest request() const;
    void takeModeAndRows();
    void doSave();
    void doPalette();
    int codecFromStore(const zt::SaverModules::Module& m) const;

    // zt::SaveView
    void showStatus(const QString& text) override;
    void showTime(uint32_t milliseconds) override;
    void clearTime() override;
    void startProgress(int total) override;
    void showProgress(int value) override;
    void processEvents() override;
    QWidget* boxParent() override { return this; }

    QRadioButton* allFramesButton = nullptr;
    QRadioButton* selectedFramesButton = nullptr;
    QComboBox* codecList = nullptr;
    QComboBox* moduleList = nullptr;
    QPushButton* savePushButton = nullptr;
    QPushButton* optionsPushButton = nullptr;
    QPushButton* palettePushButton = nullptr;
    QPushButton* cancelPushButton = nullptr;
    QSpinBox* widthSpin = nullptr;
    QSpinBox* heightSpin = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* timeLabel = nullptr;
    QLabel* typeLabel = nullptr;
    QSpinBox* indexSpin = nullptr;
    QProgressBar* progressBar = nullptr;

    Project* project;
    QConfig* config;
    ZTSaveArgs* saveArgs = nullptr;
    ProjectData* source = nullptr;
    int mode = 0;
    zt::SaverModules modules;
    const zt::SaverModules::Module* currentModule = nullptr;
    bool running = false;
    bool finishedByArgs = false;
    int codecIndex = 0;
    QByteArray outputFile;
    ZTTime timeText;
    zt::FrameRowList rows;
    std::unique_ptr<zt::SaveLoop> loop;
};
