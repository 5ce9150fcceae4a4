// The two settings every save uses, and the door to the saver's own option dialog.
#pragma once

#include <QDialog>

#include <zoetra/plugin_api.h>

#include "PluginEntries.h"

class QCheckBox;
class QConfig;
class QPushButton;

class SaveOptionsDialog : public QDialog {
    Q_OBJECT

public:
    // `gui`: the older description the save dialog obtained, or null; `entries`: the saver's.
    SaveOptionsDialog(QWidget* parent, ZTMGUI* gui, const SaverEntries& entries, QConfig* config);

    QCheckBox* errorDiffusion() const { return errorDiffusionBox; }
    QCheckBox* interpolation() const { return interpolationBox; }
    QPushButton* moduleOptionsButton() const { return moduleOptions; }

public slots:
    void slotOK();
    void slotModuleOptions();
    void slotHelp();

private:
    QCheckBox* errorDiffusionBox = nullptr;
    QCheckBox* interpolationBox = nullptr;
    QPushButton* moduleOptions = nullptr;
    SaverEntries entries;
    ZTMGUI* gui;
    QConfig* config;
};
