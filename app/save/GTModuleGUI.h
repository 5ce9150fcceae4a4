// A saver's option page built from its group-based description, and the dialog that shows it.
// The page writes every change into the plug-in's records at once; the module config file is
// read each time a page is built and written by the caller after Accept.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include <zoetra/plugin_api.h>

// Walks a description borrowed from the plug-in.
class GTMGParser {
public:
    explicit GTMGParser(GTMGUI* d) : description(d) {}

    GTMGUIObject* objectFromId(long id);
    GTMGUIGroup* groupFromObjectId(long id);
    GTMGUIGroup* groupFromId(long id);
    void setDefaults();
    // False, with the reason in `error`, when the file could not be written (the old one stays).
    bool writeToConfig(QString* error = nullptr);
    void readFromConfig();

protected:
    GTMGUI* description;
};

class GTModuleGUI : public QWidget, public GTMGParser {
    Q_OBJECT

public:
    GTModuleGUI(QWidget* parent, GTMGUI* description, int reserved);
    ~GTModuleGUI() override;

    void initPage(GTMGUIGroup* first);
    void freePage();
    void parseDependencies();
    void applyDependency(long flags, bool on, long id);
    void structToGUI();

public slots:
    void slotHandler(int id);

private:
    int reserved;
    GTMGUIGroup* pageGroups = nullptr;
};

class LVModuleWindow : public QDialog {
    Q_OBJECT

public:
    LVModuleWindow(QWidget* parent, GTMGUI* description, bool withCancel);
    ~LVModuleWindow() override;

    bool accepted = false;
    GTModuleGUI* page = nullptr;

public slots:
    void slotOK();
    void slotReset();
};
