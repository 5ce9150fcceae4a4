// The numbered text tables (English and German) and the plug-ins' text callback.
#pragma once

#include <QKeySequence>
#include <QString>

// 0 English, any other value German.
extern int language;

// Entry n of the current language's table. Numbers outside a table give an empty text
// (accelerator 0), never a null pointer.
const char* menutext(int n);
int menuaccel(int n);
const char* localtext(int n);
const char* whatsthistext(int n);

// The texts are ISO 8859-1 bytes; these give them to the toolkit.
inline QString menuText(int n) { return QString::fromLatin1(menutext(n)); }
inline QString localText(int n) { return QString::fromLatin1(localtext(n)); }
inline QString whatsThisText(int n) { return QString::fromLatin1(whatsthistext(n)); }
// The accelerator of menu item n as a shortcut (Ctrl + letter), empty when it has none.
QKeySequence menuShortcut(int n);

// Text callback handed to a saver's option description: id -1 loads the locale file named
// by `buffer`, -2 releases it, any other id copies that entry into `buffer`.
extern "C" void LVLocaleHandler(int id, char* buffer);
