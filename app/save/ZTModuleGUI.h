// The grid option dialog of savers with the older option description.
#pragma once

#include <QDialog>

#include <zoetra/plugin_api.h>

class QButtonGroup;
class QGridLayout;

class ZTModuleGUI : public QDialog {
    Q_OBJECT

public:
    ZTModuleGUI(QWidget* parent, ZTMGUI* gui);

    // Objects the dialog reads: objectCount, at most the 30 the record holds.
    static int objectCount(const ZTMGUI& gui);

public slots:
    void slotHandler(int id);
    void slotOK();
    void slotHelp();

private:
    void place(QWidget* w, const ZTMGUIObject& o);

    ZTMGUI* gui;
    QGridLayout* grid = nullptr;
    int lastRow = 0;
    int lastColumn = 0;
};
