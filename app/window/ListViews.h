// The project list and the frame list of the main window, each with its right-button popups.
// The popups' items carry the ids of their menu texts and run the commands of those ids through
// the host (ListHost).
#pragma once

#include <QTreeWidget>

#include <map>

class QAction;
class QMenu;
class ListHost;

// Columns grow to fit their header and their widest text, and never shrink: as rows come and
// go, and when the lists' font changes.
void growColumns(QTreeWidget* list);

// Items of a popup by id.
class ListPopups {
public:
    QAction* item(int id) const;
    // Gives every item the text of its id in the current language.
    void retranslate();

protected:
    struct Entry {
        enum Kind { Command, Submenu, Separator };
        Kind kind;
        int id;     // -1: separator
        int parent; // id of the submenu holding it; -1: the popup itself
        bool enabled;
    };
    // `list` is the list the popup belongs to; its items run their commands through `host`.
    template <size_t N>
    QMenu* build(QObject* list, ListHost* host, const Entry (&entries)[N]);

private:
    std::map<int, QAction*> items;
};

class ProjectView : public QTreeWidget, public ListPopups {
    Q_OBJECT
public:
    ProjectView(ListHost* host, QWidget* parent, const char* name);
    ~ProjectView() override;

    QMenu* filePopup() const { return filePopupMenu; }
    QMenu* projectPopup() const { return projectPopupMenu; }

protected:
    // The right button opens the project popup over a row and the file popup elsewhere; it
    // selects nothing, since the popups act on the current project.
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ListHost* host;
    QMenu* filePopupMenu;
    QMenu* projectPopupMenu;
};

class FrameView : public QTreeWidget, public ListPopups {
    Q_OBJECT
public:
    FrameView(ListHost* host, QWidget* parent, const char* name);
    ~FrameView() override;

    QMenu* framePopup() const { return framePopupMenu; }

    // Enables the popup's items that depend on the current project, as the menu bar does.
    // False when there is no current project: every item needs one, so no popup is shown.
    bool preparePopup();

protected:
    // The right button opens the frame popup; it changes neither selection nor current row.
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ListHost* host;
    QMenu* framePopupMenu;
};
