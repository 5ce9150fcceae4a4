/*
 * Builds the parts the small modal dialogs share. startLayout names the dialog, makes it modal and
 * returns its vertical layout with 10-pixel margins. addAnswerRow then appends a row of accept,
 * reject and optional help buttons to that layout. entriesWidth sizes a list to its widest
 * first-column entry.
 */
#include "dialogs/DialogParts.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QStyle>

#include "language.h"

namespace dialogparts {

namespace {

QPushButton* addButton(QBoxLayout* row, int text, QWidget* parent, bool fixedSize)
{
    auto* button = new QPushButton(localText(text), parent);
    button->setAutoDefault(false);
    // A fixed-size button cannot grow with the row; otherwise its preferred size is only its
    // floor.
    if (fixedSize)
        button->setFixedSize(button->sizeHint());
    else
        button->setMinimumSize(button->sizeHint());
    row->addWidget(button, 0, Qt::AlignCenter);
    return button;
}

} // namespace

QVBoxLayout* startLayout(QDialog* dialog, const QString& objectName)
{
    dialog->setObjectName(objectName);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(10, 10, 10, 10);
    return layout;
}

void addAnswerRow(QBoxLayout* layout, QDialog* dialog, const Row& row, const std::function<void()>& onAccept,
                  const std::function<void()>& onHelp)
{
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(row.spacing);
    layout->addLayout(buttons);

    QPushButton* accept = addButton(buttons, row.acceptText, dialog, row.fixedSize);
    accept->setDefault(row.acceptIsDefault);
    QObject::connect(accept, &QPushButton::clicked, dialog, onAccept);
    // The buttons appear left to right in the order added: accept, reject, then help.
    QObject::connect(addButton(buttons, row.rejectText, dialog, row.fixedSize), &QPushButton::clicked, dialog,
                     &QDialog::reject);
    if (row.helpText != 0)
        QObject::connect(addButton(buttons, row.helpText, dialog, row.fixedSize), &QPushButton::clicked, dialog,
                         [onHelp] {
                             // The default onHelp is an empty function, so a help button given no
                             // handler does nothing when clicked.
                             if (onHelp)
                                 onHelp();
                         });
}

int entriesWidth(QAbstractItemView* list, bool withScrollBar)
{
    // Only column 0 is measured, plus the frame on both sides.
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (withScrollBar)
        width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    return width;
}

} // namespace dialogparts
