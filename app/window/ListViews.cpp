/*
 * Builds the main window's project and frame lists and their right-button popups from static entry
 * tables. ListPopups::build turns a table into a parentless QMenu. It records each command and
 * submenu action by id for item() and retranslate(), and wires commands to the host's
 * runMenuCommand. Each view owns and deletes its popups. The right button opens them without
 * passing the press to the tree, and a font change widens the columns through growColumns.
 */
#include "window/ListViews.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "MenuIds.h"
#include "Project.h"
#include "language.h"
#include "window/ListHost.h"
#include "window/ProjectControls.h"

void growColumns(QTreeWidget* list)
{
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->header()->isSectionHidden(c))
            continue;
        const int before = list->columnWidth(c);
        list->resizeColumnToContents(c);
        // resizeColumnToContents may narrow a column; the old width is put back so columns only
        // grow.
        if (list->columnWidth(c) < before)
            list->setColumnWidth(c, before);
    }
}

QAction* ListPopups::item(int id) const
{
    const auto it = items.find(id);
    // Null for an id that no built table held, including separators.
    return it == items.end() ? nullptr : it->second;
}

void ListPopups::retranslate()
{
    for (const auto& [id, action] : items) {
        action->setText(menuText(id));
        // A submenu shows its title, not its action's text, so both are set.
        if (QMenu* sub = action->menu())
            sub->setTitle(menuText(id));
    }
}

template <size_t N>
QMenu* ListPopups::build(QObject* list, ListHost* host, const Entry (&entries)[N])
{
    // Without a parent widget, as the popups are made; the list deletes them.
    auto* top = new QMenu;
    std::map<int, QMenu*> menus;
    for (const Entry& e : entries) {
        // A submenu must come before its entries: menus.at throws std::out_of_range for a parent
        // not yet built.
        QMenu* into = e.parent < 0 ? top : menus.at(e.parent);
        if (e.kind == Entry::Separator) {
            into->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (e.kind == Entry::Submenu) {
            auto* sub = new QMenu(menuText(e.id), into);
            menus[e.id] = sub;
            action = into->addMenu(sub);
        } else {
            action = into->addAction(menuText(e.id));
            // With no host the items show but do nothing. Using the list as context drops the
            // connection when the list goes.
            if (host) {
                const int id = e.id;
                QObject::connect(action, &QAction::triggered, list, [host, id] { host->runMenuCommand(id); });
            }
            // The menu bar's items own these keys; here they are shown, and act only while
            // the popup itself has the keyboard.
            action->setShortcut(menuShortcut(e.id));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        // Separators never reach here, so items holds only commands and submenus; a repeated id
        // keeps the later action.
        action->setData(e.id);
        action->setEnabled(e.enabled);
        items[e.id] = action;
    }
    return top;
}

ProjectView::ProjectView(ListHost* hostArg, QWidget* parent, const char* name)
    : QTreeWidget(parent), host(hostArg)
{
    setObjectName(QString::fromLatin1(name));
    using E = Entry;
    // The items the window cannot do without a project are off here for good.
    static const Entry file[] = {
        {E::Command, MenuId::FileOpen, -1, true},
        {E::Command, MenuId::FileClose, -1, false},
        {E::Separator, -1, -1, true},
        {E::Command, MenuId::SaveAs, -1, false},
        {E::Command, MenuId::CloseAll, -1, false},
        {E::Separator, -1, -1, true},
        {E::Command, MenuId::Exit, -1, true},
    };
    static const Entry project[] = {
        {E::Command, MenuId::ProjectInfo, -1, true},
        {E::Command, MenuId::GlobalTimecode, -1, true},
        {E::Separator, -1, -1, true},
        {E::Command, MenuId::CacheData, -1, true},
        {E::Command, MenuId::PlayProject, -1, true},
        {E::Separator, -1, -1, true},
        {E::Command, MenuId::RemoveProject, -1, true},
    };
    // Both popups fill this view's one item map; an id in both tables would keep only the project
    // popup's action.
    filePopupMenu = build(this, host, file);
    projectPopupMenu = build(this, host, project);
}

ProjectView::~ProjectView()
{
    // Qt does not delete parentless menus, hence the explicit deletes.
    delete filePopupMenu;
    delete projectPopupMenu;
}

void ProjectView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // itemAt takes view coordinates; popup takes the global position.
    QMenu* popup = itemAt(event->position().toPoint()) ? projectPopupMenu : filePopupMenu;
    popup->popup(event->globalPosition().toPoint());
}

void ProjectView::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    // Headers and texts in a larger font must not be cut.
    if (event->type() == QEvent::FontChange)
        growColumns(this);
}

FrameView::FrameView(ListHost* hostArg, QWidget* parent, const char* name)
    : QTreeWidget(parent), host(hostArg)
{
    setObjectName(QString::fromLatin1(name));
    using E = Entry;
    // Sorting starts off. preparePopup switches it, and RemoveFrames, by the current project.
    static const Entry frame[] = {
        {E::Command, MenuId::SaveFrames, -1, true},
        {E::Command, MenuId::LocalTimecodes, -1, true},
        {E::Separator, -1, -1, true},
        {E::Command, MenuId::ShowFrames, -1, true},
        {E::Command, MenuId::ShowPalette, -1, true},
        {E::Submenu, MenuId::SortFrames, -1, false},
        {E::Command, MenuId::SortByName, MenuId::SortFrames, true},
        {E::Command, MenuId::SortByNameInverse, MenuId::SortFrames, true},
        {E::Command, MenuId::SortBySize, MenuId::SortFrames, true},
        {E::Separator, -1, -1, true},
        {E::Command, MenuId::RemoveFrames, -1, true},
    };
    framePopupMenu = build(this, host, frame);
}

FrameView::~FrameView()
{
    delete framePopupMenu;
}

bool FrameView::preparePopup()
{
    // Without a host there is never a current project, so no popup is shown.
    Project* p = host ? host->currentProject() : nullptr;
    if (!p)
        return false;
    const zt::ProjectControls controls = zt::projectControlsFor(p->projectData);
    // Both items exist because the constructor built them, so item() is not null here.
    item(MenuId::RemoveFrames)->setEnabled(controls.removeFrames);
    item(MenuId::SortFrames)->setEnabled(controls.sort);
    return true;
}

void FrameView::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        growColumns(this);
}

void FrameView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // On false the press is swallowed: there is no popup and no base handling.
    if (preparePopup())
        framePopupMenu->popup(event->globalPosition().toPoint());
}
