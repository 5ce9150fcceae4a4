// The font dialog with a family list of its own (no server asked), the family filter over X
// font names, and a run against the X server the test suite provides.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "AppTestSupport.h"
#include "TextFit.h"
#include "dialogs/QFontDialog.h"

namespace {

QStringList entries(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

template <class T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Types text into an editable box and confirms it with Return.
void typeAndConfirm(QComboBox* box, const QString& text)
{
    box->lineEdit()->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box->lineEdit(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box->lineEdit(), &release);
}

class FontDialogTest : public ::testing::Test {
protected:
    void SetUp() override { apptest::app(); }
    const QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("fixed")};
};

} // namespace

TEST(FontFamiliesTest, FamilyFieldOfXFontNames)
{
    const std::vector<std::string> names = {
        "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1",
        "-misc-fixed-bold-r-normal--13-120-75-75-c-70-iso8859-1",
        "9x15",                                   // an alias: no family
        "fixed",                                  // likewise
        "-adobe-Courier-medium-r-normal--0-0-0-0-m-0-iso8859-1",
        "-adobe-courier-medium-r-normal--0-0-0-0-m-0-iso8859-1",
        "-sun-open look glyph-----19-190-75-75-p-154-sunolglyph-1",
        "-sun-Open Look Cursor-----12-120-75-75-p-160-sunolcursor-1", // capital letters: kept
        "-misc-nil-medium-r-normal--2-20-75-75-c-10-misc-fontspecific",
        "-misc-NIL-medium-r-normal--2-20-75-75-c-10-misc-fontspecific", // only "nil" is left out
        "-b&h-lucida-medium-r-normal-sans-10-100-75-75-p-58-iso8859-1",
        "-urw--medium-r-normal--0-0-0-0-p-0-iso8859-1", // empty family field
        "-short",
        "--",
    };
    const std::vector<std::string> expected = {"Courier", "NIL", "Open Look Cursor", "courier", "fixed", "lucida"};
    EXPECT_EQ(zt::fontFamilies(names), expected);
}

