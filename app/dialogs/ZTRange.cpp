/*
 * Asks for two numbers, a first and a last, each in its own validated line entry, above an answer
 * row. The "from" entry gets the keyboard first. from() and to() read the entries back after the
 * dialog ends. The caption number serves as both the window title and the help page.
 */
#include "dialogs/ZTRange.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "language.h"
#include "dialogs/DialogParts.h"
#include "dialogs/HelpLauncher.h"
#include "dialogs/NumberEntry.h"

namespace {

// Builds one row: a label in column 0 and an entry in column 1. The entry's validator is its child
// and is deleted with it, and the entry is sized from its sizeHint once the starting value is in
// it.
QLineEdit* addRow(QGridLayout* grid, int row, int text, long value, long minimum, long maximum, QWidget* parent)
{
    auto* label = new QLabel(localText(text), parent);
    label->setMinimumSize(label->sizeHint());
    grid->addWidget(label, row, 0);
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new ZTNumberValidator(minimum, maximum, edit));
    edit->setText(QString::number(value));
    edit->setMinimumSize(edit->sizeHint());
    grid->addWidget(edit, row, 1);
    return edit;
}

} // namespace

ZTRange::ZTRange(QWidget* parent, int caption, long first, long last, long minimum, long maximum)
    : QDialog(parent)
    , captionText(caption)
{
    auto* layout = dialogparts::startLayout(this, QStringLiteral("Zoetra range dialog"));

    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    layout->addLayout(grid);
    // Both rows share the same minimum and maximum, so nothing here keeps "from" at or below "to".
    fromEdit = addRow(grid, 0, 222, first, minimum, maximum, this);
    fromEdit->setFocus();
    toEdit = addRow(grid, 1, 223, last, minimum, maximum, this);

    dialogparts::addAnswerRow(layout, this, {10, 190, 191, 192, true, false}, [this] { accept(); },
                              [this] { slotHelp(); });

    setWindowTitle(localText(captionText));
    // Resizing to 1 x 1 lets the layout enlarge the dialog to its minimum size, so it opens no
    // larger than its contents need.
    resize(1, 1);
    layout->activate();
}

ZTRange::~ZTRange() = default;

long ZTRange::from() const
{
    return numberentry::numberFromText(fromEdit->text());
}

long ZTRange::to() const
{
    return numberentry::numberFromText(toEdit->text());
}

void ZTRange::slotHelp()
{
    help::showCaptionHelp(captionText);
}
