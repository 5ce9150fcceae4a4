// The about box: layout, the picture window and the credits scroll.
#include <cstdlib>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "language.h"
#include "dialogs/ProductInfoDialog.h"
#include "pictures/Pictures.h"

namespace {

// Returns the first label whose text matches exactly, or nullptr.
QLabel* labelWithText(QWidget* parent, const QString& text)
{
    for (auto* l : parent->findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    return nullptr;
}

QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    for (auto* b : parent->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(ProductInfoDialogTest, Layout)
{
    apptest::app();
    ProductInfoDialog dialog(nullptr, 0);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "product info dialog");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The box encloses its children, none of them wider than the picture panel.
    for (auto* l : dialog.findChildren<QLabel*>()) {
        if (l->isVisible()) {
            EXPECT_LE(l->geometry().right(), 401) << l->text().toStdString();
        }
    }
    // The dialog is 402 wide: the 400-pixel picture plus a one-pixel edge on each side. The
    // 226-pixel panel therefore shows 224 rows of the picture.
    EXPECT_EQ(dialog.size(), QSize(402, 330));
    EXPECT_EQ(dialog.picturePanel()->geometry(), QRect(0, 0, 402, 226));
    EXPECT_EQ(dialog.picture().size(), QSize(400, 1000));
    EXPECT_EQ(dialog.font().family(), "Times");
    EXPECT_EQ(dialog.font().pointSize(), 8);

    QLabel* version = labelWithText(&dialog, "2.06");
    ASSERT_NE(version, nullptr);
    // y = 231 is five pixels below the panel's bottom at 226.
    EXPECT_EQ(version->y(), 231);
    // The label is centred over the picture's 400-pixel width.
    EXPECT_EQ(version->x(), (400 - version->width()) / 2);
    QLabel* upper = labelWithText(&dialog, localText(126));
    QLabel* lower = labelWithText(&dialog, localText(125));
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->y(), 231 + version->height() + 5);
    EXPECT_EQ(lower->y(), upper->y() + upper->height() + 13);
    EXPECT_EQ(lower->x(), (400 - lower->width()) / 2);

    QPushButton* credits = buttonWithText(&dialog, "Credits");
    QPushButton* close = buttonWithText(&dialog, "Close");
    ASSERT_TRUE(credits && close);
    // Each button is its size hint grown by 20 by 8, and Close matches Credits in size.
    EXPECT_EQ(credits->size(), credits->sizeHint() + QSize(20, 8));
    EXPECT_EQ(close->size(), credits->size());
    EXPECT_EQ(credits->x(), 50);
    // Row 329 is the last row of the 330-pixel dialog, so both buttons sit on its bottom edge.
    EXPECT_EQ(credits->geometry().bottom(), 329);
    EXPECT_EQ(close->geometry().right(), 349);
    EXPECT_EQ(close->geometry().bottom(), 329);
    EXPECT_TRUE(close->isDefault());
    QLabel* countdown = labelWithText(&dialog, "5");
    ASSERT_NE(countdown, nullptr);
    EXPECT_FALSE(countdown->isVisible());
}

TEST(ProductInfoDialogTest, PanelShowsTheTopOfThePictureInsideItsEdge)
{
    apptest::app();
    ProductInfoDialog dialog(nullptr, 0);
    dialog.show();
    const QImage shown = dialog.picturePanel()->grab().toImage();
    const QImage picture = dialog.picture().toImage();
    // Each picture point shows up one pixel right and one down, inside the edge; row 223 is the
    // last of the 224 visible rows.
    for (const QPoint p : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 223), QPoint(200, 100), QPoint(399, 223)})
        EXPECT_EQ(shown.pixel(p + QPoint(1, 1)), picture.pixel(p)) << p.x() << "," << p.y();
}

// The credits the scroll shows: below the title, fourteen rows of two lines (a part of the
// program, then who wrote it), 50 pixels apart from row 260 on. Each line must hold pixels that
// stand out from the background, which has one colour across each row.
TEST(ProductInfoDialogTest, CreditRowsHoldText)
{
    apptest::app();
    const QImage picture = pictures::about().toImage();
    ASSERT_EQ(picture.size(), QSize(400, 1000));
    // Counts pixels in columns 1 to 399 whose red, green and blue differences from column 0 of the
    // same row sum to more than 120. For example, a (50, 50, 50) pixel on a (0, 0, 0) background
    // gives 150 and is counted.
    auto textPixels = [&](int top, int height) {
        int count = 0;
        for (int y = top; y < top + height; ++y) {
            const QColor background = picture.pixelColor(0, y);
            for (int x = 1; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                        + std::abs(c.blue() - background.blue()) > 120)
                    ++count;
            }
        }
        return count;
    };
    // Between the film strip under the title and the first row the background stays empty.
    EXPECT_EQ(textPixels(225, 30), 0);
    for (int row = 0; row < 14; ++row) {
        SCOPED_TRACE(row);
        // Row 13 starts at y = 910, and its two lines end at 951, inside the 1000-pixel picture.
        const int y = 260 + row * 50;
        EXPECT_GT(textPixels(y, 22), 50);
        EXPECT_GT(textPixels(y + 22, 20), 50);
    }
}

TEST(ProductInfoDialogTest, CreditsScrollsThroughTheWholePictureOnce)
{
    apptest::app();
    ProductInfoDialog dialog(nullptr, 0);
    dialog.show();
    QPushButton* credits = buttonWithText(&dialog, "Credits");
    ASSERT_NE(credits, nullptr);
    bool seenDisabled = false, seenScrolling = false;
    // The credits click does not return until the scroll is over, so this timer fires during the
    // scroll, while the button is disabled.
    QTimer::singleShot(0, [&] {
        seenDisabled = !credits->isEnabled();
        seenScrolling = dialog.isScrolling();
        // A second press while the scroll runs does nothing.
        credits->click();
    });
    credits->click();
    EXPECT_TRUE(seenDisabled);
    EXPECT_TRUE(seenScrolling);
    // 775 steps cover the offsets 0 through 774.
    EXPECT_EQ(dialog.scrollSteps(), 775);
    EXPECT_EQ(dialog.lastScrollOffset(), 774);
    EXPECT_TRUE(credits->isEnabled());
    EXPECT_FALSE(dialog.isScrolling());
}

TEST(ProductInfoDialogTest, CloseDuringTheScrollEndsTheDialog)
{
    apptest::app();
    ProductInfoDialog dialog(nullptr, 0);
    // Both timers fire once exec runs its event loop; the Close click at 5 ms arrives while the
    // scroll started by Credits is running.
    QTimer::singleShot(0, [&] { buttonWithText(&dialog, "Credits")->click(); });
    QTimer::singleShot(5, [&] { buttonWithText(&dialog, "Close")->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.scrollSteps(), 775);
}
