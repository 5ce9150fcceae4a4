/*
 * A modal dialog asking for a first and a last number. Both edits share the same
 * `minimum`..`maximum` validator bounds and start at `first` and `last`. Ok is the default button,
 * so Return accepts from any field. `from` and `to` parse the fields' current texts, and help is
 * shown for the caption's text id.
 */
#include "ZTRange.h"

#include <QBoxLayout>
#include <QGridLayout>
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
    // Only Ok answers Return, whichever button has the focus.
    button->setAutoDefault(false);
    button->setMinimumSize(button->sizeHint());
    row->addWidget(button, 0, Qt::AlignCenter);
    return button;
}

QLineEdit* addRow(QGridLayout* grid, int row, int text, long value, long minimum, long maximum, QWidget* parent)
{
    auto* label = new QLabel(localText(text), parent);
    label->setMinimumSize(label->sizeHint());
    grid->addWidget(label, row, 0);
    auto* edit = new QLineEdit(parent);
    // The validator is parented to the edit and is deleted with it.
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
    setObjectName(QStringLiteral("Zoetra range dialog"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    layout->addLayout(grid);
    // Each edit is bounded separately; the two values are not compared here.
    fromEdit = addRow(grid, 0, 222, first, minimum, maximum, this);
    // Typing starts in the first field.
    fromEdit->setFocus();
    toEdit = addRow(grid, 1, 223, last, minimum, maximum, this);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    layout->addLayout(row);
    QPushButton* ok = addButton(row, 190, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(addButton(row, 191, this), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(row, 192, this), &QPushButton::clicked, this, &ZTRange::slotHelp);

    setWindowTitle(localText(captionText));
    // Asking for 1×1 shrinks the dialog to the smallest size its layout allows.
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
