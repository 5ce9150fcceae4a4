// Asks for one whole number: a prompt above a line entry, and Ok, Cancel, Help.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class ZTInteger : public QDialog {
    Q_OBJECT
public:
    // captionText is the localtext number of the caption and picks the help page; minimum and
    // maximum bound the entry's validator; the prompt is shown as given.
    ZTInteger(QWidget* parent, int captionText, long initial, long minimum, long maximum, const char* prompt);
    ~ZTInteger() override;

    // The entry read as a number (0 when empty or no number), out of range included.
    long value() const;
    QString valueText() const;

public slots:
    void slotHelp();

private:
    int captionText;
    QLineEdit* edit = nullptr;
};
