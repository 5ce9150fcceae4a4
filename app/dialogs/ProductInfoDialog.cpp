/*
 * Shows the about box: a frameless modal dialog whose panel shows the top of the picture, with the
 * version and two notice lines centred beneath it and Credits and Close buttons below them. The
 * panel's paint events are caught by the dialog's event filter and drawn by paintPanel, which
 * reads the offset that scroll advances. A nonzero countdown starts a one-second timer that
 * accepts the box when the count reaches zero.
 */
#include "dialogs/ProductInfoDialog.h"

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "language.h"
#include "pictures/Pictures.h"

namespace {

void centreLabel(QLabel* label, int y)
{
    // adjustSize comes first so width() is the text's width; a 100-pixel label lands at x 150.
    label->adjustSize();
    label->move((ProductInfoDialog::kWindowWidth - label->width()) / 2, y);
}

} // namespace

ProductInfoDialog::ProductInfoDialog(QWidget* parent, int countdownSeconds)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , countdown(countdownSeconds)
{
    setObjectName(QStringLiteral("product info dialog"));
    setModal(true);

    pixmap = new QPixmap(pictures::about());
    QFont font(QStringLiteral("Times"), 8, QFont::Normal, false);
    font.setStyleHint(QFont::Times);
    setFont(font);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::lightGray);
    setPalette(pal);
    setAutoFillBackground(true);

    panel = new QWidget(this);
    // Two pixels larger than the picture window: paintPanel draws the picture at (1,1), and the
    // fill left around it forms the border.
    panel->setGeometry(0, 0, kWindowWidth + 2, kWindowHeight + 2);
    panel->setAttribute(Qt::WA_OpaquePaintEvent);
    // Its paint events go to eventFilter, which draws them in place of the panel.
    panel->installEventFilter(this);

    auto* version = new QLabel(QStringLiteral("2.06"), this);
    centreLabel(version, 231);
    auto* upper = new QLabel(localText(126), this);
    centreLabel(upper, version->y() + version->height() + 5);
    auto* lower = new QLabel(localText(125), this);
    centreLabel(lower, upper->y() + upper->height() + 13);

    creditsButton = new QPushButton(localText(128), this);
    // Both buttons take this one size, so they match: Credits starts at x 50, Close ends at x 350,
    // and both end at y 330.
    const QSize buttonSize = creditsButton->sizeHint() + QSize(20, 8);
    creditsButton->setGeometry(50, 330 - buttonSize.height(), buttonSize.width(), buttonSize.height());
    connect(creditsButton, &QPushButton::clicked, this, &ProductInfoDialog::credits);

    closeButton = new QPushButton(localText(127), this);
    closeButton->setGeometry(350 - buttonSize.width(), 330 - buttonSize.height(), buttonSize.width(), buttonSize.height());
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    countdownLabel = new QLabel(QStringLiteral("5"), this);
    // Sits on the buttons' row, centred between them.
    centreLabel(countdownLabel, creditsButton->y());
    if (countdown == 0) {
        countdownLabel->hide();
    } else {
        countdownLabel->setText(QString::number(countdown));
        centreLabel(countdownLabel, creditsButton->y());
        countdownTimer = new QTimer(this);
        connect(countdownTimer, &QTimer::timeout, this, &ProductInfoDialog::timer);
        countdownTimer->start(1000);
    }

    // Sized to take in every child. Uniting with a 1x1 rectangle at the origin keeps the result at
    // least 1x1. For example, children reaching (401, 329) give a dialog 402 by 330.
    resize(childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().x() + 1,
           childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().y() + 1);
}

ProductInfoDialog::~ProductInfoDialog()
{
    // The picture is not a QObject child, so it is freed here.
    delete pixmap;
}

void ProductInfoDialog::credits()
{
    scroll();
}

// Counts down once a second and closes the box at zero.
void ProductInfoDialog::timer()
{
    // Starting from 5, the label shows 4 after the first second, and the box is accepted on the
    // fifth tick.
    if (countdown > 0)
        --countdown;
    countdownLabel->setText(QString::number(countdown));
    if (countdown <= 0) {
        countdownTimer->stop();
        accept();
    }
}

void ProductInfoDialog::scroll()
{
    creditsButton->setEnabled(false);
    scrolling = true;
    steps = 0;
    const int last = pixmap->height() - 2 - kWindowHeight; // rows 998 and 999 are never shown
    // There is one repaint per picture row, and the whole run happens inside this call;
    // processEvents keeps the dialog answering meanwhile. A 1000-row picture gives last 774 and
    // 775 steps. A picture of at most kWindowHeight + 1 rows gives no steps.
    for (offset = 0; offset <= last; ++offset) {
        ++steps;
        panel->repaint();
        QCoreApplication::processEvents();
        usleep(40);
    }
    // The loop leaves offset one past last, so it is set back to the last row shown.
    offset = last;
    scrolling = false;
    creditsButton->setEnabled(true);
}

bool ProductInfoDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel && event->type() == QEvent::Paint) {
        paintPanel();
        // Returning true keeps the panel's own painting from running.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The window onto the picture: the rows the scroll has reached while it runs (and until the
// next repaint after it), else the top of the picture.
void ProductInfoDialog::paintPanel()
{
    QPainter p(panel);
    p.fillRect(panel->rect(), Qt::lightGray);
    p.setPen(Qt::darkGray);
    p.drawLine(0, 0, 0, panel->height() - 1);
    p.setPen(Qt::white);
    p.drawLine(0, 0, panel->width() - 1, 0);
    const int top = scrolling ? offset : 0;
    // Copies a kWindowWidth by kWindowHeight slice, starting at picture row top, inside the
    // border.
    p.drawPixmap(1, 1, *pixmap, 0, top, kWindowWidth, kWindowHeight);
}
