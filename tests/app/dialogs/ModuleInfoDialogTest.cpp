// The module information dialog over a module directory of test plug-ins and the delivered ones.
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "AppTestSupport.h"
#include "TestInstallRoot.h"
#include "TextFit.h"
#include "language.h"
#include "dialogs/ModuleInfoDialog.h"

namespace {

QStringList rowsOf(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The dialog's pieces, found by what they are rather than by how the dialog holds them.
struct View {
    QListWidget* modules;
    QListWidget* codecs;
    QStringList labels; // every label's text in creation order
};

View viewOf(ModuleInfoDialog& d)
{
    const auto lists = d.findChildren<QListWidget*>();
    View v{lists.value(0), lists.value(1), {}};
    for (auto* l : d.findChildren<QLabel*>())
        v.labels << l->text();
    return v;
}

// Value shown beside a caption label ("Type:", "Version:", ...).
QString valueBeside(ModuleInfoDialog& d, const char* caption)
{
    const auto labels = d.findChildren<QLabel*>();
    for (qsizetype i = 0; i + 1 < labels.size(); ++i)
        if (labels[i]->text() == QLatin1String(caption))
            return labels[i + 1]->text();
    return QStringLiteral("(no such label)");
}

class ModuleInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::app();
        root = std::make_unique<zt::test::TestInstallRoot>();
    }
    void addLoader(const char* built, const char* as)
    {
        root->addModule(zt::test::testPlugin(built), QString::fromLatin1(as));
    }

    std::unique_ptr<zt::test::TestInstallRoot> root;
};

} // namespace

