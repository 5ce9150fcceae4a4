// The program's pictures, drawn at run time so the sources stay small.
#pragma once

#include <QPixmap>

namespace pictures {

QPixmap splash();             // ztsplash, 485 x 335
QPixmap about();              // 400 x 1000, scrolled by the about box
// A tool-bar picture by name: 20 x 17, "tbplaywd" and "tbforwwd" 15 x 15. Unknown names
// give an empty picture of 20 x 17.
QPixmap toolButton(const char* name);

} // namespace pictures
