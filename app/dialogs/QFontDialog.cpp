#include "dialogs/QFontDialog.h"

#include <algorithm>
#include <set>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "language.h"
#include "dialogs/DialogParts.h"


namespace zt {

std::vector<std::string> fontFamilies(const std::vector<std::string>& fontNames)
{
    std::set<std::string> families; // std::string orders by byte value: capitals first
    for (const std::string& name : fontNames) {
        if (name.empty() || name[0] != '-')
            continue; // aliases such as "fixed" or "9x15"
        const size_t second = name.find('-', 1);
        if (second == std::string::npos)
            continue;
        const size_t third = name.find('-', second + 1);
        if (third == std::string::npos)
            continue;
        std::string family = name.substr(second + 1, third - second - 1);
        if (family.empty() || family == "nil" || family.find("open look") != std::string::npos)
            continue;
        families.insert(std::move(family));
    }
    return {families.begin(), families.end()};
}

namespace {

QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    return l;
}

QComboBox* placedCombo(QWidget* parent, const char* name, int x, int y, QComboBox::InsertPolicy policy)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(policy);
    // Without a completer a confirmed entry is reported once, by the box alone.
    c->setCompleter(nullptr);
    c->setGeometry(x, y, 150, 28);
    return c;
}

// Return in a box's text field reports the typed text exactly once, whether the box holds it
// or not (the toolkit's own handling reports a held entry twice and a new one under NoInsert
// not at all). A box that inserts adds a new text at the bottom first. The key is taken here,
// so it never goes on to the dialog and ends it. A user's key reaches the box itself (the text
// field hands its focus to the box), so both are watched.
class ReturnInBox : public QObject {
public:
    // `taken`, when given, turns the typed text into the text the box takes in its place.
    ReturnInBox(QComboBox* box, QFontDialog* dialog, void (QFontDialog::*slot)(const QString&),
                QString (*taken)(const QString&))
        : QObject(box), box(box), dialog(dialog), slot(slot), taken(taken)
    {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const QString typed = box->lineEdit()->text();
        const QString text = taken ? taken(typed) : typed;
        int index = box->findText(text);
        if (index < 0 && !text.isEmpty() && box->insertPolicy() == QComboBox::InsertAtBottom) {
            box->addItem(text);
            index = box->count() - 1;
        }
        if (index >= 0)
            box->setCurrentIndex(index);
        else
            box->lineEdit()->setText(text);
        (dialog->*slot)(text);
        return true;
    }

private:
    QComboBox* box;
    QFontDialog* dialog;
    void (QFontDialog::*slot)(const QString&);
    QString (*taken)(const QString&);
};

void reportTypedText(QComboBox* box, QFontDialog* dialog, void (QFontDialog::*slot)(const QString&),
                     QString (*taken)(const QString&) = nullptr)
{
    new ReturnInBox(box, dialog, slot, taken);
}

// A typed size beyond the offered ones stands in the box as the size it is held to, so the box
// shows the size the example gets; a text that is no size stays as typed.
QString heldSizeText(const QString& typed)
{
    const int held = heldFontSize(typed.toInt());
    return held > 0 && held != typed.toInt() ? QString::number(held) : typed;
}

// A narrow box whose list opens as wide as its longest entry, so no entry is cut short.
void widenListToEntries(QComboBox* box)
{
    box->view()->setMinimumWidth(dialogparts::entriesWidth(box->view(), box->count() > box->maxVisibleItems()));
}

} // namespace

