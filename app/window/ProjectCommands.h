// The menu items and tool buttons that follow whether a project is open, in the order the
// window switches them. The main window and the project tests' window walk the same table.
#pragma once

#include <array>
#include <cstddef>

#include "ProjectWindow.h"

class QToolButton;

// The tool buttons among the project commands.
enum class ProjectButton {
    None = -1,
    Close,
    Save,
    SelectAll,
    DeselectAll,
    ProjectInfo,
    Play,
    ShowPicture,
    GlobalTimecode,
    LocalTimecode,
    Palette,
    Count
};

using ProjectButtons = std::array<QToolButton*, size_t(ProjectButton::Count)>;

// Switches the commands of `which` in their order: menu items through `window`, tool buttons
// from `buttons` (by ProjectButton; null ones are passed over).
void switchProjectCommands(ProjectWindow& window, const ProjectButtons& buttons, ProjectCommands which, bool enabled);
