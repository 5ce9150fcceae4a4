#include "dialogs/ZTNotify.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include "language.h"
#include "config/ztconfig.h"
#include "dialogs/DialogParts.h"

namespace {

constexpr int kWidestLineInCharacters = 70;

} // namespace

ZTNotify::ZTNotify(QWidget* parent, int firstText, int count, const char* configKey, QConfig* store)
    : QDialog(parent)
    , config(store)
    , key(QString::fromLatin1(configKey ? configKey : ""))
{
    auto* layout = dialogparts::startLayout(this, QStringLiteral("notify dialog"));
    setWindowTitle(QStringLiteral("Zoetra"));

    checkBox = new QCheckBox(localText(233), this);
    checkBox->setMinimumSize(checkBox->sizeHint());
    layout->addWidget(checkBox, 0, Qt::AlignCenter);

    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(localText(firstText + i), this);
        QSize size = label->sizeHint();
        // A text longer than a line is read comfortably wraps, so the notice fits the screen.
        const int widest = kWidestLineInCharacters * label->fontMetrics().averageCharWidth();
        if (size.width() > widest) {
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignCenter);
            size = QSize(widest, label->heightForWidth(widest));
            label->setFixedWidth(widest);
        }
        // An empty text still takes its line.
        size.setHeight(qMax(size.height(), label->fontMetrics().height()));
        label->setMinimumSize(size);
        layout->addWidget(label, 0, Qt::AlignCenter);
    }

    // No help and no default button: Return must not store the key behind the user's back.
    dialogparts::addAnswerRow(layout, this, {5, 190, 191, 0, false, false}, [this] { doAccept(); });

    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->activate();
}

ZTNotify::~ZTNotify() = default;

void ZTNotify::doAccept()
{
    if (!checkBox->isChecked() && config)
        config->writeEntry(key.toLatin1().constData(), true, true, false, false);
    accept();
}