TEST_F(ModuleInfoDialogTest, NamesInCaseInsensitiveOrderWhateverTheFileOrder)
{
    // Files in an order unlike the names'; one file holds two records, three add nothing.
    addLoader("libinfozebra.so", "libldra.so");
    addLoader("libinfoalpha.so", "libldrb.so");
    addLoader("libinfomiddle.so", "libldrc.so");
    addLoader("libinfosame.so", "libldrd.so");
    addLoader("libinfonull.so", "libldre.so");
    addLoader("libinfonone.so", "libldrf.so");
    root->writeModuleFile(QStringLiteral("libldrg.so"), "not a library");

    ModuleInfoDialog d(nullptr, 0);
    EXPECT_EQ(d.objectName(), QStringLiteral("module info dialog"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Loader Modules"));
    const View v = viewOf(d);
    // "ZEBRA" was found after "zebra" and goes before it.
    EXPECT_EQ(rowsOf(v.modules), (QStringList{"Alpha", "Beta", "middle", "ZEBRA", "zebra"}));
    EXPECT_EQ(v.modules->currentRow(), 0);
    EXPECT_EQ(valueBeside(d, "Type:"), QStringLiteral("Sound"));
    EXPECT_TRUE(rowsOf(v.codecs).isEmpty());

    // Both "zebra" rows show the record found first: the animation with sound and three codecs.
    for (int row : {3, 4}) {
        SCOPED_TRACE(row);
        v.modules->setCurrentRow(row);
        EXPECT_EQ(valueBeside(d, "Type:"), QStringLiteral("Animation (plus Sound)"));
        EXPECT_EQ(rowsOf(v.codecs), (QStringList{"Codec A", "Codec B", "Codec C"}));
        EXPECT_EQ(valueBeside(d, "Version:"), QStringLiteral("2.5"));
        EXPECT_EQ(valueBeside(d, "Written by:"), QStringLiteral("A. Writer"));
        EXPECT_EQ(valueBeside(d, "Copyright by:"), QStringLiteral("Holder Ltd"));
        EXPECT_EQ(valueBeside(d, "Comments:"), QStringLiteral("test module"));
    }
}

TEST_F(ModuleInfoDialogTest, TypeTexts)
{
    const struct {
        const char* plugin;
        const char* expected;
    } cases[] = {
        {"libinfozebra.so", "Animation (plus Sound)"}, // kind 1 with sound
        {"libinfoalpha.so", "Sound"},                  // kind 3 with sound
        {"libinfomiddle.so", "Picture"},               // kind 2 with sound
        {"libinfosame.so", "Video Stream"},            // kind 4 without
        {"libinfovideo.so", "Video Stream (plus Sound)"},
        {"libinfoodd.so", ""},                         // unknown kind: left as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        root.reset(); // the old root hands the install root back when it goes
        root = std::make_unique<zt::test::TestInstallRoot>();
        addLoader(c.plugin, "libldrx.so");
        ModuleInfoDialog d(nullptr, 0);
        EXPECT_EQ(valueBeside(d, "Type:"), QString::fromLatin1(c.expected));
    }
}

TEST_F(ModuleInfoDialogTest, EmptyDirectoryShowsNoPlaceholders)
{
    ModuleInfoDialog d(nullptr, 1);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Saver Modules"));
    const View v = viewOf(d);
    EXPECT_EQ(v.modules->count(), 0);
    for (const char* placeholder : {"ANIMATION", "1.0", "None"})
        EXPECT_FALSE(v.labels.contains(QLatin1String(placeholder))) << placeholder;
    for (const char* caption : {"Type:", "Version:", "Written by:", "Copyright by:", "Comments:"})
        EXPECT_EQ(valueBeside(d, caption), QString()) << caption;
}

// The two lists fill their places beside their captions, from the captions' tops down, and grow
// with the dialog; they do not float at their preferred sizes in the middle of empty space.
TEST_F(ModuleInfoDialogTest, ListsFillTheirPlacesAndGrowWithTheDialog)
{
    root->addModule(zt::test::builtModule("libldranim.so"));
    ModuleInfoDialog d(nullptr, 0);
    d.show();
    const View v = viewOf(d);
    auto caption = [&](const char* text) -> QLabel* {
        for (auto* l : d.findChildren<QLabel*>())
            if (l->text() == QLatin1String(text))
                return l;
        return nullptr;
    };
    ASSERT_NE(caption("Codecs:"), nullptr);
    ASSERT_NE(caption("Modules:"), nullptr);
    EXPECT_EQ(v.codecs->y(), caption("Codecs:")->y());
    EXPECT_EQ(v.modules->y(), caption("Modules:")->y());
    EXPECT_EQ(v.codecs->geometry().bottom(), d.height() - 20 - 1); // the border is 20 pixels

    const int codecsHeight = v.codecs->height();
    const int modulesHeight = v.modules->height();
    d.resize(d.width() + 100, d.height() + 100);
    d.layout()->activate();
    EXPECT_EQ(v.codecs->height(), codecsHeight + 100);
    EXPECT_EQ(v.modules->height(), modulesHeight + 100);
    d.hide();
}

TEST_F(ModuleInfoDialogTest, DeliveredPlugins)
{
    root->addModule(zt::test::builtModule("libldranim.so"));
    root->addModule(zt::test::builtModule("libsvrlzw.so"));
    root->addModule(zt::test::builtModule("libsvrraw.so"));
    {
        ModuleInfoDialog loaders(nullptr, 0);
        const View v = viewOf(loaders);
        EXPECT_EQ(rowsOf(v.modules), QStringList{"DL"});
        EXPECT_EQ(valueBeside(loaders, "Type:"), QStringLiteral("Animation"));
        EXPECT_EQ(rowsOf(v.codecs), (QStringList{"256 Colors: Type 1", "256 Colors: Type 2"}));
        QStringList buttons;
        for (auto* b : loaders.findChildren<QPushButton*>())
            buttons << b->text();
        EXPECT_EQ(buttons, (QStringList{"Ok", "Help"}));
    }
    ModuleInfoDialog savers(nullptr, 1);
    EXPECT_EQ(viewOf(savers).modules->count(), 2);
}

// With the program's usual font and with a large one chosen for the whole program, the fields
// hold the texts of every module whole, the author and codec names included, also when a module
// with longer texts is picked after a shorter one.
TEST_F(ModuleInfoDialogTest, FieldsHoldTheirTextsWholeAtALargeFont)
{
    root->addModule(zt::test::builtModule("libldranim.so"));
    addLoader("libinfozebra.so", "libldrz.so");
    for (int size : {QApplication::font().pointSize(), 20}) {
        SCOPED_TRACE(size);
        apptest::ProgramFontSize programFont(size);
        ModuleInfoDialog d(nullptr, 0);
        d.show();
        const View v = viewOf(d);
        ASSERT_EQ(rowsOf(v.modules), (QStringList{"DL", "zebra"}));
        for (int row : {1, 0}) {
            SCOPED_TRACE(row);
            v.modules->setCurrentRow(row);
            d.layout()->activate();
            EXPECT_EQ(apptest::cutTexts(&d), "");
        }
        EXPECT_EQ(valueBeside(d, "Written by:"), QStringLiteral("The Zoetra developers"));
        EXPECT_EQ(rowsOf(v.codecs), (QStringList{"256 Colors: Type 1", "256 Colors: Type 2"}));
        d.hide();
    }
}
