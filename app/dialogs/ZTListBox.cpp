#include "dialogs/ZTListBox.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QScrollBar>

#include "language.h"
#include "dialogs/DialogParts.h"
#include "dialogs/HelpLauncher.h"

namespace {

constexpr int kVisibleLines = 8;
constexpr int kWidestEntryInCharacters = 70;

// The height of one entry as the list draws it; the entries come only after construction, so
// one is measured and taken away again.
int rowHeight(QListWidget* list)
{
    list->addItem(QStringLiteral("0"));
    const int height = list->sizeHintForRow(0);
    delete list->takeItem(0);
    return height > 0 ? height : list->fontMetrics().lineSpacing();
}

} // namespace

ZTListBox::ZTListBox(QWidget* parent, int caption)
    : QDialog(parent)
    , captionText(caption)
{
    auto* layout = dialogparts::startLayout(this, QStringLiteral("Zoetra range dialog"));

    list = new QListWidget(this);
    list->setFixedHeight(kVisibleLines * rowHeight(list) + 2 * list->frameWidth());
    list->setMinimumWidth(list->sizeHint().width());
    // Centred at its own size: a wider dialog leaves the list as it is.
    layout->addWidget(list, 0, Qt::AlignCenter);

    dialogparts::addAnswerRow(layout, this, {10, 190, 191, 192, true, false}, [this] { accept(); },
                              [this] { slotHelp(); });

    setWindowTitle(localText(captionText));
    resize(1, 1);
    layout->activate();
}

ZTListBox::~ZTListBox() = default;

void ZTListBox::addEntry(QString entry)
{
    list->addItem(entry);
    // The list widens to its longest entry (within reason) rather than hiding it behind a
    // horizontal scroll bar, which would also cover one of the eight lines.
    const int widest = kWidestEntryInCharacters * list->fontMetrics().averageCharWidth();
    const int entryWidth = list->sizeHintForIndex(list->model()->index(list->count() - 1, 0)).width();
    const int wanted = qMin(entryWidth, widest) + 2 * list->frameWidth() +
                       list->verticalScrollBar()->sizeHint().width();
    if (wanted > list->minimumWidth())
        list->setMinimumWidth(wanted);
}

int ZTListBox::selection() const
{
    // Only an entry the user picked counts: the list makes its first entry current by itself,
    // without highlighting it, as soon as it gets the keyboard.
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->currentRow() : -1;
}

void ZTListBox::slotHelp()
{
    help::showCaptionHelp(captionText);
}
