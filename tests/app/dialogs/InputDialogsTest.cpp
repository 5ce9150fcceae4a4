// The four input dialogs: what their entries admit and read back, their texts and layouts, and
// how Return, Escape and the buttons end them.
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "DialogDriver.h"
#include "language.h"
#include "config/ztconfig.h"
#include "dialogs/HelpLauncher.h"
#include "dialogs/NumberEntry.h"
#include "dialogs/ZTInteger.h"
#include "dialogs/ZTListBox.h"
#include "dialogs/ZTNotify.h"
#include "dialogs/ZTRange.h"
#include "dialogs/ZTTimecode.h"

namespace {

using apptest::LanguageGuard;

// Button labels in the order findChildren returns them; the rows compare this against the expected
// left-to-right order.
std::vector<std::string> buttonTexts(const QWidget& dialog)
{
    std::vector<std::string> texts;
    for (auto* b : dialog.findChildren<QPushButton*>())
        texts.push_back(b->text().toStdString());
    return texts;
}

using apptest::button;

// No browser starts: the addresses Help asks for are noted instead.
class InputDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        help::setSpawnForTesting([this](const std::vector<std::string>& argv) {
            // The last argument is the openURL(...) one, so only the address the dialog asked for
            // is recorded.
            helpCalls.push_back(argv.back());
            return pid_t(INT_MAX); // no such child: the launcher's watch ends at once
        });
    }
    void TearDown() override
    {
        // Waits until the launcher has finished with the fake children before the hook is removed.
        apptest::waitFor([] { return help::runningChildren() == 0; });
        help::setSpawnForTesting(nullptr);
    }
    // Every test in the fixture runs in language 0 unless it opens a guard of its own.
    LanguageGuard english{0};
    std::vector<std::string> helpCalls;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Numbers in the entries

TEST(NumberEntryTest, WhatTheEntryAdmitsWhileTyping)
{
    // With bounds 1..100, only whole numbers inside the range are Acceptable. Empty text, a lone
    // sign and out-of-range numbers are Intermediate, so typing can continue. Text that is not a
    // decimal integer, or does not fit 32 bits (2147483648 and beyond), is Invalid.
    const struct {
        const char* text;
        QValidator::State state;
    } rows[] = {
        {"", QValidator::Intermediate},
        {"  ", QValidator::Intermediate},
        {"-", QValidator::Intermediate},
        {" - ", QValidator::Intermediate},
        {"5", QValidator::Acceptable},
        {"100", QValidator::Acceptable},
        {" 42 ", QValidator::Acceptable},
        {"+7", QValidator::Acceptable},
        // Out of range, yet still typeable.
        {"0", QValidator::Intermediate},
        {"150", QValidator::Intermediate},
        {"1500", QValidator::Intermediate},
        {"-5", QValidator::Intermediate},
        {"2147483647", QValidator::Intermediate},
        {"-2147483648", QValidator::Intermediate},
        // No number, or one the callers' 32-bit fields cannot hold.
        {"abc", QValidator::Invalid},
        {"4a", QValidator::Invalid},
        {"--5", QValidator::Invalid},
        {"- 5", QValidator::Invalid},
        {"1.500", QValidator::Invalid},
        {"1,5", QValidator::Invalid},
        {"0x10", QValidator::Invalid},
        {"2147483648", QValidator::Invalid},
        {"-2147483649", QValidator::Invalid},
        {"4294967296", QValidator::Invalid},
        {"99999999999999999999999", QValidator::Invalid},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(numberentry::textState(QString::fromLatin1(row.text), 1, 100), row.state);
    }
    // Arabic-Indic digits are no decimal number here.
    EXPECT_EQ(numberentry::textState(QString::fromUtf8("\u0664\u0662"), 1, 100), QValidator::Invalid);
}

