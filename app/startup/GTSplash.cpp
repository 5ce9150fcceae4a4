/*
 * Shows a frameless, always-on-top splash picture centred on the primary screen. A single-shot
 * timer removes it after the given seconds.
 */
#include "startup/GTSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "pictures/Pictures.h"

GTSplash::GTSplash(int seconds)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Startup Screen"));
    setAttribute(Qt::WA_QuitOnClose, false);

    picture = new QPixmap(pictures::splash());
    resize(picture->size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->geometry().size() : QSize(0, 0);
    // Example: a 1920x1080 screen and a 400x300 picture put the top left corner at 760, 390.
    move((desktop.width() - picture->width()) / 2, (desktop.height() - picture->height()) / 2);

    label = new QLabel(this);
    label->setPixmap(*picture);
    label->resize(picture->size());

    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &GTSplash::destroy);
    // Seconds become milliseconds: 3 gives 3000.
    timer->start(seconds * 1000);

    show();
}

GTSplash::~GTSplash()
{
    // The pixmap is the only member not owned by a Qt parent.
    delete picture;
}

void GTSplash::destroy()
{
    timer->stop();
    hide();
    // Called from the timer's own signal: the widget goes once the signal has returned.
    deleteLater();
}