QFontDialog::QFontDialog(QWidget* parent, const char* name, bool modal, const QStringList* families)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name ? name : ""));
    setModal(modal);
    setWindowTitle(localText(195));
    // The layout is fixed in pixels for the program's own font: its widgets keep that font
    // whatever the user chose for the rest of the program, so the dialog that undoes too large a
    // choice stays readable. Only the example shows the chosen font.
    QWidget::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));

    requestedBox = new QGroupBox(localText(196), this);
    requestedBox->setObjectName(QStringLiteral("Box1"));
    requestedBox->setGeometry(5, 5, 495, 150);
    actualBox = new QGroupBox(localText(197), this);
    actualBox->setObjectName(QStringLiteral("Box2"));
    actualBox->setGeometry(5, 160, 495, 130);

    placedLabel(this, "family", localText(198), 20, 35, 75, 20);
    placedLabel(this, "afamily", localText(198), 20, 200, 95, 20);
    actualFamily = placedLabel(this, "afamilyd", QString(), 120, 200, 110, 20);
    placedLabel(this, "size", localText(199), 270, 35, 75, 20);
    placedLabel(this, "asize", localText(199), 20, 220, 95, 20);
    actualSize = placedLabel(this, "asized", QString(), 120, 220, 110, 20);
    placedLabel(this, "weight", localText(200), 20, 75, 75, 20);
    placedLabel(this, "aweight", localText(200), 20, 240, 95, 20);
    actualWeight = placedLabel(this, "aweightd", QString(), 120, 240, 110, 20);
    placedLabel(this, "style", localText(201), 270, 75, 75, 20);
    placedLabel(this, "astyle", localText(201), 20, 260, 95, 20);
    actualStyle = placedLabel(this, "astyled", QString(), 120, 260, 110, 20);

    familyBox = placedCombo(this, "Family", 100, 32, QComboBox::NoInsert);
    if (families) {
        familyBox->addItems(*families);
        familyBox->setCurrentIndex(familyBox->count() > 1 ? 1 : 0);
        familyBox->setCurrentIndex(0);
    } else {
        fill_family_combo();
    }
    // Family names are often longer than the box is wide.
    widenListToEntries(familyBox);
    connect(familyBox, &QComboBox::textActivated, this, &QFontDialog::family_chosen_slot);
    reportTypedText(familyBox, this, &QFontDialog::family_chosen_slot);

    sizeBox = placedCombo(this, "Size", 335, 32, QComboBox::InsertAtBottom);
    for (int size = kSmallestFontSize; size <= 20; ++size)
        sizeBox->addItem(QString::number(size));
    for (int size : {22, 24, 26, 28, 32, 48, kLargestFontSize})
        sizeBox->addItem(QString::number(size));
    connect(sizeBox, &QComboBox::textActivated, this, &QFontDialog::size_chosen_slot);
    reportTypedText(sizeBox, this, &QFontDialog::size_chosen_slot, heldSizeText);

    weightBox = placedCombo(this, "Weight", 100, 72, QComboBox::NoInsert);
    weightBox->addItems({localText(202), localText(203)});
    connect(weightBox, &QComboBox::textActivated, this, &QFontDialog::weight_chosen_slot);
    reportTypedText(weightBox, this, &QFontDialog::weight_chosen_slot);

    styleBox = placedCombo(this, "style", 335, 72, QComboBox::NoInsert);
    styleBox->addItems({localText(204), localText(205)});
    connect(styleBox, &QComboBox::textActivated, this, &QFontDialog::style_chosen_slot);
    reportTypedText(styleBox, this, &QFontDialog::style_chosen_slot);

    // No default button: Return elsewhere in the dialog must not end it.
    cancelButton = new QPushButton(localText(191), this);
    cancelButton->setAutoDefault(false);
    cancelButton->setGeometry(115, 300, 80, 25);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    okButton = new QPushButton(localText(190), this);
    okButton->setAutoDefault(false);
    okButton->setGeometry(15, 300, 80, 25);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    example = new QLineEdit(this);
    example->setObjectName(QStringLiteral("examples"));
    example->setGeometry(230, 190, 230, 80);
    example->setFont(chosen);
    example->setText(localText(206));

    connect(this, &QFontDialog::fontSelected, this, &QFontDialog::display_example);
    setMinimumSize(505, 330);
    setMaximumSize(505, 330);

    if (familyBox->count() > 0)
        setFont(QFont(familyBox->itemText(0), 12, QFont::Normal, false));
    setColors();
}

int QFontDialog::getFont(QFont& font)
{
    QFontDialog dialog(nullptr, "Font Selector", true, nullptr);
    dialog.setFont(font);
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        font = dialog.font();
    return result;
}

int QFontDialog::getFontAndText(QFont& font, QString& text)
{
    QFontDialog dialog(nullptr, "Font and Text Selector", true, nullptr);
    dialog.setFont(font);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        font = dialog.font();
        text = dialog.example->text();
    }
    return result;
}

void QFontDialog::setFont(const QFont& font)
{
    chosen = font;
    setCombos();
    display_example(chosen);
}

void QFontDialog::family_chosen_slot(const QString& text)
{
    chosen.setFamily(text);
    emit fontSelected(chosen);
}

void QFontDialog::size_chosen_slot(const QString& text)
{
    // Sizes below 1 are no sizes: the font keeps its own.
    const int size = heldFontSize(text.toInt());
    if (size > 0)
        chosen.setPointSize(size);
    emit fontSelected(chosen);
}

void QFontDialog::weight_chosen_slot(const QString& text)
{
    if (text == localText(202))
        chosen.setWeight(QFont::Normal);
    else if (text == localText(203))
        chosen.setWeight(QFont::Bold);
    emit fontSelected(chosen);
}

void QFontDialog::style_chosen_slot(const QString& text)
{
    if (text == localText(204))
        chosen.setItalic(false);
    else if (text == localText(205))
        chosen.setItalic(true);
    emit fontSelected(chosen);
}

void QFontDialog::display_example(const QFont& font)
{
    example->setFont(font);
    const QFontInfo info(example->font());
    actualFamily->setText(info.family());
    actualSize->setText(QString::number(info.pointSize()));
    actualWeight->setText(localText(info.weight() > QFont::Normal ? 203 : 202));
    actualStyle->setText(localText(info.italic() ? 205 : 202));
}

void QFontDialog::setColors()
{
    QPalette pal = example->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, Qt::black);
        pal.setColor(group, QPalette::Text, Qt::black);
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::Window, Qt::white);
    }
    example->setPalette(pal);
}

void QFontDialog::setCombos()
{
    const QString family = chosen.family().toLower();
    for (int i = 0; i < familyBox->count(); ++i) {
        if (familyBox->itemText(i).toLower() == family) {
            familyBox->setCurrentIndex(i);
            break;
        }
    }
    const QString size = QString::number(chosen.pointSize());
    for (int i = 0; i < sizeBox->count(); ++i) {
        if (sizeBox->itemText(i) == size) {
            sizeBox->setCurrentIndex(i);
            break;
        }
    }
    weightBox->setCurrentIndex(chosen.weight() > QFont::Normal ? 1 : 0);
    styleBox->setCurrentIndex(chosen.italic() ? 1 : 0);
}

void QFontDialog::fill_family_combo()
{
    for (const std::string& family : fontFamilies(serverFontNames()))
        familyBox->addItem(QString::fromLatin1(family.c_str()));
}

} // namespace zt