TEST(NumberEntryTest, WhatTheDialogReadsBack)
{
    // Text that does not parse, or does not fit 32 bits, reads back as 0. Surrounding spaces, a
    // plus sign and leading zeros are accepted, so "007" reads as 7.
    const struct {
        const char* text;
        long value;
    } rows[] = {
        {"", 0},       {"  ", 0},       {"-", 0},         {"abc", 0},
        {"42", 42},    {" 42 ", 42},    {"-5", -5},       {"+7", 7},
        {"150", 150},  {"0", 0},        {"007", 7},       {"2147483647", 2147483647L},
        {"-2147483648", -2147483648L},  {"4294967296", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(numberentry::numberFromText(QString::fromLatin1(row.text)), row.value);
    }
}

TEST(NumberEntryTest, WhatAnAnsweredCountChanges)
{
    // A count comes back only for an accepted dialog with a value of at least 1. No upper bound
    // applies, so 10001 is kept, while 0, negative values and a rejected dialog give nullopt.
    const struct {
        int result;
        long value;
        std::optional<long> count;
    } rows[] = {
        {QDialog::Accepted, 5, 5},           {QDialog::Accepted, 1, 1},
        {QDialog::Accepted, 10001, 10001},   {QDialog::Accepted, 0, std::nullopt},
        {QDialog::Accepted, -5, std::nullopt}, {QDialog::Rejected, 5, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(numberentry::acceptedCount(row.result, row.value), row.count);
    }
}

// Keystrokes into the real entry of a 1..100 dialog: refused keys leave no trace.
TEST_F(InputDialogsTest, TypingIntoTheNumberEntry)
{
    // Keys the validator refuses are dropped. So "4a2" shows "42", and the final 6 of 4294967296
    // is refused because 4294967296 no longer fits 32 bits, leaving 429496729.
    const struct {
        const char* typed;
        const char* shown;
        long value;
    } rows[] = {
        {"150", "150", 150},  {"1500", "1500", 1500}, {"-5", "-5", -5},
        {"abc", "", 0},       {"4a2", "42", 42},      {"-", "-", 0},
        {"4294967296", "429496729", 429496729},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        // A fresh dialog for each row; its initial 10 is cleared before typing.
        ZTInteger dialog(nullptr, 193, 10, 1, 100, "Enter Repeats (1..100)");
        auto* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(row.typed));
        EXPECT_EQ(dialog.valueText().toStdString(), row.shown);
        EXPECT_EQ(dialog.value(), row.value);
    }
}

// ---------------------------------------------------------------------------------------------
// Texts, names and layouts

TEST_F(InputDialogsTest, NamesCaptionsAndButtons)
{
    // The settings store handed to the notify dialog.
    QConfig store;
    const struct {
        // Each row builds a new dialog, which the unique_ptr below owns.
        std::function<QDialog*()> make;
        const char* objectName;
        const char* caption;
        std::vector<std::string> buttons;
        // True when the dialog's maximum size is pinned to the size it shows at.
        bool fixedSize;
    } rows[] = {
        {[] { return new ZTInteger(nullptr, 193, 1, 1, 10000, "Enter Repeats (1..10000)"); },
         "integer input dialog", "Number of Repeats", {"Ok", "Cancel", "Help"}, true},
        {[] { return new ZTInteger(nullptr, 155, 50, 1, 100, "Enter Volume (1..100)"); },
         "integer input dialog", "Sound Volume", {"Ok", "Cancel", "Help"}, true},
        {[] { return new ZTListBox(nullptr, 104); },
         "Zoetra range dialog", "Select Compression", {"Ok", "Cancel", "Help"}, false},
        {[] { return new ZTRange(nullptr, 103, 1, 5, 1, 9); },
         "Zoetra range dialog", "Deselect Range", {"Ok", "Cancel", "Help"}, false},
        {[] { return new ZTTimecode(nullptr, 100, 40, false); },
         "timecode dialog", "Global Timecode", {"Accept", "Cancel", "Help"}, true},
        {[&store] { return new ZTNotify(nullptr, 172, 3, "notifyMPEG", &store); },
         "notify dialog", "Zoetra", {"Ok", "Cancel"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.objectName);
        std::unique_ptr<QDialog> dialog(row.make());
        EXPECT_EQ(dialog->objectName(), row.objectName);
        EXPECT_EQ(dialog->windowTitle(), row.caption);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(buttonTexts(*dialog), row.buttons);
        dialog->show();
        const QSize shown = dialog->size();
        // The minimum size follows the layout's minimum for every dialog.
        EXPECT_EQ(dialog->minimumSize(), dialog->layout()->minimumSize());
        if (row.fixedSize) {
            EXPECT_EQ(dialog->maximumSize(), shown);
        } else {
            // Starts at its smallest and may grow.
            EXPECT_EQ(shown, dialog->minimumSize());
            dialog->resize(shown + QSize(100, 100));
            EXPECT_EQ(dialog->size(), shown + QSize(100, 100));
        }
        // The buttons stand in one row below everything else, in the order listed.
        const auto buttons = dialog->findChildren<QPushButton*>();
        // All buttons share one y, and x grows in the order findChildren returns them.
        for (int i = 1; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->y(), buttons[0]->y());
            EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x());
        }
        // Only direct children are checked. bottom() is the last pixel row, so being strictly less
        // than the buttons' y means no overlap.
        for (auto* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible() && !qobject_cast<QPushButton*>(w)) {
                EXPECT_LT(w->geometry().bottom(), buttons[0]->y()) << w->metaObject()->className();
            }
        }
        dialog->hide();
    }
}

