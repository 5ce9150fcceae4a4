/*
 * Shows warnings in a modal message box with a single OK button. When a handler is set, the
 * handler gets the caption and text instead and no box is shown.
 */
#include "platform/Warnings.h"

#include <QMessageBox>
#include <QPushButton>

namespace zt::platform {

namespace {
WarningHandler& handler()
{
    static WarningHandler h;
    return h;
}
} // namespace

std::unique_ptr<QMessageBox> makeWarningBox(const QString& caption, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, caption, text, QMessageBox::NoButton, nullptr);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    return box;
}

void showWarning(const QString& caption, const QString& text)
{
    if (handler()) {
        handler()(caption, text);
        return;
    }
    makeWarningBox(caption, text)->exec();
}

void setWarningHandler(WarningHandler replacement)
{
    // A replacement that tests false brings the message box back.
    handler() = std::move(replacement);
}

} // namespace zt::platform
