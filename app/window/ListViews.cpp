#include "window/ListViews.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "MenuIds.h"
#include "Project.h"
#include "language.h"
#include "window/ProjectControls.h"
#include "window/ZoetraWindow.h"

namespace {

using W = ZoetraWindow;

} // namespace

void growColumns(QTreeWidget* list)
{
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->header()->isSectionHidden(c))
            continue;
        const int before = list->columnWidth(c);
        list->resizeColumnToContents(c);
        if (list->columnWidth(c) < before)
            list->setColumnWidth(c, before);
    }
}

QAction* ListPopups::item(int id) const
{
    const auto it = items.find(id);
    return it == items.end() ? nullptr : it->second;
}

void ListPopups::retranslate()
{
    for (const auto& [id, action] : items) {
        action->setText(menuText(id));
        if (QMenu* sub = action->menu())
            sub->setTitle(menuText(id));
    }
}

template <size_t N>
QMenu* ListPopups::build(ZoetraWindow* window, const Entry (&entries)[N])
{
    // Without a parent widget, as the popups are made; the list deletes them.
    auto* top = new QMenu;
    std::map<int, QMenu*> menus;
    for (const Entry& e : entries) {
        QMenu* into = e.parent < 0 ? top : menus.at(e.parent);
        if (e.id < 0) {
            into->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (!e.slot) {
            auto* sub = new QMenu(menuText(e.id), into);
            menus[e.id] = sub;
            action = into->addMenu(sub);
        } else {
            action = into->addAction(menuText(e.id));
            QObject::connect(action, &QAction::triggered, window, e.slot);
            // The menu bar's items own these keys; here they are shown, and act only while
            // the popup itself has the keyboard.
            action->setShortcut(menuShortcut(e.id));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        action->setData(e.id);
        action->setEnabled(e.enabled);
        items[e.id] = action;
    }
    return top;
}

ProjectView::ProjectView(ZoetraWindow* windowArg, QWidget* parent, const char* name)
    : QTreeWidget(parent), window(windowArg)
{
    setObjectName(QString::fromLatin1(name));
    // The items the window cannot do without a project are off here for good.
    static const Entry file[] = {
        {MenuId::FileOpen, -1, &W::fileOpen, true},
        {MenuId::FileClose, -1, &W::fileClose, false},
        {-1, -1, nullptr, true},
        {MenuId::SaveAs, -1, &W::saveAs, false},
        {MenuId::CloseAll, -1, &W::closeAll, false},
        {-1, -1, nullptr, true},
        {MenuId::Exit, -1, &W::exit, true},
    };
    static const Entry project[] = {
        {MenuId::ProjectInfo, -1, &W::projectInfo, true},
        {MenuId::GlobalTimecode, -1, &W::globalTimecode, true},
        {-1, -1, nullptr, true},
        {MenuId::CacheData, -1, &W::cacheData, true},
        {MenuId::PlayProject, -1, &W::playProject, true},
        {-1, -1, nullptr, true},
        {MenuId::RemoveProject, -1, &W::fileClose, true},
    };
    filePopupMenu = build(window, file);
    projectPopupMenu = build(window, project);
}

ProjectView::~ProjectView()
{
    delete filePopupMenu;
    delete projectPopupMenu;
}

void ProjectView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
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

FrameView::FrameView(ZoetraWindow* windowArg, QWidget* parent, const char* name)
    : QTreeWidget(parent), window(windowArg)
{
    setObjectName(QString::fromLatin1(name));
    static const Entry frame[] = {
        {MenuId::SaveFrames, -1, &W::saveFrames, true},
        {MenuId::LocalTimecodes, -1, &W::localTimecodes, true},
        {-1, -1, nullptr, true},
        {MenuId::ShowFrames, -1, &W::showFrames, true},
        {MenuId::ShowPalette, -1, &W::showPalette, true},
        {MenuId::SortFrames, -1, nullptr, false},
        {MenuId::SortByName, MenuId::SortFrames, &W::sortFramesByName, true},
        {MenuId::SortByNameInverse, MenuId::SortFrames, &W::sortFramesByNameInverse, true},
        {MenuId::SortBySize, MenuId::SortFrames, &W::sortFramesBySize, true},
        {-1, -1, nullptr, true},
        {MenuId::RemoveFrames, -1, &W::removeFrames, true},
    };
    framePopupMenu = build(window, frame);
}

FrameView::~FrameView()
{
    delete framePopupMenu;
}

bool FrameView::preparePopup()
{
    Project* p = window ? window->currentProject() : nullptr;
    if (!p)
        return false;
    const zt::ProjectControls controls = zt::projectControlsFor(p->projectData);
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
    if (preparePopup())
        framePopupMenu->popup(event->globalPosition().toPoint());
}