TEST_F(InputDialogsTest, GermanTexts)
{
    LanguageGuard german(1);
    ZTRange range(nullptr, 102, 1, 5, 1, 9);
    EXPECT_EQ(range.windowTitle(), "Selektiere Bereich");
    EXPECT_EQ(buttonTexts(range), (std::vector<std::string>{"Ok", "Abbruch", "Hilfe"}));
    auto* grid = range.findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    // The label in grid cell (0,0) reads "Von" in German.
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->text(), "Von");

    ZTTimecode timecode(nullptr, 99, 40, true);
    EXPECT_EQ(buttonTexts(timecode), (std::vector<std::string>{"Ok", "Abbruch", "Hilfe"}));
    // The second label is the readout; 40 ms gives 1000/40 = 25.00.
    EXPECT_EQ(timecode.findChildren<QLabel*>()[1]->text(), "= 25.00 Bilder pro Sekunde");
}

TEST_F(InputDialogsTest, IntegerDialogShowsPromptAboveTheNumber)
{
    // Caption 232, initial value 25, bounds 1..1000 and the prompt text.
    ZTInteger dialog(nullptr, 232, 25, 1, 1000, "Enter fps (1..1000)");
    auto* label = dialog.findChild<QLabel*>();
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_TRUE(label && edit);
    EXPECT_EQ(label->text(), "Enter fps (1..1000)");
    EXPECT_EQ(edit->text(), "25");
    EXPECT_EQ(dialog.value(), 25);
    // Found by its object name among the entry's children, and it must be the validator the entry
    // actually uses.
    auto* validator = edit->findChild<QValidator*>(QStringLiteral("validator"));
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(edit->validator(), validator);
    dialog.show();
    EXPECT_LT(label->geometry().bottom(), edit->y());
}

TEST_F(InputDialogsTest, RangeDialogRowsAndFocus)
{
    // From 3 and To 7, both held to the bounds 1..9.
    ZTRange dialog(nullptr, 102, 3, 7, 1, 9);
    auto* grid = dialog.findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->spacing(), 10);
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->text(), "From");
    EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(1, 0)->widget())->text(), "To");
    auto* fromEdit = qobject_cast<QLineEdit*>(grid->itemAtPosition(0, 1)->widget());
    auto* toEdit = qobject_cast<QLineEdit*>(grid->itemAtPosition(1, 1)->widget());
    ASSERT_TRUE(fromEdit && toEdit);
    EXPECT_EQ(fromEdit->text(), "3");
    EXPECT_EQ(toEdit->text(), "7");
    // Each entry has a validator of its own over the same bounds.
    ASSERT_TRUE(fromEdit->validator() && toEdit->validator());
    // Two separate validator objects over the same bounds.
    EXPECT_NE(fromEdit->validator(), toEdit->validator());
    for (auto* edit : {fromEdit, toEdit}) {
        // One shared cursor position serves all three checks.
        int pos = 0;
        QString nine = QStringLiteral("9"), ten = QStringLiteral("10"), x = QStringLiteral("x");
        EXPECT_EQ(edit->validator()->validate(nine, pos), QValidator::Acceptable);
        EXPECT_EQ(edit->validator()->validate(ten, pos), QValidator::Intermediate);
        EXPECT_EQ(edit->validator()->validate(x, pos), QValidator::Invalid);
    }

    // run.result holds the dialog's exec result and run.closedByDriver whether the driver's
    // actions ended the dialog.
    const auto run = apptest::execDriven(dialog, [&](QDialog& d) {
        EXPECT_EQ(d.focusWidget(), fromEdit);
        // From greater than To comes back as typed.
        fromEdit->clear();
        // 8 and 2 are typed so that From is greater than To; nothing reorders them.
        QTest::keyClicks(fromEdit, "8");
        toEdit->clear();
        QTest::keyClicks(toEdit, "2");
        QTest::mouseClick(button(d, "Ok"), Qt::LeftButton);
    });
    EXPECT_EQ(run.result, QDialog::Accepted);
    EXPECT_EQ(dialog.from(), 8);
    EXPECT_EQ(dialog.to(), 2);
}

