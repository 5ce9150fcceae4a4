/*
 * A modal dialog for choosing one entry from a list. The list is sized to eight rows before any
 * entry exists; the caller then adds entries with `addEntry`. `selection` returns the current row,
 * which `QListWidget` reports as -1 when there is none. Return presses Ok, and help is shown for
 * the caption's text id.
 */
#include "ZTListBox.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

#include "HelpLauncher.h"
#include "language.h"

namespace {

constexpr int kVisibleLines = 8;

QPushButton* addButton(QBoxLayout* row, int text, QWidget* parent)
{
    auto* button = new QPushButton(localText(text), parent);
    // Only Ok answers Return, whichever button has the focus.
    button->setAutoDefault(false);
    button->setMinimumSize(button->sizeHint());
    row->addWidget(button, 0, Qt::AlignCenter);
    return button;
}

// The height of one entry as the list draws it; the entries come only after construction, so
// one is measured and taken away again.
int rowHeight(QListWidget* list)
{
    list->addItem(QStringLiteral("0"));
    // If the row has no height hint, the font's line spacing is used instead.
    const int height = list->sizeHintForRow(0);
    delete list->takeItem(0);
    return height > 0 ? height : list->fontMetrics().lineSpacing();
}

} // namespace

ZTListBox::ZTListBox(QWidget* parent, int caption)
    : QDialog(parent)
    , captionText(caption)
{
    setObjectName(QStringLiteral("Zoetra range dialog"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    list = new QListWidget(this);
    // The list is fixed to eight rows plus its frame at top and bottom. For example, rows of 20
    // and a frame of 1 give 162.
    list->setFixedHeight(kVisibleLines * rowHeight(list) + 2 * list->frameWidth());
    list->setMinimumWidth(list->sizeHint().width());
    layout->addWidget(list);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    layout->addLayout(row);
    QPushButton* ok = addButton(row, 190, this);
    // Unlike the other buttons, Ok is the default, so Return accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(addButton(row, 191, this), &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton(row, 192, this), &QPushButton::clicked, this, &ZTListBox::slotHelp);

    setWindowTitle(localText(captionText));
    // Asking for 1×1 shrinks the dialog to the smallest size its layout allows.
    resize(1, 1);
    layout->activate();
}

ZTListBox::~ZTListBox() = default;

void ZTListBox::addEntry(QString entry)
{
    list->addItem(entry);
}

int ZTListBox::selection() const
{
    return list->currentRow();
}

void ZTListBox::slotHelp()
{
    help::showCaptionHelp(captionText);
}
