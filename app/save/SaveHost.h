// What the save dialog needs of the window it is opened from: the widget it stands over, the
// project to save and the settings store that remembers the saver and codec chosen. The main
// window implements it; a test can open the dialog on a small stand-in instead.
#pragma once

class Project;
class QConfig;
class QWidget;

class SaveHost {
public:
    // Which frames the dialog starts with.
    enum save { saveAllFrames = 0, saveSelectedFrames = 1 };

    virtual ~SaveHost() = default;

    virtual QWidget* saveDialogParent() = 0;
    virtual Project* currentProject() = 0;
    virtual QConfig* profile() = 0;
};