TEST_F(InputDialogsTest, ListBoxKeepsInsertionOrderAndShowsEightLines)
{
    ZTListBox dialog(nullptr, 105);
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
    // An empty list has no selection, reported as -1.
    EXPECT_EQ(dialog.selection(), -1);
    const char* names[] = {"RLE8", "Full Frame", "Delta"};
    for (const char* n : names)
        dialog.addEntry(QString::fromLatin1(n));
    ASSERT_EQ(list->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->item(i)->text(), names[i]);
    EXPECT_EQ(dialog.selection(), -1);
    list->setCurrentRow(2);
    EXPECT_EQ(dialog.selection(), 2);
    // Clearing the current row brings the selection back to -1.
    list->setCurrentRow(-1);
    EXPECT_EQ(dialog.selection(), -1);

    for (int i = 3; i < 9; ++i)
        dialog.addEntry(QStringLiteral("Codec %1").arg(i));
    dialog.show();
    // bottom() is inclusive, so viewport - 1 is the last visible pixel row. The eighth item (index
    // 7) ends inside it and the ninth goes past it.
    const int viewport = list->viewport()->height();
    // Eight whole lines fit, the ninth does not.
    EXPECT_LE(list->visualItemRect(list->item(7)).bottom(), viewport - 1);
    EXPECT_GT(list->visualItemRect(list->item(8)).bottom(), viewport - 1);
    const int heightBefore = list->height();
    const int widthBefore = list->width();
    // Growing the dialog by 50 by 200 pixels leaves the list's height and width unchanged.
    dialog.resize(dialog.width() + 50, dialog.height() + 200);
    EXPECT_EQ(list->height(), heightBefore);
    // Centred at its own width, not stretched.
    EXPECT_EQ(list->width(), widthBefore);
    // A tolerance of one pixel covers the integer rounding of both centres.
    EXPECT_LE(std::abs(list->geometry().center().x() - dialog.rect().center().x()), 1);
}

// A long entry widens the list instead of bringing up a horizontal scroll bar, which would
// hide part of the eighth line.
TEST_F(InputDialogsTest, ListBoxWidensToALongEntry)
{
    ZTListBox dialog(nullptr, 104);
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const QString longName = QStringLiteral("Uncompressed 8-bit palette frames, rows in reverse order");
    dialog.addEntry(QStringLiteral("RLE8"));
    dialog.addEntry(longName);
    for (int i = 2; i < 9; ++i)
        dialog.addEntry(QStringLiteral("Codec %1").arg(i));
    dialog.show();
    // Measurements wait until the list is shown, once its width has been worked out.
    ASSERT_TRUE(apptest::waitFor([&] { return list->isVisible(); }));
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // The viewport is at least as wide as the long name's advance, so the name shows whole without
    // scrolling.
    EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(longName));
    const int viewport = list->viewport()->height();
    EXPECT_LE(list->visualItemRect(list->item(7)).bottom(), viewport - 1);
}

