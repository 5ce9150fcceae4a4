/*
 * Draws a QLabel's text cut with an ellipsis at the right to fit the room inside its frame and
 * margin. Its size hints ask for no more width than one ellipsis, so the label never pushes its
 * layout wider.
 */
#include "save/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace zt {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

QRect ElidedLabel::textRect() const
{
    const int m = margin();
    return contentsRect().adjusted(m, m, -m, -m);
}

QString ElidedLabel::shownText() const
{
    // Uses the same rectangle as paintEvent, so what this returns is exactly what is painted.
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins frame = contentsMargins();
    const int m = 2 * margin();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + frame.left() + frame.right() + m,
                 QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const int align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, textRect(), align, palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace zt
