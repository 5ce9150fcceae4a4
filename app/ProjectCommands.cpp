/*
 * Switches the project menu items and tool buttons on or off together. Two fixed tables list the
 * commands for loading a project and for closing the last one. `projectCommands` picks a table,
 * and `switchProjectCommands` sends each entry either to the window's menu or to the matching slot
 * in `buttons`. The closing table holds every command of the loading table plus the timecode,
 * cache, palette and frame-removal commands.
 */
#include "ProjectCommands.h"

#include <QToolButton>

#include "MenuIds.h"

namespace {

// A menu entry carries `ProjectButton::None` and a button entry carries menu id -1.
// `switchProjectCommands` uses `None` to tell the two apart.
constexpr ProjectCommand menu(int id) { return {id, ProjectButton::None}; }
constexpr ProjectCommand button(ProjectButton b) { return {-1, b}; }

using B = ProjectButton;

constexpr ProjectCommand kEnabledOnLoad[] = {
    menu(MenuId::FileClose), menu(MenuId::CloseAll), menu(MenuId::SaveAs),
    button(B::Close), button(B::Save),
    menu(MenuId::Select), menu(MenuId::SelectAll), menu(MenuId::SelectRange), menu(MenuId::SelectCompression),
    menu(MenuId::Deselect), menu(MenuId::DeselectAll), menu(MenuId::DeselectRange),
    menu(MenuId::DeselectCompression), menu(MenuId::Invert),
    button(B::SelectAll), button(B::DeselectAll),
    menu(MenuId::ProjectMenu), menu(MenuId::ProjectInfo), menu(MenuId::PlayProject), menu(MenuId::RemoveProject),
    button(B::ProjectInfo), button(B::Play),
    menu(MenuId::Frames), menu(MenuId::SaveFrames), menu(MenuId::ShowFrames),
    button(B::ShowPicture),
};

constexpr ProjectCommand kDisabledWithLastProject[] = {
    menu(MenuId::FileClose), menu(MenuId::CloseAll), menu(MenuId::SaveAs),
    button(B::Close), button(B::Save),
    menu(MenuId::Select), menu(MenuId::SelectAll), menu(MenuId::SelectRange), menu(MenuId::SelectCompression),
    menu(MenuId::Deselect), menu(MenuId::DeselectAll), menu(MenuId::DeselectRange),
    menu(MenuId::DeselectCompression), menu(MenuId::Invert),
    button(B::SelectAll), button(B::DeselectAll),
    menu(MenuId::ProjectMenu), menu(MenuId::ProjectInfo), menu(MenuId::GlobalTimecode), menu(MenuId::CacheData),
    menu(MenuId::PlayProject), menu(MenuId::RemoveProject),
    button(B::ProjectInfo), button(B::Play), button(B::GlobalTimecode),
    menu(MenuId::Frames), menu(MenuId::SaveFrames), menu(MenuId::LocalTimecodes), menu(MenuId::ShowFrames),
    menu(MenuId::RemoveFrames),
    button(B::ShowPicture), button(B::Palette), button(B::LocalTimecode),
};

} // namespace

std::span<const ProjectCommand> projectCommands(ProjectCommands which)
{
    // Any other value of `which` selects the loading table.
    if (which == ProjectCommands::LastProjectClosed)
        return kDisabledWithLastProject;
    return kEnabledOnLoad;
}

void switchProjectCommands(ProjectWindow& window, const ProjectButtons& buttons, ProjectCommands which, bool enabled)
{
    for (const ProjectCommand& c : projectCommands(which)) {
        if (c.button == ProjectButton::None) {
            window.setMenuItemEnabled(c.menuId, enabled);
        } else if (QToolButton* b = buttons[size_t(c.button)]) {
            b->setEnabled(enabled);
        }
    }
}
