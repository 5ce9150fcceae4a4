/*
 * Draws the program's pictures with QPainter at run time instead of loading them from files.
 * splash() and about() paint a gradient background, a few film strips from drawFilmStrip and
 * centred texts. toolButton() compares the name with a fixed set of strings and draws a small
 * shape for each one it knows. drawFilmStrip saves and restores the painter, so the callers' later
 * pens, brushes and fonts are not changed by it.
 */
#include "pictures/Pictures.h"

#include <cstring>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace pictures {
namespace {

// A strip of film frames, the program's emblem. Leaves the painter's pen and brush as it found
// them, so what is drawn after a strip shows.
void drawFilmStrip(QPainter& p, const QRect& r, const QColor& film)
{
    p.save();
    p.fillRect(r, film);
    // The sprocket hole is an eighth of the band's height, but never smaller than 3: a 70-high
    // band gives 8, and a 30-high band gives 3.
    const int hole = qMax(3, r.height() / 8);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // Holes are spaced two hole widths apart, and the loop stops before a hole would reach the
    // band's right edge.
    for (int x = r.left() + hole; x + hole < r.right(); x += hole * 2) {
        p.drawRect(x, r.top() + hole / 2, hole, hole);
        // QRect::bottom() is top + height - 1, and the +1 makes the bottom margin equal the top
        // one. For the band at y 40, 70 high, with hole 8, the rows span 44–51 and 98–105, each
        // four pixels from its edge.
        p.drawRect(x, r.bottom() - hole - hole / 2 + 1, hole, hole);
    }
    // The frames fill the space between the two hole rows, four hole heights less than the band,
    // at a 4:3 shape. A 70-high band with hole 8 gives frames 38 high and 50 wide, starting 16
    // pixels below the band's top.
    const int frameH = r.height() - hole * 4;
    const int frameW = frameH * 4 / 3;
    for (int i = 0, x = r.left() + hole; x + frameW < r.right(); ++i, x += frameW + hole) {
        QLinearGradient g(x, 0, x + frameW, 0);
        // Each frame's hue moves on by 47 degrees, wrapping at 360, so neighbouring frames differ
        // in colour. The gradient runs left to right across the frame.
        g.setColorAt(0, QColor::fromHsv((i * 47) % 360, 150, 230));
        g.setColorAt(1, QColor::fromHsv((i * 47 + 60) % 360, 200, 160));
        p.setBrush(g);
        p.drawRect(x, r.top() + hole * 2, frameW, frameH);
    }
    p.restore();
}

} // namespace

QPixmap splash()
{
    QPixmap pm(485, 335);
    QPainter p(&pm);
    // The gradient fill covers the whole pixmap, so none of its uninitialised contents show.
    QLinearGradient bg(0, 0, 0, 335);
    bg.setColorAt(0, QColor(20, 30, 70));
    bg.setColorAt(1, QColor(90, 20, 60));
    p.fillRect(pm.rect(), bg);
    drawFilmStrip(p, QRect(0, 40, 485, 70), QColor(30, 30, 30));
    drawFilmStrip(p, QRect(0, 240, 485, 55), QColor(30, 30, 30));
    p.setPen(QColor(250, 220, 120));
    QFont title(QStringLiteral("Serif"), 44, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 110, 485, 80), Qt::AlignCenter, QStringLiteral("Zoetra"));
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Sans"), 12));
    p.drawText(QRect(0, 190, 485, 40), Qt::AlignCenter, QStringLiteral("Video Editor 2.06"));
    p.setPen(QColor(250, 220, 120));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel so its right and bottom edges land inside the 485 x 335
    // pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

QPixmap about()
{
    QPixmap pm(400, 1000);
    QPainter p(&pm);
    QLinearGradient bg(0, 0, 0, 1000);
    bg.setColorAt(0, QColor(225, 225, 235));
    bg.setColorAt(0.5, QColor(200, 210, 230));
    bg.setColorAt(1, QColor(180, 180, 200));
    p.fillRect(pm.rect(), bg);
    drawFilmStrip(p, QRect(0, 10, 400, 60), QColor(40, 40, 40));
    p.setPen(QColor(30, 30, 90));
    p.setFont(QFont(QStringLiteral("Serif"), 36, QFont::Bold));
    p.drawText(QRect(0, 80, 400, 70), Qt::AlignCenter, QStringLiteral("Zoetra"));
    p.setFont(QFont(QStringLiteral("Sans"), 11));
    p.drawText(QRect(0, 150, 400, 30), Qt::AlignCenter, QStringLiteral("Video Editor"));
    drawFilmStrip(p, QRect(0, 190, 400, 30), QColor(40, 40, 40));
    static const char* const credits[] = {
        "Animation loader", "Picture writers", "Player and full screen", "Sound output",
        "Text tables", "Configuration", "Main window", "Project model", "Frame lists",
        "Preview", "Saving", "Palette editor", "Documentation", "Testing",
    };
    p.setFont(QFont(QStringLiteral("Sans"), 12, QFont::Bold));
    // Each credit takes 50 pixels: a bold 24-high line and a smaller line starting 22 pixels
    // lower.
    int y = 260;
    for (const char* line : credits) {
        p.drawText(QRect(0, y, 400, 24), Qt::AlignCenter, QString::fromLatin1(line));
        // The font changes on every pass, and the last call sets the bold font back for the next
        // credit's name.
        p.setFont(QFont(QStringLiteral("Sans"), 10));
        p.drawText(QRect(0, y + 22, 400, 20), Qt::AlignCenter, QStringLiteral("The Zoetra team"));
        p.setFont(QFont(QStringLiteral("Sans"), 12, QFont::Bold));
        y += 50;
    }
    drawFilmStrip(p, QRect(0, 950, 400, 48), QColor(40, 40, 40));
    return pm;
}

