// What a save run needs of an opened project.
#pragma once

#include "save/SaveLoop.h"

class Project;

namespace zt {

SaveSource saveSourceOf(Project& project);

// The project's frames along its chain, each with the selected state of its list row; the
// list may show them in another order.
FrameRowList frameRowsOf(Project& project);

} // namespace zt
