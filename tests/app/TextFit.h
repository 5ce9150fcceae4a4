// Whether a window shows its texts whole: the program's font for a scope, and the texts a shown
// window cuts short.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <string>

namespace apptest {

// The whole program's font at `pointSize` for a scope, set the way the font command sets it;
// the font before comes back at the end.
class ProgramFontSize {
public:
    explicit ProgramFontSize(int pointSize)
        : old(QApplication::font())
    {
        QFont font = old;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    ~ProgramFontSize() { QApplication::setFont(old); }
    ProgramFontSize(const ProgramFontSize&) = delete;
    ProgramFontSize& operator=(const ProgramFontSize&) = delete;

private:
    QFont old;
};

// Every text inside the shown `window` that is wider or taller than the room its widget gives
// it, one line each, 'class "name": text (needed w x h, room w x h)': labels, push buttons, group box
// titles, the text of editable boxes and the entries of lists. Empty when everything fits. Line
// edits of their own are left out: they scroll their text by design.
inline std::string cutTexts(QWidget* window)
{
    QStringList cut;
    auto check = [&cut](const QWidget* w, const QString& text, QSize needed, QSize room) {
        if (needed.width() > room.width() || needed.height() > room.height())
            cut << QStringLiteral("%1 \"%2\": %3 (needed %4 x %5, room %6 x %7)")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(room.width())
                       .arg(room.height());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->text().isEmpty())
                check(label, label->text(), fm.size(0, label->text()), label->contentsRect().size());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            check(button, button->text(), fm.size(Qt::TextShowMnemonic, button->text()), room.size());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            // The title sits on the frame's top edge, inside the box.
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.textAlignment = box->alignment();
            option.lineWidth = 1;
            const QRect title =
                box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            const QRect room = title.intersected(box->rect());
            check(box, box->title(), fm.size(Qt::TextShowMnemonic, box->title()), room.size());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (QLineEdit* edit = combo->lineEdit()) {
                // The text field keeps a margin of two pixels on either side of its text.
                const QSize needed = edit->fontMetrics().size(0, edit->text()) + QSize(4, 0);
                check(combo, edit->text(), needed, edit->contentsRect().size());
            }
        } else if (auto* list = qobject_cast<QAbstractItemView*>(w)) {
            if (qobject_cast<QComboBox*>(list->parentWidget()))
                continue; // a box's drop-down list, not shown
            QAbstractItemModel* model = list->model();
            for (int row = 0; model && row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, list->rootIndex());
                check(list, index.data().toString(), list->sizeHintForIndex(index), list->viewport()->size());
            }
        }
    }
    return cut.join(QLatin1Char('\n')).toStdString();
}

} // namespace apptest
