#include "dialogs/MessageBoxes.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <utility>

#include "language.h"

namespace zt {

namespace {
MessageHandler& installedHandler()
{
    static MessageHandler handler;
    return handler;
}

// Splits `text` at the boundaries `type` finds.
QStringList pieces(QTextBoundaryFinder::BoundaryType type, const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(type, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

// A box breaks its lines only between words, and cuts off at its edge a word wider than it can
// grow: a long path is such a word. Any piece wider than `widest` may break after each of its
// characters (a zero-width space), so the whole text shows however long the path.
QString breakableText(const QString& text, const QFontMetrics& metrics, int widest)
{
    QString out;
    for (const QString& piece : pieces(QTextBoundaryFinder::Line, text)) {
        if (metrics.horizontalAdvance(piece) <= widest) {
            out += piece;
            continue;
        }
        for (const QString& character : pieces(QTextBoundaryFinder::Grapheme, piece))
            out += character + QChar(0x200B);
    }
    return out;
}
} // namespace

QMessageBox::StandardButton showMessage(QWidget* parent, const MessageRequest& request)
{
    if (const MessageHandler& handler = installedHandler())
        return handler(request);
    QMessageBox box(request.icon, request.caption, QString(), request.buttons, parent);
    const QFontMetrics metrics(box.font());
    const int widest = 40 * metrics.averageCharWidth();
    box.setText(breakableText(request.text, metrics, widest));
    if (!request.detail.isEmpty())
        box.setInformativeText(breakableText(request.detail, metrics, widest));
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