QPixmap toolButton(const char* name)
{
    // Only these two names give a 15 x 15 picture; every other name, and a null one, gives 20 x
    // 17.
    const bool small = name && (std::strcmp(name, "tbplaywd") == 0 || std::strcmp(name, "tbforwwd") == 0);
    QPixmap pm(small ? 15 : 20, small ? 15 : 17);
    // The transparent fill comes before the null check, so a null or unknown name still returns a
    // cleared picture of the right size.
    pm.fill(Qt::transparent);
    if (!name)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QString n = QString::fromLatin1(name);
    p.setPen(Qt::black);
    if (n == QLatin1String("openbutton")) {
        p.setBrush(QColor(240, 200, 80));
        p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(7, 4), QPoint(9, 6), QPoint(17, 6), QPoint(17, 15), QPoint(1, 15)}));
    } else if (n == QLatin1String("closebutton")) {
        p.setPen(QPen(QColor(180, 0, 0), 2));
        p.drawLine(4, 3, 15, 14);
        p.drawLine(15, 3, 4, 14);
    } else if (n == QLatin1String("saveasbutton")) {
        p.setBrush(QColor(60, 80, 160));
        p.drawRect(3, 1, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(6, 2, 8, 5);
        // fillRect ignores the pen, so this block has no black outline.
        p.fillRect(6, 10, 8, 5, Qt::gray);
    } else if (n == QLatin1String("selectbutton") || n == QLatin1String("deselectbutton")) {
        const bool on = n == QLatin1String("selectbutton");
        for (int i = 0; i < 3; ++i) {
            p.setBrush(on ? QColor(70, 110, 200) : Qt::white);
            p.drawRect(2, 1 + i * 5, 15, 4);
        }
    } else if (n == QLatin1String("info")) {
        p.setBrush(QColor(40, 90, 200));
        p.drawEllipse(2, 0, 15, 15);
        p.fillRect(9, 6, 2, 7, Qt::white);
        p.fillRect(9, 3, 2, 2, Qt::white);
    } else if (n == QLatin1String("gtime") || n == QLatin1String("ltime")) {
        // Both clocks share a shape and differ only in face colour. The hands start at the centre,
        // (9, 8).
        p.setBrush(n == QLatin1String("gtime") ? QColor(230, 230, 120) : QColor(150, 220, 150));
        p.drawEllipse(2, 0, 15, 15);
        p.drawLine(9, 8, 9, 3);
        p.drawLine(9, 8, 13, 8);
    } else if (n == QLatin1String("tbplaywd")) {
        p.setBrush(QColor(0, 140, 0));
        p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(13, 7), QPoint(3, 13)}));
    } else if (n == QLatin1String("tbforwwd")) {
        p.setBrush(QColor(0, 110, 160));
        p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(7, 7), QPoint(1, 12)}));
        p.drawPolygon(QPolygon({QPoint(7, 2), QPoint(13, 7), QPoint(7, 12)}));
    } else if (n == QLatin1String("col")) {
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // Four 7-pixel squares on an 8-pixel grid: i % 2 picks the column and i / 2 the row,
        // leaving a one-pixel gap between them.
        for (int i = 0; i < 4; ++i)
            p.fillRect(2 + (i % 2) * 8, 1 + (i / 2) * 8, 7, 7, colours[i]);
    } else if (n == QLatin1String("helpbutton")) {
        p.setBrush(Qt::white);
        p.drawRect(4, 0, 12, 15);
        p.setFont(QFont(QStringLiteral("Sans"), 8, QFont::Bold));
        p.drawText(QRect(4, 0, 12, 15), Qt::AlignCenter, QStringLiteral("?"));
    }
    return pm;
}

} // namespace pictures
