/*
 * Shows a prompt, a single line entry limited by a number validator, and an answer row. Once the
 * dialog ends, the caller reads the entry back through value() or valueText(). The caption number
 * is kept so that the help slot opens the page that belongs to it.
 */
#include "dialogs/ZTInteger.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "language.h"
#include "dialogs/DialogParts.h"
#include "dialogs/HelpLauncher.h"
#include "dialogs/NumberEntry.h"

ZTInteger::ZTInteger(QWidget* parent, int caption, long initial, long minimum, long maximum, const char* prompt)
    : QDialog(parent)
    , captionText(caption)
{
    auto* layout = dialogparts::startLayout(this, QStringLiteral("integer input dialog"));
    setWindowTitle(localText(captionText));

    auto* label = new QLabel(QString::fromLatin1(prompt ? prompt : ""), this);
    label->setMinimumSize(label->sizeHint());
    layout->addWidget(label, 0, Qt::AlignCenter);

    edit = new QLineEdit(QString::number(initial), this);
    edit->setMinimumSize(edit->sizeHint());
    layout->addWidget(edit, 0, Qt::AlignCenter);

    // The validator is a child of the entry, so it is deleted with it; minimum and maximum bound
    // what it accepts while the user types.
    auto* validator = new ZTNumberValidator(minimum, maximum, edit);
    validator->setObjectName(QStringLiteral("validator"));
    edit->setValidator(validator);

    // No default button: Return presses none of them.
    dialogparts::addAnswerRow(layout, this, {5, 190, 191, 192, false, false}, [this] { accept(); },
                              [this] { slotHelp(); });

    // With a fixed size constraint the dialog takes the size of its contents and cannot be
    // resized.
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
