// The module config file of a saver's option pages: for every object of the description,
// groups and objects in chain order, its type and its value as two 32-bit little-endian
// numbers. No header; groups write nothing.
//
// A relative file name (the GIF saver's "config/svrlzw.cfg") lives in the user's own folder
// ~/.zoetra/, created when the file is first written. Until the user has a file there, one of
// that name in the working folder is read, and only read: the program is often started inside
// a folder that others can write.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include <zoetra/plugin_api.h>

#include "PluginEntries.h"

namespace zt {

// A description is plug-in data: its chains are followed this far at most, so a chain that
// loops back on itself ends.
inline constexpr int kMaxOptionGroups = 256;
inline constexpr int kMaxOptionObjects = 1024;

// Calls `visit` for every object in file order.
void forEachOptionObject(GTMGUI& description, const std::function<void(GTMGUIGroup&, GTMGUIObject&)>& visit);

// The item texts of a list object: 40 bytes each up to the first empty one; none behind a null
// pointer.
QStringList optionListItems(const GTMGUIObject& object);

// The file's bytes for the description's current values.
QByteArray moduleConfigBytes(GTMGUI& description);

// Gives each object the value stored for it when the stored type still matches, held to what
// the object's widget can show (a number within its limits, a check box on or off, an entry of
// the list), so the page and the saver see the same value. A pair cut short by the end of the
// bytes, and every object beyond, keep their values.
void applyModuleConfig(GTMGUI& description, const QByteArray& bytes);

// Where the options are written: a relative name inside ~/.zoetra/, an absolute one as it is.
// Empty when there is no home folder, or when a relative name would lead out of that folder.
QByteArray moduleConfigPath(const GTMGUI& description);

// Replaces the user's file whole, through a temporary file and never through a symbolic link,
// neither at the file nor at a folder of ~/.zoetra/, so a failed write (a full disk) keeps the
// old file and nothing lands outside the user's folder. False, with the reason in `error`, when
// nothing was written.
bool writeModuleConfig(GTMGUI& description, QString* error);

// Reads the user's file, or while there is none the working folder's; a file that cannot be
// read, or that is no plain file (a pipe would never end), leaves the values as they are.
// Reading follows links: the user's own links in the home folder are theirs to set.
void readModuleConfig(GTMGUI& description);

// A saver keeps its options only while its library is loaded and takes them only from
// setModuleGUIResult20. This hands it the options its page shows (the description filled from
// the file), so every save uses them, also in a later dialog or after a restart. Savers without
// option pages are left alone.
void restoreModuleOptions(const SaverEntries& saver);

} // namespace zt
