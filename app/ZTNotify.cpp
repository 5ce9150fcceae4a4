/*
 * A modal notice with a check box above `count` lines of text, taken from the text ids starting at
 * `firstText`. Ok writes `key` to the given config store when the box is left unchecked, then
 * accepts. Cancel only rejects and stores nothing. A null key gives an empty key, and a null store
 * means nothing is ever written.
 */
#include "ZTNotify.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "language.h"
#include "ztconfig.h"

namespace {

QPushButton* addButton(QBoxLayout* row, int text, QWidget* parent)
{
    auto* button = new QPushButton(localText(text), parent);
    // Return must not press Ok: that would store the key behind the user's back.
    button->setAutoDefault(false);
    button->setMinimumSize(button->sizeHint());
    row->addWidget(button, 0, Qt::AlignCenter);
    return button;
}

} // namespace

ZTNotify::ZTNotify(QWidget* parent, int firstText, int count, const char* configKey, QConfig* store)
    : QDialog(parent)
    , config(store)
    , key(QString::fromLatin1(configKey ? configKey : ""))
{
    setObjectName(QStringLiteral("notify dialog"));
    setModal(true);
    setWindowTitle(QStringLiteral("Zoetra"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    checkBox = new QCheckBox(localText(233), this);
    checkBox->setMinimumSize(checkBox->sizeHint());
    layout->addWidget(checkBox, 0, Qt::AlignCenter);

    // Ids `firstText` to `firstText + count - 1`; a `count` of zero or less adds no lines.
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(localText(firstText + i), this);
        QSize size = label->sizeHint();
        // An empty text still takes its line.
        size.setHeight(qMax(size.height(), label->fontMetrics().height()));
        label->setMinimumSize(size);
        layout->addWidget(label, 0, Qt::AlignCenter);
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    layout->addLayout(row);
    connect(addButton(row, 190, this), &QPushButton::clicked, this, &ZTNotify::doAccept);
    connect(addButton(row, 191, this), &QPushButton::clicked, this, &QDialog::reject);

    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->activate();
}

ZTNotify::~ZTNotify() = default;

void ZTNotify::doAccept()
{
    // The entry is written only when the box is not checked and a store was given.
    if (!checkBox->isChecked() && config)
        config->writeEntry(key.toLatin1().constData(), true, true, false, false);
    accept();
}
