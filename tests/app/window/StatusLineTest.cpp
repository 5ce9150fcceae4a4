// The status line's texts and what it remembers for a language switch.
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "WindowFixture.h"
#include "language.h"
#include "window/ZoetraWindow.h"

namespace {

// Derives from WindowFixture, so each test gets a fresh window and leaves the language at English.
// The helpers read the two status labels as they stand at that moment.
class StatusLineTest : public apptest::WindowFixture {
protected:
    QString percent() { return window->statusPercentText()->text(); }
    QString info() { return window->statusInfoText()->text(); }
    // The rows carry only a number as their text. The idle status text counts the project view's
    // top-level rows, so adding them here is enough to change what the next stopProgress writes.
    void addProjectRows(int n)
    {
        for (int i = 0; i < n; ++i)
            new QTreeWidgetItem(window->projectView(), QStringList{QString::number(i)});
    }
};

} // namespace

TEST_F(StatusLineTest, IdleTextsFollowTheProjectCount)
{
    EXPECT_EQ(percent(), "0 Projects loaded.");
    EXPECT_EQ(info(), "");
    const struct {
        int rows;
        const char* text;
    } cases[] = {{1, "1 Project loaded."}, {2, "2 Projects loaded."}};
    // Holds the rows added so far, so each case adds only the difference: 0 to 1 adds one row,
    // then 1 to 2 adds one more.
    int have = 0;
    for (const auto& c : cases) {
        addProjectRows(c.rows - have);
        have = c.rows;
        // The count text is written by stopProgress. Without this call the label would still show
        // the previous count.
        window->stopProgress();
        EXPECT_EQ(percent(), c.text);
    }
    window->projectView()->clear();
    window->stopProgress();
    EXPECT_EQ(percent(), "0 Projects loaded.");
}

TEST_F(StatusLineTest, PercentagePrefixAndInfoComposition)
{
    window->startProgress(true);
    EXPECT_EQ(percent(), "0 Percent Complete.");
    window->setStatusPercentage(37);
    EXPECT_EQ(percent(), "37 Percent Complete.");
    EXPECT_EQ(window->statusPercentage(), 37);

    // A prefix wins over the percentage and resets it.
    window->setStatusPercentText(142, true, "2");
    EXPECT_EQ(percent(), "2 Images loaded.");
    EXPECT_EQ(window->statusPercentage(), 0);
    window->setStatusPercentText(142, true, "3");
    EXPECT_EQ(percent(), "3 Images loaded.");
    // With false and an empty argument, only the text of the index is shown, with nothing in front
    // of it.
    window->setStatusPercentText(145, false, "");
    EXPECT_EQ(percent(), "Caching Data ...");

    window->setStatusInfoText(149, "");
    EXPECT_EQ(info(), "Sorting Frames ...");
    // A non-empty argument is put before the text, joined by one space.
    window->setStatusInfoText(149, "Now");
    EXPECT_EQ(info(), "Now Sorting Frames ...");
    window->setSyncInfoText(150);
    EXPECT_EQ(info(), "Showing Project ...");

    // Ending the progress clears the information label and goes back to the project count.
    // startProgress(false) keeps that count text; only true switches to the percentage text.
    window->stopProgress();
    EXPECT_EQ(info(), "");
    EXPECT_EQ(percent(), "0 Projects loaded.");
    window->startProgress(false);
    EXPECT_EQ(percent(), "0 Projects loaded.");
    window->startProgress(true);
    EXPECT_EQ(percent(), "0 Percent Complete.");
}

TEST_F(StatusLineTest, LanguageSwitchShowsTheRememberedTextsAgain)
{
    window->startProgress(true);
    window->setStatusPercentage(12);
    window->setStatusInfoText(148, "");
    // The switch shows the remembered text indexes again, 141 for the percentage and 148 for the
    // information, in German.
    window->languageGerman();
    // The number is not shown again until the next percentage.
    EXPECT_EQ(percent(), localText(141));
    EXPECT_EQ(info(), localText(148));
    window->setStatusPercentage(13);
    EXPECT_EQ(percent(), "13 " + localText(141));

    // The row is added between two stopProgress calls because only the second one counts it,
    // giving the German singular text.
    window->stopProgress();
    addProjectRows(1);
    window->stopProgress();
    EXPECT_EQ(percent(), "1 Projekt geladen.");
    window->languageEnglish();
    EXPECT_EQ(percent(), "1 Project loaded.");
    // A finished operation's information label stays empty.
    EXPECT_EQ(info(), "");
}
