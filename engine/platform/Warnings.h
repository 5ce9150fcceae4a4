// The engine's warning boxes go through one function so tests can see them without a dialog.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;

namespace zt::platform {

using WarningHandler = std::function<void(const QString& caption, const QString& text)>;

// Shows a modal warning (by default a box without parent and with one "OK" button).
// Never call it in a forked child.
void showWarning(const QString& caption, const QString& text);

// Replaces what showWarning does; an empty handler brings back the box.
void setWarningHandler(WarningHandler handler);

// The box the default handler shows.
std::unique_ptr<QMessageBox> makeWarningBox(const QString& caption, const QString& text);

} // namespace zt::platform
