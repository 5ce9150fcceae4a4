/*
 * A modal dialog that asks for a whole number within a range. The text field starts at `initial`,
 * and a `ZTNumberValidator` limits it to `minimum`..`maximum`. Accept, reject and help buttons sit
 * in one row below. `value` parses the field's text, `valueText` returns it unparsed, and help is
 * shown for the caption's text id.
 */
#include "ZTInteger.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "HelpLauncher.h"
#include "NumberEntry.h"
#include "language.h"

namespace {

QPushButton* addButton(QBoxLayout* row, int text, QWidget* parent)
{
    auto* button = new QPushButton(localText(text), parent);
    // Return must not press any of them: the dialog has no default button.
    button->setAutoDefault(false);
    button->setMinimumSize(button->sizeHint());
    row->addWidget(button, 0, Qt::AlignCenter);
    return button;
}

} // namespace

ZTInteger::ZTInteger(QWidget* parent, int caption, long initial, long minimum, long maximum, const char* prompt)
    : QDialog(parent)
    , captionText(caption)
{
    setObjectName(QStringLiteral("integer input dialog"));
    setModal(true);
    setWindowTitle(localText(captionText));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    // A null prompt gives an empty label.
    auto* label = new QLabel(QString::fromLatin1(prompt ? prompt : ""), this);
    label->setMinimumSize(label->sizeHint());
    layout->addWidget(label, 0, Qt::AlignCenter);

    edit = new QLineEdit(QString::number(initial), this);
    edit->setMinimumSize(edit->sizeHint());
    layout->addWidget(edit, 0, Qt::AlignCenter);

    // Parented to the edit, so Qt deletes it along with the edit.
    auto* validator = new ZTNumberValidator(minimum, maximum, edit);
    validator->setObjectName(QStringLiteral("validator"));
    edit->setValidator(validator);

    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    layout->addLayout(row);
    // Text ids 190, 191 and 192 label the buttons that accept, reject and show help.
    connect(addButton(row, 190, this), &QPushButton::clicked, this, &QDialog::accept);
    connect(addButton(row, 191, this), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(row, 192, this), &QPushButton::clicked, this, &ZTInteger::slotHelp);

    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->activate();
}

ZTInteger::~ZTInteger() = default;

long ZTInteger::value() const
{
    return numberentry::numberFromText(edit->text());
}

QString ZTInteger::valueText() const
{
    return edit->text();
}

void ZTInteger::slotHelp()
{
    help::showCaptionHelp(captionText);
}
