/*
 * Tests the three numbered text tables, menu, local and what's-this, under the global language,
 * where 0 gives English and any other value gives German. The cases pin exact bytes, the count of
 * non-empty texts in each table, empty texts outside each range, the QString wrappers, and the
 * menu accelerators and shortcuts. TearDown sets the language back to 0 after every test.
 */
#include <climits>
#include <cstring>
#include <string>

#include <QKeySequence>

#include <gtest/gtest.h>

#include "language.h"

namespace {

// Restores the language the other tests expect.
class TextTables : public ::testing::Test {
protected:
    // language is a global read by every lookup, so a test that leaves it at 1 would change the
    // answers in later tests.
    void TearDown() override { language = 0; }
};

enum class Table { Menu, Local, WhatsThis };

const char* text(Table table, int n)
{
    // The switch covers every enumerator, so the return after it is reached only for a value
    // outside the enum.
    switch (table) {
    case Table::Menu: return menutext(n);
    case Table::Local: return localtext(n);
    case Table::WhatsThis: return whatsthistext(n);
    }
    return nullptr;
}

struct Sample {
    Table table;
    int n;
    const char* english;
    const char* german;
};

// Exact bytes: blanks at either end, ISO 8859-1 letters, line feeds, inner quotes, empty texts.
const Sample kSamples[] = {
    {Table::Local, 33, "Unknown File Format", "Unbekanntes Dateiformat"},
    {Table::Local, 0, "Video Editor", "Zoetra Video Editor"},
    {Table::Menu, 0, "&File", "&Datei"},
    {Table::Menu, 1, "&Open...", "&\326ffnen..."},
    {Table::Menu, 2, "&Close", "Schlie\337e&n"},
    {Table::Menu, 36, "by Size", "nach Gr\366\337e"},
    {Table::Menu, 50, "Repeats: ", "Wiederholungen:"},
    {Table::Menu, 53, "Volume: ", "Lautst\344rke:"},
    {Table::Menu, 77, "Save Animation as", "Save Animation as"},
    {Table::Menu, 97, "60 fps", "60 bps"},
    {Table::Menu, 112, "Timed Audio", "Synchron Audio"},
    {Table::Menu, 75, "", ""},
    {Table::Menu, 113, "", ""},
    {Table::Local, 37, "Loading an ", "Lade eine "},
    {Table::Local, 38, " Animation", " Animation"},
    {Table::Local, 73, " (plus Sound)", " (mit Sound)"},
    {Table::Local, 76, "Width: ", "Breite:"},
    {Table::Local, 156, "Enter Volume (", "Lautst\344rke eingeben ("},
    {Table::Local, 174, "", ""},
    {Table::Local, 24, "", ""},
    {Table::Local, 97, "", ""},
    {Table::Local, 138, "", ""},
    {Table::Local, 224, " fps", " bps"},
    {Table::Local, 227, "Cannot show help screen, because there is no Netscape running",
     "Kann Hilfe nicht anzeigen, weil kein Netscape l\344uft"},
    {Table::Local, 234,
     "The program needs root rights at startup\nto enable DGA (fullscreen) mode.\nMake the executable SUID Root.\nFullscreen mode disabled.",
     "Das Programm braucht beim Start Superuser-Rechte,\n um den DGA-Modus (Vollbildmodus) einschalten zu k\366nnen.\nDer DGA-Modus wurde abgeschaltet."},
    {Table::Local, 238,
     "Fullscreen mode at 8bpp is not supported.\nChange the color depth of your X server to 16bpp or more.\n",
     "Der Vollbildmodus ben\366tigt eine gr\366\337ere Farbtiefe des Bildschirms.\nBitte stellen Sie Ihren X Server auf 16bpp oder mehr ein."},
    {Table::WhatsThis, 2, "Opens the save window. The All Frames item of The Save Window will be checked. ",
     "\326ffnet das Speicherfenster. Die Option \"Alle Bilder\" im Speicherfenster ist dann vorselektiert. Diese kann nat\374rlich sp\344ter noch ver\344ndert werden."},
    {Table::WhatsThis, 3,
     "Copies the currently selected frame image into the clipboard. \n\nThe quality of this operation is dependent on your video mode, high / true color displays give better results.",
     "Kopiert das aktuelle Bild in die Zwischenablage.\n\nDie Qualit\344t des kopierten Bildes ist abh\344ngig von der Farbtiefe Ihrer aktuellen Oberfl\344che. 16 / 24 bit Farbtiefe ergeben wesentlich bessere Ergebnisse als 8 bit."},
    {Table::WhatsThis, 17, "Opens the Video Preview window. ", "Spielt das aktuelle Projekt ab. "},
};

TEST_F(TextTables, SampleTextsInBothLanguages)
{
    // The language is set before each lookup, so each sample is checked in both languages
    // regardless of the order of kSamples.
    for (const Sample& s : kSamples) {
        language = 0;
        EXPECT_STREQ(text(s.table, s.n), s.english) << "table " << int(s.table) << " no. " << s.n;
        language = 1;
        EXPECT_STREQ(text(s.table, s.n), s.german) << "table " << int(s.table) << " no. " << s.n;
    }
}

TEST_F(TextTables, EveryValueOtherThanZeroIsGerman)
{
    // Negative values and INT_MAX also select German: only 0 means English.
    for (int value : {1, 2, -1, INT_MAX}) {
        language = value;
        EXPECT_STREQ(localtext(33), "Unbekanntes Dateiformat") << value;
    }
    language = 0;
    EXPECT_STREQ(localtext(33), "Unknown File Format");
}

TEST_F(TextTables, QtTextsAreLatin1)
{
    language = 1;
    // The table holds the byte \326, which must come out as U+00D6. A Latin-1 reading gives that
    // result; a UTF-8 reading would not, since a lone \326 is invalid UTF-8.
    EXPECT_EQ(menuText(1), QStringLiteral("&\u00D6ffnen..."));
    EXPECT_EQ(localText(30), QStringLiteral("Bildgr\u00F6\u00DFe"));
    EXPECT_EQ(whatsThisText(8), QStringLiteral("Spielt das aktuelle Projekt ab. "));
}

TEST_F(TextTables, EveryNumberHasAText)
{
    // Texts given per table and language; the other numbers are empty texts.
    struct Count {
        Table table;
        int size;
        int nonEmpty;
    } counts[] = {{Table::Menu, 114, 112}, {Table::Local, 240, 232}, {Table::WhatsThis, 21, 21}};
    for (int lang : {0, 1}) {
        language = lang;
        for (const Count& c : counts) {
            int nonEmpty = 0;
            for (int n = 0; n < c.size; ++n) {
                const char* t = text(c.table, n);
                ASSERT_NE(t, nullptr);
                // ASSERT_NE stops the test before a null pointer could be read, and t[0] != 0 adds
                // one for each non-empty text.
                nonEmpty += t[0] != 0;
            }
            EXPECT_EQ(nonEmpty, c.nonEmpty) << "table " << int(c.table) << " language " << lang;
        }
    }
}

TEST_F(TextTables, OutOfRangeNumbersGiveEmptyTexts)
{
    for (int lang : {0, 1}) {
        language = lang;
        // 114, 240 and 21 are the first numbers past each table's size in counts.
        for (int n : {-1, INT_MIN, INT_MAX, 114})
            EXPECT_STREQ(menutext(n), "") << n;
        for (int n : {-1, INT_MIN, INT_MAX, 240})
            EXPECT_STREQ(localtext(n), "") << n;
        for (int n : {-1, INT_MIN, INT_MAX, 21})
            EXPECT_STREQ(whatsthistext(n), "") << n;
        // Accelerators cover only the numbers 0 to 95, so 113 gives no key even though it is
        // inside the menu text table.
        for (int n : {-1, INT_MIN, INT_MAX, 96, 113}) {
            EXPECT_EQ(menuaccel(n), 0) << n;
            EXPECT_TRUE(menuShortcut(n).isEmpty()) << n;
        }
    }
}

TEST_F(TextTables, Accelerators)
{
    const struct {
        int n;
        char letter;
    } keys[] = {{1, 'O'}, {2, 'W'}, {3, 'S'}, {5, 'Q'}, {7, 'C'}, {9, 'A'}, {13, 'D'}, {16, 'V'}, {17, 'T'},
                {18, 'X'}, {23, 'I'}, {24, 'G'}, {26, 'P'}, {29, 'F'}, {30, 'L'}, {31, 'H'}, {37, 'R'}};
    // The accelerators do not depend on the language, so the same checks run under 0 and 1.
    for (int lang : {0, 1}) {
        language = lang;
        // 0x404F is 0x4000 plus 'O', the same form the loop below checks; number 4 is in range but
        // has no key.
        EXPECT_EQ(menuaccel(1), 0x404F);
        EXPECT_EQ(menuaccel(4), 0);
        int withKey = 0;
        for (int n = 0; n < 96; ++n)
            withKey += menuaccel(n) != 0;
        // Exactly 17 numbers below 96 have a key, and keys has 17 entries, so the table lists
        // every one of them.
        EXPECT_EQ(withKey, 17);
        for (const auto& k : keys) {
            EXPECT_EQ(menuaccel(k.n), 0x4000 + k.letter) << k.n;
            // The expected shortcut is parsed from text such as "Ctrl+O". The check after the loop
            // builds the same shortcut from Qt::CTRL and Qt::Key_O, so the two ways of building it
            // agree.
            const QKeySequence expected(QStringLiteral("Ctrl+") + QLatin1Char(k.letter));
            EXPECT_EQ(menuShortcut(k.n), expected) << k.n;
        }
        EXPECT_EQ(menuShortcut(1), QKeySequence(Qt::CTRL | Qt::Key_O));
        EXPECT_TRUE(menuShortcut(4).isEmpty());
    }
}

} // namespace
