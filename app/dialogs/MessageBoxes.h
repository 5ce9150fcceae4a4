// Every message box of the main window, the save loop and the dialogs goes through one
// function, so tests can record what a user would read and choose the answer.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

namespace zt {

struct MessageRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QString detail; // shown as the box's informative text when not empty
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
};

using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest&)>;

// Shows the box modally (or hands it to the installed handler) and returns the button chosen.
QMessageBox::StandardButton showMessage(QWidget* parent, const MessageRequest& request);

// An error through showMessage: a critical box with the program's message caption, `text`,
// `detail` below it when given, and OK.
void showError(QWidget* parent, const QString& text, const QString& detail = QString());

// Replaces the boxes while it lives; the previous handler comes back when it goes.
class ScopedMessageHandler {
public:
    explicit ScopedMessageHandler(MessageHandler handler);
    ~ScopedMessageHandler();
    ScopedMessageHandler(const ScopedMessageHandler&) = delete;
    ScopedMessageHandler& operator=(const ScopedMessageHandler&) = delete;

private:
    MessageHandler previous;
};

} // namespace zt