// Ok gives the entry the user highlighted, and -1 when none was picked: the list makes its first
// entry current by itself when it gets the keyboard, but that is no choice.
TEST_F(InputDialogsTest, ListBoxOkGivesTheHighlightedEntryOrNone)
{
    const struct {
        const char* what;
        int clickRow; // -1: no click
        int expected;
    } cases[] = {{"the second entry clicked", 1, 1}, {"nothing picked", -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZTListBox dialog(nullptr, 104);
        for (const char* n : {"A", "B", "C"})
            dialog.addEntry(QString::fromLatin1(n));
        auto* list = dialog.findChild<QListWidget*>();
        const auto run = apptest::execDriven(dialog, [&](QDialog& d) {
            // Focus alone makes the first row current, which must not count as a choice.
            list->setFocus();
            if (c.clickRow >= 0)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(c.clickRow)).center());
            QTest::mouseClick(button(d, "Ok"), Qt::LeftButton);
        });
        EXPECT_EQ(run.result, QDialog::Accepted);
        EXPECT_EQ(dialog.selection(), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// The timecode dialog

TEST(TimecodeTest, Readout)
{
    // Up to 1000 ms the readout shows 1000/ms frames per second, cut (not rounded) to two
    // decimals: 7 gives 142.857 and shows 142.85, 67 gives 14.925 and shows 14.92. Above 1000 ms
    // it shows the seconds, cut to one decimal: 1999 shows 1.9. 0 ms leaves only "= ".
    LanguageGuard english(0);
    const struct {
        int ms;
        const char* text;
    } rows[] = {
        {0, "= "},
        {1, "= 1000.00 frames per second"},
        {3, "= 333.33 frames per second"},
        {7, "= 142.85 frames per second"},
        {40, "= 25.00 frames per second"},
        {67, "= 14.92 frames per second"},
        {100, "= 10.00 frames per second"},
        {101, "= 9.90 frames per second"},
        {999, "= 1.00 frames per second"},
        {1000, "= 1.00 frames per second"},
        {1001, "= frame every 1.0 seconds"},
        {1500, "= frame every 1.5 seconds"},
        {1999, "= frame every 1.9 seconds"},
        {25050, "= frame every 25.0 seconds"},
        {1000000, "= frame every 1000.0 seconds"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ms);
        EXPECT_EQ(timecode::readout(row.ms).toStdString(), row.text);
    }
}

// Clamps a long to the spin range 1..1000000: LONG_MIN gives 1 and 4294967296 gives 1000000, with
// no wrap to a small value.
TEST(TimecodeTest, InitialTimeHeldToTheSpinRange)
{
    const struct {
        long given;
        int shown;
    } rows[] = {
        {LONG_MIN, 1}, {-5, 1},           {0, 1},           {1, 1},
        {100, 100},    {1000000, 1000000}, {1000001, 1000000}, {4294967296L, 1000000}, {LONG_MAX, 1000000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(timecode::spinValue(row.given), row.shown);
    }
}

TEST_F(InputDialogsTest, TimecodeDialogLinesAndReadout)
{
    const struct {
        long initial;
        bool local;
        int spin;
        std::vector<std::string> lines;
    } rows[] = {
        {100, false, 100,
         {"Enter timecode in milliseconds", "= 10.00 frames per second", "Global timecodes affect all",
          "frames of the project."}},
        {0, true, 1,
         {"Enter timecode in milliseconds", "= 1000.00 frames per second", "Local timecodes only affect",
          "the selected frames."}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.initial);
        // Caption 99 for a local timecode and 100 for a global one, matching their help pages.
        ZTTimecode dialog(nullptr, row.local ? 99 : 100, row.initial, row.local);
        auto* spin = dialog.findChild<QSpinBox*>();
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 1000000);
        EXPECT_EQ(spin->value(), row.spin);
        EXPECT_EQ(dialog.value(), row.spin);
        std::vector<std::string> lines;
        // Direct-child labels in creation order: the prompt, the readout, then the two note lines.
        for (auto* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            lines.push_back(label->text().toStdString());
        EXPECT_EQ(lines, row.lines);
        // Top to bottom in that order, the spin box below the first line.
        dialog.show();
        const auto labels = dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        EXPECT_LT(labels[0]->geometry().bottom(), spin->y());
        EXPECT_LT(spin->geometry().bottom(), labels[1]->y());
        // At least 20 pixels separate the readout from the first note line.
        EXPECT_GE(labels[2]->y() - labels[1]->geometry().bottom(), 20);
        EXPECT_LT(labels[2]->geometry().bottom(), labels[3]->y());
    }
}

TEST_F(InputDialogsTest, TimecodeReadoutFollowsTheSpinBox)
{
    ZTTimecode dialog(nullptr, 99, 40, true);
    auto* spin = dialog.findChild<QSpinBox*>();
    auto* readout = dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)[1];
    const auto run = apptest::execDriven(dialog, [&](QDialog& d) {
        // Setting the value updates the readout at once: 1500 ms gives 1.5 seconds per frame.
        spin->setValue(1500);
        EXPECT_EQ(readout->text(), "= frame every 1.5 seconds");
        // Selecting all the text first makes the typed 7 replace it instead of making 15007.
        spin->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(spin, "7");
        EXPECT_EQ(readout->text(), "= 142.85 frames per second");
        QTest::mouseClick(button(d, "Accept"), Qt::LeftButton);
    });
    EXPECT_EQ(run.result, QDialog::Accepted);
    // After Accept, value() gives the spin box's value.
    EXPECT_EQ(dialog.value(), 7);
}

// ---------------------------------------------------------------------------------------------
// Ending the dialogs

TEST_F(InputDialogsTest, ReturnAndEscape)
{
    QConfig store;
    enum Key { Return, Escape };
    const struct {
        const char* name;
        std::function<QDialog*()> make;
        Key key;
        // When set, that button receives the focus and the key.
        const char* focusButton; // null: the key goes to the dialog's focus widget
        // A result of 0 means rejected and 1 means accepted.
        bool closes;
        int result;
    } rows[] = {
        // No default button: Return leaves the number dialog open.
        {"integer return", [] { return new ZTInteger(nullptr, 193, 5, 1, 10000, "?"); }, Return, nullptr, false, 0},
        {"integer return on Cancel", [] { return new ZTInteger(nullptr, 193, 5, 1, 10000, "?"); }, Return, "Cancel", false, 0},
        {"integer escape", [] { return new ZTInteger(nullptr, 193, 5, 1, 10000, "?"); }, Escape, nullptr, true, 0},
        {"range return", [] { return new ZTRange(nullptr, 102, 1, 2, 1, 9); }, Return, nullptr, true, 1},
        // Ok stays the only default, whichever button has the focus.
        {"range return on Cancel", [] { return new ZTRange(nullptr, 102, 1, 2, 1, 9); }, Return, "Cancel", true, 1},
        {"range return on Help", [] { return new ZTRange(nullptr, 102, 1, 2, 1, 9); }, Return, "Help", true, 1},
        {"range escape", [] { return new ZTRange(nullptr, 102, 1, 2, 1, 9); }, Escape, nullptr, true, 0},
        {"list return", [] { return new ZTListBox(nullptr, 104); }, Return, nullptr, true, 1},
        {"list escape", [] { return new ZTListBox(nullptr, 104); }, Escape, nullptr, true, 0},
        {"timecode return", [] { return new ZTTimecode(nullptr, 100, 40, false); }, Return, nullptr, true, 1},
        {"timecode return on Cancel", [] { return new ZTTimecode(nullptr, 100, 40, false); }, Return, "Cancel", true, 1},
        {"timecode escape", [] { return new ZTTimecode(nullptr, 100, 40, false); }, Escape, nullptr, true, 0},
        {"notice return", [&store] { return new ZTNotify(nullptr, 172, 3, "k", &store); }, Return, nullptr, false, 0},
        {"notice escape", [&store] { return new ZTNotify(nullptr, 172, 3, "k", &store); }, Escape, nullptr, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QDialog> dialog(row.make());
        const auto run = apptest::execDriven(*dialog, [&](QDialog& d) {
            // Without a named button, the key goes to whatever widget has the focus when the
            // dialog opens.
            QWidget* target = d.focusWidget();
            if (row.focusButton) {
                target = button(d, row.focusButton);
                ASSERT_NE(target, nullptr);
                target->setFocus();
            }
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, row.key == Return ? Qt::Key_Return : Qt::Key_Escape);
        });
        // closes false means the key left the dialog open.
        EXPECT_EQ(run.closedByDriver, row.closes);
        EXPECT_EQ(run.result, row.result);
    }
    // Neither key made the notify dialog write its setting to the store.
    EXPECT_FALSE(store.hasKey("k"));
    // No row's Return triggered Help, not even the row with Help focused.
    EXPECT_TRUE(helpCalls.empty());
}

TEST_F(InputDialogsTest, IntegerOkCancelAndClose)
{
    const struct {
        const char* typed; // null: leave the entry as it is
        const char* press; // a button, or null to close the window
        int result;
        long value;
    } rows[] = {
        {"150", "Ok", QDialog::Accepted, 150},
        {"", "Ok", QDialog::Accepted, 0},
        {nullptr, "Ok", QDialog::Accepted, 5},
        {"7", "Cancel", QDialog::Rejected, 7},
        {"7", nullptr, QDialog::Rejected, 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed ? row.typed : "(untouched)");
        ZTInteger dialog(nullptr, 193, 5, 1, 100, "Enter Repeats (1..100)");
        auto* edit = dialog.findChild<QLineEdit*>();
        const auto run = apptest::execDriven(dialog, [&](QDialog& d) {
            if (row.typed) {
                edit->clear();
                QTest::keyClicks(edit, QString::fromLatin1(row.typed));
            }
            if (row.press)
                QTest::mouseClick(button(d, row.press), Qt::LeftButton);
            else
                d.close();
        });
        EXPECT_TRUE(run.closedByDriver);
        EXPECT_EQ(run.result, row.result);
        EXPECT_EQ(dialog.value(), row.value);
    }
}

TEST_F(InputDialogsTest, HelpShowsTheCaptionsPageAndKeepsTheDialogOpen)
{
    const struct {
        std::function<QDialog*()> make;
        const char* help;
        const char* url; // null: no page
    } rows[] = {
        {[] { return new ZTInteger(nullptr, 193, 1, 1, 9, "?"); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-13114"},
        {[] { return new ZTInteger(nullptr, 155, 1, 1, 9, "?"); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-3095"},
        {[] { return new ZTInteger(nullptr, 232, 1, 1, 9, "?"); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-13112"},
        {[] { return new ZTListBox(nullptr, 104); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-2004"},
        {[] { return new ZTListBox(nullptr, 105); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-2006"},
        {[] { return new ZTRange(nullptr, 102, 1, 1, 1, 9); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-2003"},
        {[] { return new ZTRange(nullptr, 103, 1, 1, 1, 9); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-2005"},
        {[] { return new ZTTimecode(nullptr, 100, 1, false); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-3101"},
        {[] { return new ZTTimecode(nullptr, 99, 1, true); }, "Help", "file:///usr/local/Zoetra/doc/zoetr.htm#RES-3100"},
        // Captions without a page: a working dialog whose Help does nothing.
        {[] { return new ZTInteger(nullptr, 101, 1, 1, 9, "?"); }, "Help", nullptr},
        {[] { return new ZTTimecode(nullptr, 101, 1, true); }, "Help", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url ? row.url : "no page");
        // Cleared for each row so the size check sees only this dialog's requests.
        helpCalls.clear();
        std::unique_ptr<QDialog> dialog(row.make());
        const auto run = apptest::execDriven(*dialog, [&](QDialog& d) {
            QTest::mouseClick(button(d, row.help), Qt::LeftButton);
            // Help must leave the dialog open and visible.
            EXPECT_TRUE(d.isVisible());
        });
        EXPECT_FALSE(run.closedByDriver);
        if (row.url) {
            ASSERT_EQ(helpCalls.size(), 1u);
            // The recorded argument is exactly the address wrapped in openURL(...).
            EXPECT_EQ(helpCalls[0], std::string("openURL(") + row.url + ")");
        } else {
            EXPECT_TRUE(helpCalls.empty());
        }
    }
}

TEST_F(InputDialogsTest, GermanHelpPage)
{
    LanguageGuard german(1);
    ZTRange dialog(nullptr, 102, 1, 1, 1, 9);
    // Calls the slot directly, without showing the dialog.
    dialog.slotHelp();
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0], "openURL(file:///usr/local/Zoetra/doc/zoetrg.htm#RES-2003)");
}
