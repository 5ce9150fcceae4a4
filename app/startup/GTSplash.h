// The start-up picture: shown at once, gone after a few seconds. It never keeps the program
// running: closing the main window early still ends it.
#pragma once

#include <QWidget>

class QLabel;
class QPixmap;
class QTimer;

class GTSplash : public QWidget {
    Q_OBJECT
public:
    explicit GTSplash(int seconds);
    ~GTSplash() override;

public slots:
    void destroy();

private:
    QPixmap* picture = nullptr;
    QLabel* label = nullptr;
    QTimer* timer = nullptr;
};
