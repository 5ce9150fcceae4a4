// What the preview panel needs of the window it sits in: the time texts' formatter, the frame
// list whose row follows the slider, and a save of the selected frames for the save popup. The
// main window implements it; a test can give the panel a small stand-in instead.
#pragma once

class QString;
class QTreeWidget;
class ZTTime;

class PreviewHost {
public:
    virtual ~PreviewHost() = default;

    virtual ZTTime* time() = 0;
    virtual QTreeWidget* frameView() = 0;
    // Saves the selected frames of the current project with the named saver chosen.
    virtual void saveWithSaver(const QString& saverName) = 0;
};
