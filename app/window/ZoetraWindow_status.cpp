// The status line: a percent label and an information label, composed from a text number
// and a prefix that are remembered for a language switch.
#include "window/ZoetraWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>

#include "language.h"

// Keeps the window painted during long operations. User input waits: a command typed now
// would run inside the operation that is reporting.
void ZoetraWindow::processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ZoetraWindow::setStatusInfoText(int id, const char* prefix)
{
    const QString pre = QString::fromLocal8Bit(prefix ? prefix : "");
    infoTextId = id;
    infoPrefix = pre;
    if (id < 0)
        infoLabel->clear();
    else
        infoLabel->setText(pre.isEmpty() ? localText(id) : pre + QLatin1Char(' ') + localText(id));
    processPendingEvents();
}

void ZoetraWindow::setSyncInfoText(int id)
{
    setStatusInfoText(id, "");
    infoLabel->repaint();
}

void ZoetraWindow::setStatusPercentText(int id, bool showPercentage, const char* prefix)
{
    const QString pre = QString::fromLocal8Bit(prefix ? prefix : "");
    QString text;
    if (showPercentage)
        text = QString::number(percentage) + QLatin1Char(' ');
    if (!pre.isEmpty()) {
        text = pre + QLatin1Char(' ');
        percentage = 0;
    }
    percentPrefix = pre;
    text += localText(id);
    percentLabel->setText(text);
    percentTextId = id;
    processPendingEvents();
}

void ZoetraWindow::setStatusPercentage(int value)
{
    percentage = value;
    setStatusPercentText(percentTextId, true, "");
}

void ZoetraWindow::startProgress(bool showPercentage)
{
    if (showPercentage)
        setStatusPercentText(141, true, "");
}

void ZoetraWindow::stopProgress()
{
    const int rows = countframes(projects);
    const QByteArray count = QByteArray::number(rows);
    setStatusPercentText(rows == 1 ? 139 : 140, false, count.constData());
    infoLabel->clear();
    infoTextId = -1;
    enableMain();
}
