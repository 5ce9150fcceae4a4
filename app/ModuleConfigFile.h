// The module config file of a saver's option pages: for every object of the description,
// groups and objects in chain order, its type and its value as two 32-bit little-endian
// numbers. No header; groups write nothing.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <zoetra/plugin_api.h>

namespace zt {

// A description is plug-in data: its chains are followed this far at most, so a chain that
// loops back on itself ends.
inline constexpr int kMaxOptionGroups = 256;
inline constexpr int kMaxOptionObjects = 1024;

// Calls `visit` for every object in file order.
void forEachOptionObject(GTMGUI& description, const std::function<void(GTMGUIGroup&, GTMGUIObject&)>& visit);

// The file's bytes for the description's current values.
QByteArray moduleConfigBytes(GTMGUI& description);

// Gives each object the value stored for it when the stored type still matches; a pair cut
// short by the end of the bytes, and every object beyond, keep their values.
void applyModuleConfig(GTMGUI& description, const QByteArray& bytes);

// The file the description names (relative to the working directory), empty when none.
QString moduleConfigPath(const GTMGUI& description);

// Replaces the file whole: written beside it and renamed over it, so a failed write keeps the
// old file. False when nothing was written.
bool writeModuleConfig(GTMGUI& description);
// Reads the file when it can be opened; otherwise the values stay.
void readModuleConfig(GTMGUI& description);

} // namespace zt
