// A one-line label whose text never widens it: a text longer than the label shows cut at the
// end with an ellipsis, while text() keeps it whole (for the accessibility bus, and for showing
// it whole again once the label is wide enough).
#pragma once

#include <QLabel>

namespace zt {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as the label shows it at its present width.
    QString shownText() const;

    // As high as a line of text, and no wider than an ellipsis: the layout's other widgets
    // decide the width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;
};

} // namespace zt
