// The program's own font chooser: family, size, weight and style boxes over an example line,
// and a panel showing what the display really delivers for the choice. The families come from
// the X server's font list. (Kept in namespace zt: the toolkit has a class of the same name.)
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zt {

// The families of X logical font names: the field between the second and third "-" of each
// name that starts with "-", without "open look" families and "nil", each once, in byte order.
std::vector<std::string> fontFamilies(const std::vector<std::string>& fontNames);

// Every font name the default X display offers; empty when it cannot be reached.
std::vector<std::string> serverFontNames();

// The smallest and the largest size the size box offers. A font the program takes, from the
// settings or from the box, stays between them: beyond them the menus and lists no longer fit
// a window, and the window no longer fits the screen.
constexpr int kSmallestFontSize = 4;
constexpr int kLargestFontSize = 64;

// A point size as the program takes it: held between those sizes, or 0 for a number below 1,
// which is no size at all and leaves a font's size as it was.
constexpr int heldFontSize(int size)
{
    return size < 1 ? 0 : std::clamp(size, kSmallestFontSize, kLargestFontSize);
}

class QFontDialog : public QDialog {
    Q_OBJECT
public:
    // `families` null: the family box is filled from the X server; otherwise from the list.
    QFontDialog(QWidget* parent, const char* name, bool modal, const QStringList* families);

    static int getFont(QFont& font);
    static int getFontAndText(QFont& font, QString& text);

    // Makes `font` the chosen font and shows it in the boxes and the example. It leaves the
    // dialog's own font alone (it stands in for the widget's setFont) and emits nothing.
    void setFont(const QFont& font);
    QFont font() const { return chosen; }
    QComboBox* familyCombo() const { return familyBox; }

signals:
    void fontSelected(const QFont& font);

public slots:
    void family_chosen_slot(const QString& text);
    void size_chosen_slot(const QString& text);
    void weight_chosen_slot(const QString& text);
    void style_chosen_slot(const QString& text);
    void display_example(const QFont& font);
    void setColors();

private:
    void setCombos();
    void fill_family_combo();

    QGroupBox* requestedBox = nullptr;
    QGroupBox* actualBox = nullptr;
    QLabel* actualFamily = nullptr;
    QLabel* actualSize = nullptr;
    QLabel* actualWeight = nullptr;
    QLabel* actualStyle = nullptr;
    QComboBox* familyBox = nullptr;
    QComboBox* sizeBox = nullptr;
    QComboBox* weightBox = nullptr;
    QComboBox* styleBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLineEdit* example = nullptr;
    QFont chosen;
};

} // namespace zt