TEST_F(FontDialogTest, LayoutTextsAndNames)
{
    zt::QFontDialog d(nullptr, "font dialog", true, &families);
    EXPECT_EQ(d.objectName(), QStringLiteral("font dialog"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select font"));
    EXPECT_EQ(d.minimumSize(), QSize(505, 330));
    EXPECT_EQ(d.maximumSize(), QSize(505, 330));
    const struct {
        const char* name;
        const char* text; // null: not checked
        QRect geometry;
    } labels[] = {
        {"family", "Family:", {20, 35, 75, 20}},  {"afamily", "Family:", {20, 200, 95, 20}},
        {"afamilyd", nullptr, {120, 200, 110, 20}}, {"size", "Size:", {270, 35, 75, 20}},
        {"asize", "Size:", {20, 220, 95, 20}},      {"asized", nullptr, {120, 220, 110, 20}},
        {"weight", "Weight:", {20, 75, 75, 20}},    {"aweight", "Weight:", {20, 240, 95, 20}},
        {"aweightd", nullptr, {120, 240, 110, 20}}, {"style", "Style:", {270, 75, 75, 20}},
        {"astyle", "Style:", {20, 260, 95, 20}},    {"astyled", nullptr, {120, 260, 110, 20}},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        auto* label = child<QLabel>(&d, l.name);
        ASSERT_NE(label, nullptr);
        if (l.text) {
            EXPECT_EQ(label->text(), QString::fromLatin1(l.text));
        }
        EXPECT_EQ(label->geometry(), l.geometry);
    }
    EXPECT_EQ(child<QGroupBox>(&d, "Box1")->title(), QStringLiteral("Requested font"));
    EXPECT_EQ(child<QGroupBox>(&d, "Box1")->geometry(), QRect(5, 5, 495, 150));
    EXPECT_EQ(child<QGroupBox>(&d, "Box2")->title(), QStringLiteral("Actual font"));
    EXPECT_EQ(child<QGroupBox>(&d, "Box2")->geometry(), QRect(5, 160, 495, 130));

    EXPECT_EQ(entries(child<QComboBox>(&d, "Size")),
              (QStringList{"4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
                           "20", "22", "24", "26", "28", "32", "48", "64"}));
    EXPECT_EQ(entries(child<QComboBox>(&d, "Weight")), (QStringList{"Normal", "Bold"}));
    EXPECT_EQ(entries(child<QComboBox>(&d, "style")), (QStringList{"Roman", "Italic"}));
    EXPECT_EQ(entries(d.familyCombo()), families);
    EXPECT_EQ(d.familyCombo()->currentIndex(), 0);

    QStringList buttons;
    for (auto* b : d.findChildren<QPushButton*>())
        buttons << b->text() + QLatin1Char('@') + QString::number(b->x());
    EXPECT_EQ(buttons, (QStringList{"Cancel@115", "Ok@15"}));
    auto* example = child<QLineEdit>(&d, "examples");
    EXPECT_EQ(example->text(), QStringLiteral("Example"));
    EXPECT_EQ(example->geometry(), QRect(230, 190, 230, 80));
    EXPECT_EQ(example->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(example->palette().color(QPalette::Text), QColor(Qt::black));

    // The first family at 12 points is the chosen font from the start.
    EXPECT_EQ(d.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(d.font().pointSize(), 12);
}

TEST_F(FontDialogTest, SetFontShowsTheFontInTheBoxes)
{
    const struct {
        const char* name;
        int size;
        int weight; // Qt scale
        bool italic;
        const char* sizeEntry;
        const char* weightEntry;
        const char* styleEntry;
        const char* shownStyle;
    } cases[] = {
        {"64 points: the last entry", 64, QFont::Normal, false, "64", "Normal", "Roman", "Normal"},
        {"23 points: the entry stays", 23, QFont::Normal, false, "12", "Normal", "Roman", "Normal"},
        {"weight 63 reads as bold", 10, QFont::DemiBold, false, "10", "Bold", "Roman", "Normal"},
        {"italic", 8, QFont::Normal, true, "8", "Normal", "Italic", "Italic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zt::QFontDialog d(nullptr, "font dialog", true, &families);
        const QFont ownFont = d.QWidget::font();
        int selected = 0;
        QObject::connect(&d, &zt::QFontDialog::fontSelected, [&] { ++selected; });
        QFont f(QStringLiteral("dejavu serif"), c.size, c.weight, c.italic);
        d.setFont(f);
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(d.font(), f);
        EXPECT_EQ(d.familyCombo()->currentText(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(child<QComboBox>(&d, "Size")->currentText(), QString::fromLatin1(c.sizeEntry));
        EXPECT_EQ(child<QComboBox>(&d, "Weight")->currentText(), QString::fromLatin1(c.weightEntry));
        EXPECT_EQ(child<QComboBox>(&d, "style")->currentText(), QString::fromLatin1(c.styleEntry));
        EXPECT_EQ(child<QLabel>(&d, "astyled")->text(), QString::fromLatin1(c.shownStyle));
        // Only the example takes the font; the dialog's own widgets keep theirs.
        EXPECT_EQ(d.QWidget::font(), ownFont);
        EXPECT_EQ(child<QLineEdit>(&d, "examples")->font(), f);
    }
}

TEST_F(FontDialogTest, ChoicesInTheBoxesChangeTheFontOnceEach)
{
    zt::QFontDialog d(nullptr, "font dialog", true, &families);
    int selected = 0;
    QObject::connect(&d, &zt::QFontDialog::fontSelected, [&] { ++selected; });
    auto* size = child<QComboBox>(&d, "Size");
    auto* weight = child<QComboBox>(&d, "Weight");
    auto* style = child<QComboBox>(&d, "style");

    typeAndConfirm(size, QStringLiteral("23"));
    EXPECT_EQ(d.font().pointSize(), 23);
    EXPECT_EQ(size->count(), 25);
    EXPECT_EQ(size->itemText(24), QStringLiteral("23"));
    EXPECT_EQ(selected, 1);

    typeAndConfirm(size, QStringLiteral("-4"));
    EXPECT_EQ(d.font().pointSize(), 23);
    EXPECT_EQ(selected, 2);

    typeAndConfirm(weight, QStringLiteral("Bold"));
    EXPECT_EQ(d.font().weight(), QFont::Bold);
    EXPECT_EQ(selected, 3);

    typeAndConfirm(weight, QStringLiteral("Heavy")); // no such weight: nothing changes
    EXPECT_EQ(d.font().weight(), QFont::Bold);
    EXPECT_EQ(selected, 4);

    typeAndConfirm(style, QStringLiteral("Italic"));
    EXPECT_TRUE(d.font().italic());
    EXPECT_EQ(selected, 5);

    // A family the list does not hold is still taken.
    typeAndConfirm(d.familyCombo(), QStringLiteral("No Such Family"));
    EXPECT_EQ(d.font().family(), QStringLiteral("No Such Family"));
    EXPECT_EQ(entries(d.familyCombo()), families);
    EXPECT_EQ(selected, 6);

    EXPECT_EQ(child<QLabel>(&d, "aweightd")->text(), QStringLiteral("Bold"));
    EXPECT_EQ(child<QLabel>(&d, "astyled")->text(), QStringLiteral("Italic"));
    EXPECT_EQ(child<QLabel>(&d, "asized")->text(), QStringLiteral("23"));
}

// Sizes typed into the size box are held to the sizes it offers: the example never gets a font
// the program's windows cannot show, and the box shows the size the example got.
TEST_F(FontDialogTest, TypedSizesAreHeldToTheOfferedOnes)
{
    const struct {
        const char* typed;
        int size;        // the chosen font's size afterwards; it was 12
        const char* box; // the box's text afterwards; null: as typed
    } cases[] = {
        {"300", 64, "64"}, {"100000", 64, "64"}, {"2147483647", 64, "64"}, {"65", 64, "64"},
        {"64", 64, "64"},  {"3", 4, "4"},        {"1", 4, "4"},           {"4", 4, "4"},
        {"0", 12, nullptr}, {"-7", 12, nullptr}, {"abc", 12, nullptr},
        {"99999999999", 12, nullptr}, // no whole number: no size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        zt::QFontDialog d(nullptr, "font dialog", true, &families);
        auto* size = child<QComboBox>(&d, "Size");
        typeAndConfirm(size, QString::fromLatin1(c.typed));
        EXPECT_EQ(d.font().pointSize(), c.size);
        EXPECT_EQ(child<QLabel>(&d, "asized")->text(), QString::number(c.size));
        EXPECT_EQ(size->currentText(), QString::fromLatin1(c.box ? c.box : c.typed));
        if (c.box) {
            EXPECT_EQ(size->count(), 24) << "a held size is one of the list";
        }
        // Chosen from the list or handed to the slot, the same holds.
        d.size_chosen_slot(QString::fromLatin1(c.typed));
        EXPECT_EQ(d.font().pointSize(), c.size);
    }
}

// The dialog opened when the whole program already uses a large font, up to the largest the
// size box offers: its own labels, boxes and buttons keep the program's own font, so their fixed
// places hold their texts whole, while the example shows the chosen size.
TEST_F(FontDialogTest, ItsOwnTextsStayWholeAtEveryOfferedSize)
{
    for (int size : {20, zt::kLargestFontSize}) {
        SCOPED_TRACE(size);
        apptest::ProgramFontSize programFont(size);
        zt::QFontDialog d(nullptr, "font dialog", true, &families);
        d.setFont(QApplication::font());
        d.show();
        EXPECT_EQ(apptest::cutTexts(&d), "");
        EXPECT_EQ(d.size(), QSize(505, 330));
        auto* example = child<QLineEdit>(&d, "examples");
        EXPECT_EQ(example->font().pointSize(), size);
        EXPECT_EQ(QFontInfo(example->font()).pointSize(), size);
        EXPECT_EQ(child<QLabel>(&d, "asized")->text(), QString::number(size));
        d.hide();
    }
}

// A user's Return reaches the box itself (its text field hands focus to the box), not the text
// field: it must confirm the typed text and leave the dialog open, and Return in the example
// line must not end the dialog either.
TEST_F(FontDialogTest, ReturnAsTheUserPressesItConfirmsTheBoxAndKeepsTheDialogOpen)
{
    zt::QFontDialog d(nullptr, "font dialog", true, &families);
    d.show();
    int selected = 0;
    QObject::connect(&d, &zt::QFontDialog::fontSelected, [&] { ++selected; });
    auto returnTo = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    };
    const struct {
        const char* box;
        const char* text;
        std::function<bool(const QFont&)> taken;
    } cases[] = {
        {"Size", "23", [](const QFont& f) { return f.pointSize() == 23; }},
        {"Weight", "Bold", [](const QFont& f) { return f.weight() == QFont::Bold; }},
        {"style", "Italic", [](const QFont& f) { return f.italic(); }},
        {"Family", "No Such Family", [](const QFont& f) { return f.family() == QStringLiteral("No Such Family"); }},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = child<QComboBox>(&d, c.box);
        box->lineEdit()->setText(QString::fromLatin1(c.text));
        returnTo(box);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(c.taken(d.font()));
        EXPECT_EQ(selected, ++expected);
    }
    returnTo(child<QLineEdit>(&d, "examples"));
    EXPECT_TRUE(d.isVisible());
    d.hide();
}

TEST_F(FontDialogTest, GivenListsWithOneOrNoEntry)
{
    const QStringList one{QStringLiteral("Only")};
    zt::QFontDialog withOne(nullptr, "font dialog", true, &one);
    EXPECT_EQ(entries(withOne.familyCombo()), one);
    EXPECT_EQ(withOne.familyCombo()->currentIndex(), 0);

    const QStringList none;
    zt::QFontDialog empty(nullptr, "font dialog", true, &none);
    EXPECT_EQ(empty.familyCombo()->count(), 0);
}

// Family names longer than the box: its list opens wide enough to show each of them whole, in
// the program's usual font and in a large one chosen for the whole program.
TEST_F(FontDialogTest, TheFamilyListShowsLongNamesWhole)
{
    const QStringList longNames{QStringLiteral("fixed"), QStringLiteral("new century schoolbook"),
                                QStringLiteral("bitstream vera sans mono oblique condensed")};
    const QFont before = QApplication::font();
    for (int size : {before.pointSize(), 19}) {
        SCOPED_TRACE(size);
        QFont programFont = before;
        programFont.setPointSize(size);
        QApplication::setFont(programFont);
        zt::QFontDialog d(nullptr, "font dialog", true, &longNames);
        d.show();
        QComboBox* box = d.familyCombo();
        box->showPopup();
        ASSERT_TRUE(apptest::waitFor([box] { return box->view()->isVisible(); }));
        QAbstractItemView* list = box->view();
        for (int row = 0; row < box->count(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QString name = box->itemText(row);
            EXPECT_GE(list->visualRect(index).width(), list->sizeHintForIndex(index).width()) << name.toStdString();
            EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(name)) << name.toStdString();
        }
        box->hidePopup();
    }
    QApplication::setFont(before);
}

// The family box from the server xvfb-run provides.
TEST(FontDialogX11Test, FamiliesFromTheServer)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    apptest::app();
    zt::QFontDialog d(nullptr, "font dialog", true, nullptr);
    const QStringList listed = entries(d.familyCombo());
    ASSERT_FALSE(listed.isEmpty());
    std::vector<std::string> bytes;
    for (const QString& f : listed)
        bytes.push_back(f.toLatin1().toStdString());
    EXPECT_TRUE(std::is_sorted(bytes.begin(), bytes.end()));
    EXPECT_EQ(std::adjacent_find(bytes.begin(), bytes.end()), bytes.end());
    EXPECT_TRUE(listed.contains(QStringLiteral("fixed")));
}
