/*
 * Draws the small row icons with QPainter onto transparent 16-pixel pixmaps, each function
 * painting and returning a fresh pixmap with no shared state. The key variants start from the
 * still picture or the quaver and paint a key over its lower right, so any change to those base
 * pictures shows in them too.
 */
#include "ProjectIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace zt {

namespace {

constexpr int kSize = 16;

// Transparent, so whatever no shape covers shows the row's own background.
QPixmap blank()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

// A framed landscape: sky, a hill and a sun.
QPixmap pic1Icon()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.fillRect(1, 2, 14, 12, QColor(0x80, 0xc0, 0xff));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0xa0, 0x30));
    // The rectangle reaches past the left and bottom edges; clipping leaves only the upper arc,
    // which reads as a hill.
    p.drawEllipse(QRect(-2, 8, 14, 12));
    p.setBrush(QColor(0xff, 0xd0, 0x00));
    p.drawEllipse(QRect(10, 4, 3, 3));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    // With a one-pixel pen this outline lands on the edge pixels of the 14 by 12 sky filled above,
    // framing it.
    p.drawRect(1, 2, 13, 11);
    return pixmap;
}

// A quaver.
QPixmap animnoteIcon()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(3, 10, 5, 4));
    p.fillRect(QRectF(7, 2, 1.5, 10), Qt::black);
    QPainterPath flag;
    flag.moveTo(8.5, 2);
    flag.cubicTo(11, 4, 13, 5, 12, 9);
    flag.cubicTo(11.5, 7, 10, 6, 8.5, 5.5);
    flag.closeSubpath();
    p.drawPath(flag);
    return pixmap;
}

// A strip of film with sprocket holes and three pictures.
QPixmap anim3Icon()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.fillRect(0, 2, 16, 12, QColor(0x30, 0x30, 0x30));
    // x runs 1, 4, 7, 10, 13: five two-pixel holes along the top and bottom edges, one pixel
    // apart.
    for (int x = 1; x < 16; x += 3) {
        p.fillRect(x, 3, 2, 1, Qt::white);
        p.fillRect(x, 12, 2, 1, Qt::white);
    }
    const QColor frames[] = {QColor(0xff, 0x80, 0x80), QColor(0x80, 0xff, 0x80), QColor(0x80, 0x80, 0xff)};
    for (int i = 0; i < 3; ++i)
        p.fillRect(1 + i * 5, 5, 4, 6, frames[i]);
    return pixmap;
}

// The still picture with a key in its lower right corner.
QPixmap pickeyIcon()
{
    QPixmap pixmap = pic1Icon();
    QPainter p(&pixmap);
    p.setPen(QColor(0xc0, 0x80, 0x00));
    p.setBrush(QColor(0xff, 0xd0, 0x40));
    p.drawEllipse(QRect(8, 9, 4, 4));
    p.drawLine(12, 11, 15, 11);
    p.drawLine(14, 11, 14, 13);
    return pixmap;
}

// The quaver with the key beside it.
QPixmap akeynoteIcon()
{
    QPixmap pixmap = animnoteIcon();
    QPainter p(&pixmap);
    p.setPen(QColor(0xc0, 0x80, 0x00));
    p.setBrush(QColor(0xff, 0xd0, 0x40));
    p.drawEllipse(QRect(9, 10, 3, 3));
    p.drawLine(12, 11, 15, 11);
    p.drawLine(14, 11, 14, 13);
    return pixmap;
}

} // namespace zt
