// Asks for one entry of a list: a list box eight lines high, and Ok, Cancel, Help.
#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

class ZTListBox : public QDialog {
    Q_OBJECT
public:
    // The list starts empty; captionText is the localtext number of the caption and picks the
    // help page.
    ZTListBox(QWidget* parent, int captionText);
    ~ZTListBox() override;

    // Appends an entry at the end of the list.
    void addEntry(QString entry);
    // The row of the current entry in the order of addEntry(), -1 when there is none.
    int selection() const;

public slots:
    void slotHelp();

private:
    int captionText;
    QListWidget* list = nullptr;
};
