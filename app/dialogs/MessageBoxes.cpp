#include "dialogs/MessageBoxes.h"

#include <utility>

#include "language.h"

namespace zt {

namespace {
MessageHandler& installedHandler()
{
    static MessageHandler handler;
    return handler;
}
} // namespace

QMessageBox::StandardButton showMessage(QWidget* parent, const MessageRequest& request)
{
    if (const MessageHandler& handler = installedHandler())
        return handler(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    if (!request.detail.isEmpty())
        box.setInformativeText(request.detail);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    if (request.escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(request.escapeButton);
    return QMessageBox::StandardButton(box.exec());
}

void showError(QWidget* parent, const QString& text, const QString& detail)
{
    MessageRequest box;
    box.icon = QMessageBox::Critical;
    box.caption = localText(21); // "Zoetra Video Editor Message"
    box.text = text;
    box.detail = detail;
    box.buttons = QMessageBox::Ok;
    box.defaultButton = QMessageBox::Ok;
    showMessage(parent, box);
}

ScopedMessageHandler::ScopedMessageHandler(MessageHandler handler)
    : previous(std::exchange(installedHandler(), std::move(handler)))
{
}

ScopedMessageHandler::~ScopedMessageHandler()
{
    installedHandler() = std::move(previous);
}

} // namespace zt
