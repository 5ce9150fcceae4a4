// The notice: its lines, and when Ok stores the key that lets the caller leave it out.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "DialogDriver.h"
#include "language.h"
#include "config/ztconfig.h"
#include "dialogs/ZTNotify.h"

namespace {

using apptest::button;

// Tests the ZTNotify notice, built with a message count, a config key and a store. SetUp brings up
// the application and forces the global language to 0 so the English texts below match; TearDown
// puts the earlier language back. The tests check that the check box, the message labels and the
// buttons stand in that order, that long lines wrap to fit within 800 pixels in both languages,
// that a count of zero leaves only the box and the buttons, and which ways of closing store the
// key.
class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        oldLanguage = language;
        language = 0;
    }
    void TearDown() override { language = oldLanguage; }

    // Supplies the rc file path that the store test writes to and reads back.
    apptest::TempHome home;
    int oldLanguage = 0;
};

} // namespace

TEST_F(NotifyTest, MessageLinesStandUnderTheCheckBox)
{
    QConfig store;
    // The count 3 gives the three labels checked below; the count-zero test shows it drives the
    // number of labels.
    ZTNotify notice(nullptr, 172, 3, "notifyMPEG", &store);
    auto* box = notice.findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Show this message next time");
    EXPECT_FALSE(box->isChecked());
    const auto labels = notice.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0]->text(), "An MPEG animation has been selected.");
    EXPECT_TRUE(labels[1]->text().startsWith("Please note that the MPEG support inside Zoetra"));
    EXPECT_EQ(labels[2]->text(), "");

    // Shown so the layout assigns the final geometries compared below.
    notice.show();
    EXPECT_LT(box->geometry().bottom(), labels[0]->y());
    EXPECT_LT(labels[0]->geometry().bottom(), labels[1]->y());
    EXPECT_LT(labels[1]->geometry().bottom(), labels[2]->y());
    // The empty last text still takes a line before the buttons.
    EXPECT_GT(labels[2]->height(), 0);
    EXPECT_LT(labels[2]->geometry().bottom(), button(notice, "Ok")->y());
}

// The second line of the stream notice is over 200 characters long: on one line it would make
// the notice wider than a 1024-pixel screen. It wraps, and every word of it still shows.
TEST_F(NotifyTest, LongLinesWrapSoTheNoticeFitsTheScreen)
{
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        // Switches the global language for this iteration only, so both languages' texts must
        // wrap.
        apptest::LanguageGuard guard(lang);
        QConfig store;
        ZTNotify notice(nullptr, 172, 3, "notifyMPEG", &store);
        notice.show();
        // 800 pixels leaves room on a 1024-pixel screen.
        EXPECT_LE(notice.width(), 800);
        const auto labels = notice.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 3);
        EXPECT_TRUE(labels[1]->wordWrap());
        // A height at least what the wrapped text needs at this width means no wrapped line is cut
        // off.
        EXPECT_GE(labels[1]->height(), labels[1]->heightForWidth(labels[1]->width()));
        // At least three line spacings proves the long line really broke into several.
        EXPECT_GE(labels[1]->height(), 3 * labels[1]->fontMetrics().lineSpacing());
        // The short first line stays one line, whole.
        EXPECT_FALSE(labels[0]->wordWrap());
        EXPECT_GE(labels[0]->width(), labels[0]->fontMetrics().horizontalAdvance(labels[0]->text()));
        EXPECT_LT(labels[1]->geometry().bottom(), labels[2]->y());
        EXPECT_LT(labels[2]->geometry().bottom(), button(notice, "Ok")->y());
    }
}

TEST_F(NotifyTest, CountZeroLeavesTheBoxAndTheButtons)
{
    QConfig store;
    ZTNotify notice(nullptr, 172, 0, "notifyMPEG", &store);
    EXPECT_TRUE(notice.findChildren<QLabel*>().isEmpty());
    EXPECT_NE(notice.findChild<QCheckBox*>(), nullptr);
    // Ok and Cancel remain even with no message lines.
    EXPECT_EQ(notice.findChildren<QPushButton*>().size(), 2);
}

TEST_F(NotifyTest, OkWithTheBoxUntickedStoresTheKey)
{
    enum Action { Ok, Cancel, Escape, Return, Close };
    const struct {
        const char* name;
        bool tick;
        Action action;
        int result;
        bool stored;
    } rows[] = {
        {"ok unticked", false, Ok, QDialog::Accepted, true},
        {"ok ticked", true, Ok, QDialog::Accepted, false},
        {"cancel unticked", false, Cancel, QDialog::Rejected, false},
        {"cancel ticked", true, Cancel, QDialog::Rejected, false},
        {"escape", false, Escape, QDialog::Rejected, false},
        {"close", false, Close, QDialog::Rejected, false},
        // Return presses nothing: the notice stays until the driver closes it.
        {"return", false, Return, QDialog::Rejected, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Removing the rc file keeps an earlier row's write from counting as this row's stored
        // key.
        QFile::remove(home.rcFile());
        const QByteArray path = QFile::encodeName(home.rcFile());
        {
            // The braces end the store's life before the file is read, since the store writes the
            // file when it goes away.
            QConfig store(path.constData());
            ZTNotify notice(nullptr, 172, 3, "notifyMPEG", &store);
            auto* box = notice.findChild<QCheckBox*>();
            // Runs the notice modally while the lambda drives it, and reports the result and
            // whether the driver's action closed it.
            const auto run = apptest::execDriven(notice, [&](QDialog& d) {
                if (row.tick)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
                EXPECT_EQ(box->isChecked(), row.tick);
                switch (row.action) {
                case Ok: QTest::mouseClick(button(d, "Ok"), Qt::LeftButton); break;
                case Cancel: QTest::mouseClick(button(d, "Cancel"), Qt::LeftButton); break;
                case Escape: QTest::keyClick(&d, Qt::Key_Escape); break;
                case Return: QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Return); break;
                case Close: d.close(); break;
                }
            });
            // Only Return leaves the notice open, so the driver has to close it itself.
            EXPECT_EQ(run.closedByDriver, row.action != Return);
            EXPECT_EQ(run.result, row.result);
            // Only Ok with the box unticked stores the key, which is what lets the caller leave
            // the notice out next time.
            EXPECT_EQ(store.hasKey("notifyMPEG"), row.stored);
            if (row.stored) {
                EXPECT_EQ(store.readEntry("notifyMPEG"), "true");
            }
        }
        // What the store wrote when it went away.
        QFile file(home.rcFile());
        // A missing file gives empty content, so the contains check fails exactly when nothing was
        // stored.
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        EXPECT_EQ(content.contains("notifyMPEG=true\n"), row.stored) << content.constData();
    }
}
