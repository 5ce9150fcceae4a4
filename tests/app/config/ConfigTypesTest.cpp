// The typed readers and writers: what each makes of a stored text, and what each stores.
#include "ConfigTestSupport.h"

#include <QGuiApplication>

namespace {

using zt::test::ConfigDir;

// Turns a null QString into the text "<null>", so an expectation can tell a null result from an
// empty one. Other strings are converted through Latin-1.
std::string str(const QString& s)
{
    return s.isNull() ? std::string("<null>") : s.toLatin1().toStdString();
}

// Fonts need the toolkit's application object.
void ensureGuiApplication()
{
    // These are static because QGuiApplication requires argc and argv to stay valid for its whole
    // life. The application object created below is never deleted and is shared by every later
    // test in the process.
    static int argc = 1;
    static char name[] = "config_tests";
    static char* argv[] = {name, nullptr};
    // An application object is created only when none exists, so any number of tests may call this
    // in any order.
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

TEST(ConfigReaders, NumbersAndTruthValues)
{
    struct Case {
        const char* text;
        int num;
        bool truth;
    };
    // A present text that is not a plain decimal int reads as 0 and as false. That covers
    // upper-case words, "yes", trailing letters, hex, the empty text and "2147483648", which is
    // one past INT_MAX. A leading sign is accepted, and any nonzero number is true, as with "-7".
    const Case cases[] = {
        {"true", 1, true},  {"on", 1, true},    {"TRUE", 0, false}, {"On", 0, false},
        {"yes", 0, false},  {"false", 0, false}, {"0", 0, false},   {"1", 1, true},
        {"-7", -7, true},   {"+3", 3, true},     {"12abc", 0, false}, {"0x10", 0, false},
        {"", 0, false},     {"2147483647", 2147483647, true},       {"2147483648", 0, false},
    };
    QConfig config;
    // All rows share the key "k", so each writeEntry replaces the previous row's text.
    for (const auto& c : cases) {
        config.writeEntry("k", c.text);
        // The defaults 99 and true are passed on purpose. Because the key exists, an unconvertible
        // text still gives 0 or false; the default only comes back for an absent key.
        EXPECT_EQ(config.readNumEntry("k", 99), c.num) << c.text;
        EXPECT_EQ(config.readBoolEntry("k", true), c.truth) << c.text;
    }
    EXPECT_EQ(config.readNumEntry("missing", 99), 99);
    EXPECT_TRUE(config.readBoolEntry("missing", true));
}

TEST(ConfigReaders, WiderNumbers)
{
    QConfig config;
    config.writeEntry("u", "4294967295");
    config.writeEntry("l", "-9223372036854775808");
    config.writeEntry("ul", "18446744073709551615");
    config.writeEntry("d", "1.5e3");
    config.writeEntry("bad", "x");
    EXPECT_EQ(config.readUnsignedNumEntry("u"), 4294967295u);
    EXPECT_EQ(config.readLongNumEntry("l"), LONG_MIN);
    EXPECT_EQ(config.readUnsignedLongNumEntry("ul"), ULONG_MAX);
    EXPECT_EQ(config.readDoubleNumEntry("d"), 1500.0);
    // An existing but unconvertible text gives 0 here too, not the default 4. Only the absent key
    // "none" below returns the default.
    EXPECT_EQ(config.readUnsignedNumEntry("bad", 4), 0u);
    EXPECT_EQ(config.readLongNumEntry("bad", 4), 0);
    EXPECT_EQ(config.readUnsignedLongNumEntry("bad", 4), 0u);
    EXPECT_EQ(config.readDoubleNumEntry("bad", 4.0), 0.0);
    EXPECT_EQ(config.readUnsignedNumEntry("none", 4), 4u);
    EXPECT_EQ(config.readLongNumEntry("none", -4), -4);
    EXPECT_EQ(config.readUnsignedLongNumEntry("none", 4), 4u);
    EXPECT_EQ(config.readDoubleNumEntry("none", 4.5), 4.5);
}

TEST(ConfigReaders, Lists)
{
    struct Case {
        const char* text;
        int count;
        QStringList items;
    };
    // One trailing separator is dropped. An empty field between separators is kept as an empty
    // item. "," gives a single empty item.
    const Case cases[] = {
        {"a,b,c", 3, {"a", "b", "c"}},
        {"a,b,c,", 3, {"a", "b", "c"}},
        {"a,,b", 3, {"a", "", "b"}},
        {"a\\,b", 1, {"a,b"}},
        {"a\\,", 0, {}},          // the last byte is the separator, escaped or not
        {"a\\\\b,c", 2, {"a\\b", "c"}},
        {"\\x\\", 1, {"x"}},      // a backslash escapes any byte; a last one ends the item
        {",", 1, {""}},
        {"only", 1, {"only"}},
    };
    QConfig config;
    config.setDollarExpansion(false);
    for (const auto& c : cases) {
        config.writeEntry("k", c.text);
        // The list starts with "stale" to show that a present text replaces the list's content
        // rather than appending to it.
        QStringList list{"stale"};
        EXPECT_EQ(config.readListEntry("k", list, ','), c.count) << c.text;
        EXPECT_EQ(list, c.items) << c.text;
    }
    QStringList untouched{"keep"};
    config.writeEntry("empty", "");
    // An empty text and an absent key both return 0 and leave the list exactly as it was, unlike
    // the rows above.
    EXPECT_EQ(config.readListEntry("empty", untouched, ','), 0);
    EXPECT_EQ(config.readListEntry("missing", untouched, ','), 0);
    EXPECT_EQ(untouched, QStringList{"keep"});
    // The separator is a parameter, and a backslash escapes whichever one is passed.
    config.writeEntry("semi", "x;y\\;z");
    QStringList list;
    EXPECT_EQ(config.readListEntry("semi", list, ';'), 2);
    EXPECT_EQ(list, (QStringList{"x", "y;z"}));
}

TEST(ConfigReaders, RectanglesPointsAndSizes)
{
    QConfig config;
    config.writeEntry("four", "10,20,300,200,");
    config.writeEntry("three", "1,2,3");
    config.writeEntry("two", "5,-6");
    config.writeEntry("words", "a,b");

    const QRect r = config.readRectEntry("four");
    EXPECT_EQ(r.left(), 10);
    EXPECT_EQ(r.top(), 20);
    // The stored text is left,top,width,height, and QRect's right() is left+width-1. So width 300
    // gives 10+300-1=309, and height 200 gives a bottom of 20+200-1=219.
    EXPECT_EQ(r.right(), 309);
    EXPECT_EQ(r.bottom(), 219);
    const QRect def(1, 1, 1, 1);
    // Three fields give a null rectangle, not the default, because the key exists.
    EXPECT_TRUE(config.readRectEntry("three", &def).isNull());
    EXPECT_EQ(config.readRectEntry("missing", &def), def);
    const QRect none = config.readRectEntry("missing");
    // With no entry and no default the result is QRect(), whose right and bottom are -1.
    EXPECT_EQ(std::tuple(none.left(), none.top(), none.right(), none.bottom()), std::tuple(0, 0, -1, -1));

    EXPECT_EQ(config.readPointEntry("two"), QPoint(5, -6));
    // Fields that are not numbers read as 0.
    EXPECT_EQ(config.readPointEntry("words"), QPoint(0, 0));
    const QPoint p(7, 8);
    EXPECT_EQ(config.readPointEntry("missing", &p), p);
    EXPECT_EQ(config.readPointEntry("missing"), QPoint());
    // A present text with the wrong number of fields gives QPoint(), even when a default is
    // passed.
    EXPECT_EQ(config.readPointEntry("three", &p), QPoint());

    EXPECT_EQ(config.readSizeEntry("two"), QSize(5, -6));
    const QSize s(3, 4);
    EXPECT_EQ(config.readSizeEntry("missing", &s), s);
    // QSize() is (-1,-1). The four-field text below also gives it instead of the default.
    EXPECT_EQ(config.readSizeEntry("missing"), QSize(-1, -1));
    EXPECT_EQ(config.readSizeEntry("four", &s), QSize(-1, -1));
}

TEST(ConfigReaders, Colours)
{
    QConfig config;
    const QColor def(1, 2, 3);
    struct Case {
        const char* text;
        QColor withDefault;
    };
    // A text that starts with '#' but does not parse gives an invalid colour rather than the
    // default. A colour name, an empty text or two fields fall back to the default.
    const Case cases[] = {
        {"255,128,0", QColor(255, 128, 0)},
        {"#ff8000", QColor(255, 128, 0)},
        {"#nonsense", QColor()},
        {"x,12,y", QColor(0, 12, 0)},  // components that do not convert count as 0
        {"255,128", def},             // a comma is missing
        {"red", def},
        {"", def},
    };
    for (const auto& c : cases) {
        config.writeEntry("k", c.text);
        EXPECT_EQ(config.readColorEntry("k", &def), c.withDefault) << c.text;
    }
    EXPECT_FALSE(config.readColorEntry("missing").isValid());
    EXPECT_EQ(config.readColorEntry("missing", &def), def);
    config.writeEntry("k", "255,128");
    // When no default is passed, a malformed present text gives an invalid colour.
    EXPECT_FALSE(config.readColorEntry("k").isValid());
}

TEST(ConfigReaders, Fonts)
{
    ensureGuiApplication();
    QConfig config;
    // The fields are family, point size, style hint, a word field, weight and flag bits. Hint 2
    // reads as TypeWriter, and weight 75 as Bold. Flags 15 turn on italic, underline, strike-out
    // and fixed pitch.
    config.writeEntry("full", "Courier,12,2,default,75,15");
    QFont f = config.readFontEntry("full");
    EXPECT_EQ(f.family(), "Courier");
    EXPECT_EQ(f.pointSize(), 12);
    EXPECT_EQ(f.styleHint(), QFont::TypeWriter);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_TRUE(f.strikeOut());
    EXPECT_TRUE(f.fixedPitch());

    QFont def("Serif", 20);
    def.setItalic(true);
    // A missing comma gives the default, or the font so far when there is none.
    config.writeEntry("short", "Sans,9,1");
    // With a default, a text that stops early returns the default unchanged.
    EXPECT_EQ(config.readFontEntry("short", &def), def);
    f = config.readFontEntry("short");
    EXPECT_EQ(f.family(), "Sans");
    EXPECT_EQ(f.pointSize(), 9);
    // Without a default, "Sans,9,1" keeps the family and size but not the hint, because a field is
    // taken only when a comma follows it.
    EXPECT_EQ(f.styleHint(), QFont().styleHint()); // the hint's field has no comma after it
    config.writeEntry("familyOnly", "Mono,");
    f = config.readFontEntry("familyOnly");
    EXPECT_EQ(f.family(), "Mono");
    EXPECT_EQ(f.pointSize(), QFont().pointSize());
    config.writeEntry("family", "Lonely");
    EXPECT_EQ(config.readFontEntry("family", &def), def);
    // A text with no comma at all yields the default, or a plain QFont() when none is passed.
    EXPECT_EQ(config.readFontEntry("family"), QFont());
    EXPECT_EQ(config.readFontEntry("missing", &def), def);
    EXPECT_EQ(config.readFontEntry("missing"), QFont());

    // The value 16 lies outside the four flag bits, so none are set. Weight 50 reads as Normal.
    config.writeEntry("flags16", "Sans,10,0,default,50,16");
    f = config.readFontEntry("flags16");
    EXPECT_FALSE(f.italic() || f.underline() || f.strikeOut() || f.fixedPitch());
    EXPECT_EQ(f.weight(), QFont::Normal);
}

TEST(ConfigWriters, StoredTexts)
{
    QConfig config;
    config.setDollarExpansion(false);
    // writeEntry returns the entry's previous text, which is null for a new key. The second write
    // returns the "true" stored by the first.
    EXPECT_TRUE(config.writeEntry("b", true).isNull());
    EXPECT_EQ(str(config.writeEntry("b", false)), "true");
    EXPECT_EQ(str(config.readEntry("b")), "false");

    const auto stored = [&](const char* key) { return str(config.readEntry(key)); };
    config.writeEntry("i", -42);
    config.writeEntry("u", 4294967295u);
    config.writeEntry("l", LONG_MIN);
    config.writeEntry("ul", ULONG_MAX);
    config.writeEntry("d", 1.5);
    config.writeEntry("d7", 1234567.0);
    config.writeEntry("c", QColor(255, 128, 0));
    config.writeEntry("r", QRect(10, 20, 300, 200));
    config.writeEntry("p", QPoint(-1, 2));
    config.writeEntry("s", QSize(640, 480));
    config.writeEntry("list", QStringList{"x,y", "z"}, ',');
    config.writeEntry("none", QStringList{}, ',');
    EXPECT_EQ(stored("i"), "-42");
    EXPECT_EQ(stored("u"), "4294967295");
    EXPECT_EQ(stored("l"), "-9223372036854775808");
    EXPECT_EQ(stored("ul"), "18446744073709551615");
    EXPECT_EQ(stored("d"), "1.5");
    // Doubles are stored with six significant digits, so 1234567.0 becomes "1.23457e+06".
    EXPECT_EQ(stored("d7"), "1.23457e+06");
    EXPECT_EQ(stored("c"), "255,128,0");
    // Rectangles, points, sizes and lists end with a trailing separator; colours do not.
    EXPECT_EQ(stored("r"), "10,20,300,200,");
    EXPECT_EQ(stored("p"), "-1,2,");
    EXPECT_EQ(stored("s"), "640,480,");
    // Each item is followed by the separator, and a separator inside an item is escaped with a
    // backslash. An empty list stores an empty text.
    EXPECT_EQ(stored("list"), "x\\,y,z,");
    EXPECT_EQ(stored("none"), "");
}

TEST(ConfigWriters, FontText)
{
    ensureGuiApplication();
    QConfig config;
    QFont f("Courier", 12);
    f.setStyleHint(QFont::TypeWriter);
    f.setWeight(QFont::Bold);
    f.setItalic(true);
    f.setFixedPitch(true);
    EXPECT_TRUE(config.writeEntry("f", f).isNull());
    // Bold is stored as weight 75 and TypeWriter as hint 2. The flags 9 are italic (1) plus fixed
    // pitch (8).
    EXPECT_EQ(str(config.readEntry("f")), "Courier,12,2,default,75,9");
}

TEST_F(ConfigDir, EveryTypeSurvivesARestart)
{
    ensureGuiApplication();
    QFont font(QString::fromUtf8("Fam\xc3\xadlia"), 11);
    font.setWeight(QFont::DemiBold);
    font.setUnderline(true);
    {
        QConfig config(path().constData());
        config.setGroup("Types");
        config.writeEntry("int", INT_MIN);
        config.writeEntry("uint", UINT_MAX);
        config.writeEntry("long", LONG_MAX);
        config.writeEntry("ulong", ULONG_MAX);
        config.writeEntry("double", -0.125);
        config.writeEntry("bool", true);
        config.writeEntry("font", font);
        config.writeEntry("colour", QColor(0, 10, 255));
        config.writeEntry("rect", QRect(-5, 6, 7, 8));
        config.writeEntry("point", QPoint(-9, 10));
        config.writeEntry("size", QSize(11, 12));
        // The items hold a trailing backslash, an embedded comma, Latin-1 bytes above 127 and a
        // space. All are expected back unchanged.
        config.writeEntry("list", QStringList{"a\\", "b,c", QString::fromLatin1("\xe9\xff"), "d e"}, ',');
    }
    QConfig config(path().constData());
    // The group and one key are read in a different case from how they were written, and the reads
    // are expected to succeed.
    config.setGroup("types");
    EXPECT_EQ(config.readNumEntry("INT"), INT_MIN);
    EXPECT_EQ(config.readUnsignedNumEntry("uint"), UINT_MAX);
    EXPECT_EQ(config.readLongNumEntry("long"), LONG_MAX);
    EXPECT_EQ(config.readUnsignedLongNumEntry("ulong"), ULONG_MAX);
    EXPECT_EQ(config.readDoubleNumEntry("double"), -0.125);
    EXPECT_TRUE(config.readBoolEntry("bool"));
    const QFont back = config.readFontEntry("font");
    EXPECT_EQ(back.family(), font.family());
    EXPECT_EQ(back.pointSize(), 11);
    EXPECT_EQ(back.weight(), QFont::DemiBold);
    EXPECT_TRUE(back.underline());
    EXPECT_FALSE(back.italic());
    EXPECT_EQ(config.readColorEntry("colour"), QColor(0, 10, 255));
    EXPECT_EQ(config.readRectEntry("rect"), QRect(-5, 6, 7, 8));
    EXPECT_EQ(config.readPointEntry("point"), QPoint(-9, 10));
    EXPECT_EQ(config.readSizeEntry("size"), QSize(11, 12));
    QStringList list;
    EXPECT_EQ(config.readListEntry("list", list, ','), 4);
    EXPECT_EQ(list, (QStringList{"a\\", "b,c", QString::fromLatin1("\xe9\xff"), "d e"}));
}

} // namespace
