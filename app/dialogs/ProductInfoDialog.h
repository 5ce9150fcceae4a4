// The about box: the product picture, the version, two notice lines, and a Credits button
// that scrolls the whole picture through its window.
#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;
class QTimer;

class ProductInfoDialog : public QDialog {
    Q_OBJECT
public:
    ProductInfoDialog(QWidget* parent, int countdown);
    ~ProductInfoDialog() override;

    static constexpr int kWindowWidth = 400;
    static constexpr int kWindowHeight = 224;

    // The picture row the last scroll step showed at the top of the window.
    int lastScrollOffset() const { return offset; }
    int scrollSteps() const { return steps; }
    bool isScrolling() const { return scrolling; }
    QWidget* picturePanel() const { return panel; }
    const QPixmap& picture() const { return *pixmap; }

public slots:
    void credits();
    void timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scroll();
    void paintPanel();

    QPixmap* pixmap = nullptr;
    QWidget* panel = nullptr;
    QPushButton* creditsButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* countdownLabel = nullptr;
    QTimer* countdownTimer = nullptr;
    bool scrolling = false;
    int countdown = 0;
    int offset = 0;
    int steps = 0;
};
