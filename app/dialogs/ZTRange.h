// Asks for a first and a last frame number: "From" and "To" entries, and Ok, Cancel, Help.
#pragma once

#include <QDialog>

class QLineEdit;

class ZTRange : public QDialog {
    Q_OBJECT
public:
    // Both entries get a validator over minimum..maximum.
    ZTRange(QWidget* parent, int captionText, long first, long last, long minimum, long maximum);
    ~ZTRange() override;

    // The entries read as numbers (0 when empty or no number), unchecked against each other
    // and the bounds.
    long from() const;
    long to() const;

public slots:
    void slotHelp();

private:
    int captionText;
    QLineEdit* fromEdit = nullptr;
    QLineEdit* toEdit = nullptr;
};
