#include "window/ProjectCommands.h"

#include <QToolButton>

#include "MenuIds.h"

namespace {

// One step: a menu item, or a tool button when `button` is not None.
struct ProjectCommand {
    int menuId;
    ProjectButton button;
    bool onLoad; // also switched on when a project has loaded
};

constexpr bool kOnLoad = true;
constexpr bool kOffOnly = false;
constexpr ProjectCommand menu(int id, bool onLoad) { return {id, ProjectButton::None, onLoad}; }
constexpr ProjectCommand button(ProjectButton b, bool onLoad) { return {-1, b, onLoad}; }

using B = ProjectButton;

// In the order the last project's going switches them off; a loaded project switches on those
// marked kOnLoad, in the same order; the others are switched on elsewhere, when they apply.
constexpr ProjectCommand kCommands[] = {
    menu(MenuId::FileClose, kOnLoad), menu(MenuId::CloseAll, kOnLoad), menu(MenuId::SaveAs, kOnLoad),
    button(B::Close, kOnLoad), button(B::Save, kOnLoad),
    menu(MenuId::Select, kOnLoad), menu(MenuId::SelectAll, kOnLoad), menu(MenuId::SelectRange, kOnLoad),
    menu(MenuId::SelectCompression, kOnLoad), menu(MenuId::Deselect, kOnLoad), menu(MenuId::DeselectAll, kOnLoad),
    menu(MenuId::DeselectRange, kOnLoad), menu(MenuId::DeselectCompression, kOnLoad), menu(MenuId::Invert, kOnLoad),
    button(B::SelectAll, kOnLoad), button(B::DeselectAll, kOnLoad),
    menu(MenuId::ProjectMenu, kOnLoad), menu(MenuId::ProjectInfo, kOnLoad), menu(MenuId::GlobalTimecode, kOffOnly),
    menu(MenuId::CacheData, kOffOnly), menu(MenuId::PlayProject, kOnLoad), menu(MenuId::RemoveProject, kOnLoad),
    button(B::ProjectInfo, kOnLoad), button(B::Play, kOnLoad), button(B::GlobalTimecode, kOffOnly),
    menu(MenuId::Frames, kOnLoad), menu(MenuId::SaveFrames, kOnLoad), menu(MenuId::LocalTimecodes, kOffOnly),
    menu(MenuId::ShowFrames, kOnLoad), menu(MenuId::RemoveFrames, kOffOnly),
    button(B::ShowPicture, kOnLoad), button(B::Palette, kOffOnly), button(B::LocalTimecode, kOffOnly),
};

} // namespace

void switchProjectCommands(ProjectWindow& window, const ProjectButtons& buttons, ProjectCommands which, bool enabled)
{
    for (const ProjectCommand& c : kCommands) {
        if (which == ProjectCommands::Loaded && !c.onLoad)
            continue;
        if (c.button == ProjectButton::None) {
            window.setMenuItemEnabled(c.menuId, enabled);
        } else if (QToolButton* b = buttons[size_t(c.button)]) {
            b->setEnabled(enabled);
        }
    }
}
