// The save options, the grid option dialog and the option pages, from descriptions made here
// and from the logging savers' own.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>

#include "platform/Warnings.h"
#include "AppTestSupport.h"
#include "ModalAnswer.h"
#include "ProjectTestWindow.h"
#include "SaveTestSupport.h"
#include "TestInstallRoot.h"
#include "UnwrittenFifo.h"
#include "config/ztconfig.h"
#include "dialogs/HelpLauncher.h"
#include "save/GTModuleGUI.h"
#include "save/ModuleConfigFile.h"
#include "save/SaveOptionsDialog.h"
#include "save/ZTModuleGUI.h"

using namespace savetest;

namespace {

// Runs `act` on the next modal dialog once it shows, while the returned helper lives; a dialog
// that `act` leaves open is rejected.
[[nodiscard]] std::unique_ptr<zt::test::ModalAnswer<QDialog>> onNextModal(std::function<void(QWidget*)> act)
{
    // The lambda keeps its own copy of act, so the caller's function object may go away after this
    // returns.
    return std::make_unique<zt::test::ModalAnswer<QDialog>>([act](QDialog* d) { act(d); });
}

// Messages the toolkit's debug output receives while this lives.
struct DebugMessages {
    DebugMessages()
    {
        // Registered before the handler is installed, so the very first message already finds this
        // instance.
        current() = this;
        // The handler collects debug messages only; other types are dropped and are not passed on
        // to the earlier handler.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtDebugMsg && current())
                current()->texts << text;
        });
    }
    ~DebugMessages()
    {
        // The earlier handler comes back before current is cleared, so no message reaches a
        // handler whose instance is gone.
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    // A single static slot: only the most recently made instance collects, and destroying any
    // instance clears the slot.
    static DebugMessages*& current()
    {
        static DebugMessages* instance = nullptr;
        return instance;
    }
    QStringList texts;
    QtMessageHandler previous;
};

// A description held by the test: groups and objects in vectors, chained in order.
struct Description {
    GTMGUI gui{};
    std::vector<GTMGUIGroup> groups;
    std::vector<GTMGUIObject> objects;
    // For each object, the index of the last group added before it; link uses it to chain the
    // object into that group.
    std::vector<int> groupOf;

    GTMGUIGroup& group(int32_t id, int32_t flags = 0, const char* title = "")
    {
        GTMGUIGroup g{};
        g.id = id;
        g.flags = flags;
        std::strncpy(g.title, title, sizeof g.title - 1);
        groups.push_back(g);
        // The reference points into the vector, which may move on the next push_back; link
        // rebuilds every pointer after the last one is added.
        return groups.back();
    }
    GTMGUIObject& object(int32_t id, int32_t type, int32_t value = 0, const char* label = "")
    {
        GTMGUIObject o{};
        o.id = id;
        o.type = type;
        o.value = value;
        std::strncpy(o.label, label, sizeof o.label - 1);
        objects.push_back(o);
        groupOf.push_back(int(groups.size()) - 1);
        return objects.back();
    }
    GTMGUI* link(const char* configFile = "")
    {
        std::strncpy(gui.configFile, configFile, sizeof gui.configFile - 1);
        for (size_t i = 0; i < groups.size(); ++i) {
            // Groups are chained in the order they were added, and their object lists are rebuilt
            // from scratch.
            groups[i].next = i + 1 < groups.size() ? &groups[i + 1] : nullptr;
            groups[i].objects = nullptr;
        }
        // Walking the objects backwards and putting each at the head of its group's list keeps
        // every list in the order the objects were added.
        for (size_t i = objects.size(); i-- > 0;) {
            GTMGUIGroup& g = groups[size_t(groupOf[i])];
            objects[i].next = g.objects;
            g.objects = &objects[i];
        }
        // With no groups the description hands out a null group list.
        gui.groups = groups.empty() ? nullptr : &groups[0];
        return &gui;
    }
};

class OptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zt::test::ensureGuiApplication(); }
    void SetUp() override
    {
        // The current folder is kept so TearDown can return to it.
        oldDir = QDir::currentPath();
        QDir().mkpath(work());
        // The test runs inside the work folder, so relative option file names such as "module.cfg"
        // are read and written there.
        QDir::setCurrent(work());
        // Each test gets its own settings store in its temporary folder, so stored options never
        // leak between tests.
        config = std::make_unique<QConfig>(QFile::encodeName(dir.path() + QStringLiteral("/rc")).constData());
    }
    void TearDown() override
    {
        // Only the current folder is restored; the temporary folders are removed by their own
        // destructors.
        QDir::setCurrent(oldDir);
    }

    // The working folder, and the home folder whose .zoetra/ keeps the option files.
    QString work() const { return dir.path() + QStringLiteral("/work"); }
    QString home() const { return userHome.path(); }
    QString userFile(const char* name) const { return home() + QStringLiteral("/.zoetra/") + QLatin1String(name); }

    // Lays out each value as 4 little-endian bytes, as the option files hold them; e.g. pairs({2,
    // 1}) gives 02 00 00 00 01 00 00 00.
    static QByteArray pairs(std::initializer_list<int32_t> values)
    {
        QByteArray out;
        for (int32_t v : values)
            for (int i = 0; i < 4; ++i)
                out.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
        return out;
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a missing file compares equal to an
        // empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed assertion here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The user's option file of that name.
    QByteArray fileBytes(const char* name) const { return bytesOf(userFile(name)); }

    QTemporaryDir dir;
    apptest::TempHome userHome; // HOME while the test runs
    QString oldDir;
    std::unique_ptr<QConfig> config;
};

TEST_F(OptionsTest, SaveOptionsStoreBothSettingsOnOkOnly)
{
    struct Case {
        const char* what;
        bool interpolate, diffuse, ok;
        const char* noInterpolation; // stored text, null: not stored
        const char* errorDiffusion;
    };
    // The stored text is the inverse of the check box: interpolation off stores "true" for
    // saveNoInterpolation. Cancel stores neither key.
    const Case cases[] = {
        {"Ok with no change", true, false, true, "false", "false"},
        {"interpolation off", false, false, true, "true", "false"},
        {"error diffusion on", true, true, true, "false", "true"},
        {"Cancel", false, true, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QConfig store(nullptr);
        // A fresh store per case, so hasKey below sees only what this dialog wrote.
        SaveOptionsDialog d(nullptr, nullptr, SaverEntries{}, &store);
        EXPECT_TRUE(d.interpolation()->isChecked());
        EXPECT_FALSE(d.errorDiffusion()->isChecked());
        d.interpolation()->setChecked(c.interpolate);
        d.errorDiffusion()->setChecked(c.diffuse);
        if (c.ok)
            d.slotOK();
        else
            d.reject();
        EXPECT_EQ(store.hasKey("saveNoInterpolation"), c.noInterpolation != nullptr);
        if (c.noInterpolation) {
            EXPECT_EQ(store.readEntry("saveNoInterpolation"), c.noInterpolation);
            EXPECT_EQ(store.readEntry("saveErrorDiffusion"), c.errorDiffusion);
            // A second dialog on the same store must show the stored choices, proving they are
            // read back.
            SaveOptionsDialog again(nullptr, nullptr, SaverEntries{}, &store);
            EXPECT_EQ(again.interpolation()->isChecked(), c.interpolate);
            EXPECT_EQ(again.errorDiffusion()->isChecked(), c.diffuse);
        }
    }
}

TEST_F(OptionsTest, ModuleOptionsButtonNeedsADescription)
{
    ZTMGUI gui{};
    struct Case {
        bool grid;
        bool pages;
        bool enabled;
    };
    // The button is enabled when there is a grid description, a page entry, or both; only the case
    // with neither leaves it off.
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}}) {
        SaverEntries e;
        if (c.pages)
            e.moduleGUI20 = [](int32_t, TextCallbackFn) -> GTMGUI* { return nullptr; };
        SaveOptionsDialog d(nullptr, c.grid ? &gui : nullptr, e, config.get());
        EXPECT_EQ(d.moduleOptionsButton()->isEnabled(), c.enabled);
    }
}

TEST_F(OptionsTest, GridDialogPlacesObjectsAndWritesResultsOnOk)
{
    ZTMGUIObject objects[6]{};
    // The list ends at its first empty string, so the combo box below gets no items at all.
    char items[3][40] = {"", "never", ""};
    auto set = [](ZTMGUIObject& o, int type, int column, int row, int columnSpan, int rowSpan, int aux, int initial,
                  const char* text) {
        o.type = type;
        o.column = uint16_t(column);
        o.row = uint16_t(row);
        o.columnSpan = uint16_t(columnSpan);
        o.rowSpan = uint16_t(rowSpan);
        o.aux = aux;
        o.initialValue = initial;
        // Every result starts at -7 so the test can see which results Ok overwrote.
        o.result = -7;
        std::strncpy(o.text, text, sizeof o.text - 1);
    };
    set(objects[0], OBJECT_LABEL, 2, 3, 2, 1, 0, 0, "Wide");
    set(objects[1], OBJECT_RADIOBUTTON, 1, 1, 1, 1, 0, 1, "A");
    set(objects[2], OBJECT_RADIOBUTTON, 2, 1, 1, 1, 0, 0, "B");
    set(objects[3], OBJECT_RADIOBUTTON, 3, 1, 1, 1, 1, 1, "Alone");
    set(objects[4], OBJECT_COMBOBOX, 1, 2, 1, 1, 0, 0, "");
    objects[4].auxItems = &items[0][0];
    set(objects[5], OBJECT_CHECKBOX, 1, 4, 1, 1, 0, 0, "Check");
    ZTMGUI gui{};
    std::strncpy(gui.caption, "Grid", sizeof gui.caption - 1);
    gui.objectCount = 255; // more than the record holds: only 30 are read
    for (int i = 0; i < 6; ++i)
        gui.objects[i] = &objects[i];

    DebugMessages debug;
    ZTModuleGUI d(nullptr, &gui);
    EXPECT_EQ(d.windowTitle(), "Grid");
    // The check box type is unsupported in the grid: it yields one debug message and no widget.
    EXPECT_EQ(debug.texts, QStringList{"Sorry, not implemented: ZTMGUI/OBJECT_CHECKBOX"});
    EXPECT_EQ(objects[5].widget, nullptr);

    auto* grid = d.findChild<QGridLayout*>();
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(static_cast<QWidget*>(objects[0].widget)), &row, &column, &rowSpan, &columnSpan);
    // The label's one-based column 2, row 3 land at zero-based row 2, column 1, spanning two
    // columns.
    EXPECT_EQ((std::vector<int>{row, column, rowSpan, columnSpan}), (std::vector<int>{2, 1, 1, 2}));
    EXPECT_EQ(static_cast<QComboBox*>(objects[4].widget)->count(), 0);

    auto* a = static_cast<QRadioButton*>(objects[1].widget);
    auto* b = static_cast<QRadioButton*>(objects[2].widget);
    auto* alone = static_cast<QRadioButton*>(objects[3].widget);
    // A and B share aux 0 and so form one exclusive group: clicking B unchecks A, while Alone (aux
    // 1) stays checked.
    b->click();
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(alone->isChecked());

    // Reject leaves the accepted flag at 0 and every result at the marker.
    d.reject();
    EXPECT_EQ(gui.accepted, 0);
    EXPECT_EQ(objects[1].result, -7);
    d.slotOK();
    EXPECT_EQ(gui.accepted, 1);
    // Only widgets get a result: the label keeps -7, the radio buttons give 0 or 1 by their
    // checked state, and the empty combo box gives -1.
    EXPECT_EQ((std::vector<int>{objects[0].result, objects[1].result, objects[2].result, objects[3].result, objects[4].result}),
              (std::vector<int>{-7, 0, 1, 1, -1}));
}

TEST_F(OptionsTest, GridResultGoesBackOnlyAfterOkOfThisDialog)
{
    LogSaver saver("libsvrloggui.so");
    struct Case {
        const char* what;
        bool ok;
        const char* last;
    };
    // The plug-in hands out the same record again: after the first Ok its flag stays set, and
    // Cancel must still not count as Ok.
    const Case cases[] = {
        {"Ok", true, "setModuleGUIResult accepted=1 results=1,0,1,1"},
        {"Cancel after an earlier Ok", false, "moduleGUI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saver.script("");
        SaveOptionsDialog d(nullptr, saver.module.entries.moduleGUI(), saver.module.entries, config.get());
        const auto answer1 = onNextModal([ok = c.ok](QWidget* w) {
            auto* grid = qobject_cast<ZTModuleGUI*>(w);
            if (grid && ok)
                grid->slotOK();
            else
                static_cast<QDialog*>(w)->reject();
        });
        d.slotModuleOptions();
        // After Cancel only the description request is logged; no result call follows it.
        EXPECT_EQ(saver.log().back(), c.last);
    }
}

TEST_F(OptionsTest, PagesFromTheSaverWriteTheFileBeforeTheSaverIsTold)
{
    LogSaver saver("libsvrloggui20.so");
    SaveOptionsDialog d(nullptr, nullptr, saver.module.entries, config.get());
    ASSERT_TRUE(d.moduleOptionsButton()->isEnabled());
    const auto answer2 = onNextModal([](QWidget* w) {
        auto* window = qobject_cast<LVModuleWindow*>(w);
        ASSERT_TRUE(window);
        window->findChild<QCheckBox*>()->click();
        window->findChild<QSpinBox*>()->setValue(7);
        window->findChild<QComboBox*>()->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it as well.
        emit window->findChild<QComboBox*>()->activated(2);
        window->slotOK();
    });
    d.slotModuleOptions();
    EXPECT_EQ(saver.log().back(), "setModuleGUIResult20 values=1,7,2");
    // Types 2, 1 and 8 (check box, number, list) each with their accepted value: 1, 7 and 2.
    EXPECT_EQ(fileBytes("logsaver.cfg"), pairs({2, 1, 1, 7, 8, 2}));

    // Cancel: no file written, the saver not told.
    saver.script("");
    const auto answer3 = onNextModal([](QWidget* w) {
        auto* window = qobject_cast<LVModuleWindow*>(w);
        ASSERT_TRUE(window);
        // The page was built from the file.
        EXPECT_EQ(window->findChild<QSpinBox*>()->value(), 7);
        window->findChild<QSpinBox*>()->setValue(1);
        window->reject();
    });
    d.slotModuleOptions();
    EXPECT_EQ(saver.log().back(), "moduleGUI20");
    // Cancel left the file with the bytes of the earlier Accept.
    EXPECT_EQ(fileBytes("logsaver.cfg"), pairs({2, 1, 1, 7, 8, 2}));
}

TEST_F(OptionsTest, CheckBoxesSwitchTheirDependents)
{
    struct Case {
        const char* what;
        int32_t flags;
        // The dependent is given by id, either of an object or of a group; for 20 the list's
        // widget stands for its group.
        int32_t dependent; // 12: the number, 20: the second group
        bool enabledOff, enabledOn;
    };
    const Case cases[] = {
        {"enable when on", ENABLE_WHEN_ON, 12, false, true},
        {"disable when on", DISABLE_WHEN_ON, 12, true, false},
        {"enable wins over disable", ENABLE_WHEN_ON | DISABLE_WHEN_ON, 12, false, true},
        {"a group by its id", ENABLE_WHEN_ON, 20, false, true},
        {"neither flag", 0, 12, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Description d;
        d.group(10);
        GTMGUIObject& box = d.object(11, GTOBJECT_TYPE_CHECKBOX, 0, "On");
        box.flags = c.flags;
        box.dependent1 = c.dependent;
        // setDefaults below restores this value, so the box ends unchecked again.
        box.defaultValue = 0;
        GTMGUIObject& number = d.object(12, GTOBJECT_TYPE_NUMERIC, 3, "Number");
        number.maximum = 9;
        d.group(20, NEW_ROW);
        GTMGUIObject& list = d.object(21, GTOBJECT_TYPE_LIST);
        (void)list;
        GTModuleGUI page(nullptr, d.link(), 0);
        // Object 1 is the number in group 10, object 2 the list in group 20.
        QWidget* target = static_cast<QWidget*>((c.dependent == 12 ? d.objects[1] : d.objects[2]).widget);
        auto* check = static_cast<QCheckBox*>(d.objects[0].widget);
        EXPECT_EQ(target->isEnabled(), c.enabledOff);
        check->click();
        EXPECT_EQ(d.objects[0].value, 1);
        EXPECT_EQ(target->isEnabled(), c.enabledOn);
        if (c.dependent == 12) {
            // Only the number's widget follows the box; its label stays enabled.
            EXPECT_TRUE(static_cast<QLabel*>(d.objects[1].labelWidget)->isEnabled());
        }
        page.setDefaults();
        // After defaults are set and copied to the widgets, the box is off again and its dependent
        // returns to its first state.
        page.structToGUI();
        EXPECT_EQ(d.objects[0].value, 0);
        EXPECT_EQ(target->isEnabled(), c.enabledOff);
    }
}

TEST_F(OptionsTest, PageLayoutRules)
{
    Description d;
    d.group(1);
    GTMGUIObject& check = d.object(2, GTOBJECT_TYPE_CHECKBOX, 0, "A rather long check box text");
    (void)check;
    GTMGUIObject& n1 = d.object(3, GTOBJECT_TYPE_NUMERIC, 1, "N");
    n1.flags = 0; // same row as the check box: the check box counts
    n1.maximum = 5;
    GTMGUIObject& n2 = d.object(4, GTOBJECT_TYPE_NUMERIC, 1, "Longer label");
    n2.flags = NEW_ROW;
    n2.maximum = 5;
    static char items[4][40] = {"one", "two", "three", ""};
    GTMGUIObject& list = d.object(5, GTOBJECT_TYPE_LIST, 1, "List");
    list.flags = NEW_ROW;
    list.items = &items[0][0];
    // maxCount 2 limits the list to "one" and "two", and value 1 selects the second.
    list.maxCount = 2;
    // Objects of types 3 to 7 get no widget; the debug output below holds four messages for these
    // five objects.
    for (int type : {3, 4, 5, 6, 7})
        d.object(600 + type, type);
    DebugMessages debug;
    GTModuleGUI page(nullptr, d.link(), 0);
    auto* l1 = static_cast<QLabel*>(d.objects[1].labelWidget);
    auto* l2 = static_cast<QLabel*>(d.objects[2].labelWidget);
    // Both number labels share one minimum width, equal to the check box's, and the group's
    // labelWidth records that width.
    EXPECT_EQ(l1->minimumWidth(), l2->minimumWidth());
    EXPECT_EQ(l1->minimumWidth(), static_cast<QCheckBox*>(d.objects[0].widget)->minimumWidth());
    EXPECT_EQ(d.groups[0].labelWidth, l1->minimumWidth());
    auto* combo = static_cast<QComboBox*>(d.objects[3].widget);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(debug.texts, (QStringList{"Sorry, not implemented: GTOBJECT_TYPE_RADIOBUTTON",
                                        "Sorry, not implemented: Creating GTOBJECT_TYPE_TEXT",
                                        "Sorry, not implemented: Creating GTOBJECT_TYPE_COLORBOX",
                                        "Sorry, not implemented: GTOBJECT_TYPE_RADIOCIRCLE"}));
    for (int i = 4; i < 9; ++i)
        EXPECT_EQ(d.objects[size_t(i)].widget, nullptr);
}

TEST_F(OptionsTest, SlotHandlerMessages)
{
    Description d;
    d.group(1);
    GTMGUIObject& n = d.object(503, GTOBJECT_TYPE_NUMERIC, 1, "Radio id");
    n.maximum = 9;
    GTModuleGUI page(nullptr, d.link(), 0);
    // Set up after the page is built, so only the messages from the calls below are collected.
    DebugMessages debug;
    static_cast<QSpinBox*>(d.objects[0].widget)->setValue(4);
    // Changing the spin box writes its new value into the object at once.
    EXPECT_EQ(d.objects[0].value, 4);
    // No object has id 99; the expected output is the radio-circle message followed by the
    // not-found message.
    page.slotHandler(99);
    EXPECT_EQ(debug.texts, (QStringList{"Sorry, not implemented: Radio circles not handled in GTModuleGUI::slotHandler",
                                        "GTModuleGUI::slotHandler: Could not find object"}));
}

// The module config file: type then value per object, 32-bit little-endian.
TEST_F(OptionsTest, ModuleConfigFileReadsWhatItCanAndKeepsTheRest)
{
    auto make = [](Description& d) {
        d.group(1);
        d.object(1, GTOBJECT_TYPE_CHECKBOX, 0);
        d.object(2, GTOBJECT_TYPE_NUMERIC, 5).maximum = 9;
        d.group(3);
        d.object(4, GTOBJECT_TYPE_LIST, 1);
        return d.link("module.cfg");
    };
    struct Case {
        const char* what;
        QByteArray file;
        std::vector<int32_t> values;
    };
    // Pairs are read in order; a cut-short pair and pairs past the last object are ignored, and a
    // pair whose type does not match its object leaves that object's value, while later pairs are
    // still read. The empty file leaves all the description values 0, 5 and 1.
    const Case cases[] = {
        {"whole file", pairs({2, 1, 1, 9, 8, 0}), {1, 9, 0}},
        {"shorter than the description", pairs({2, 1}), {1, 5, 1}},
        {"last pair cut short", pairs({2, 1, 1}).append(char(9)), {1, 5, 1}},
        {"a type that changed", pairs({2, 1, 8, 9, 8, 0}), {1, 5, 0}},
        {"longer than the description", pairs({2, 1, 1, 9, 8, 0, 1, 1}), {1, 9, 0}},
        {"empty", QByteArray(), {0, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(QStringLiteral("module.cfg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        Description d;
        GTMGUI* gui = make(d);
        zt::readModuleConfig(*gui);
        EXPECT_EQ((std::vector<int32_t>{d.objects[0].value, d.objects[1].value, d.objects[2].value}), c.values);
    }
    QFile::remove(QStringLiteral("module.cfg"));
    Description d;
    GTMGUI* gui = make(d);
    zt::readModuleConfig(*gui); // no file: the description's values
    EXPECT_EQ(d.objects[1].value, 5);
    QString error;
    ASSERT_TRUE(zt::writeModuleConfig(*gui, &error)) << error.toStdString();
    // The written file holds each object's type with the description's values 0, 5 and 1.
    EXPECT_EQ(fileBytes("module.cfg"), pairs({2, 0, 1, 5, 8, 1}));
}

TEST_F(OptionsTest, AcceptWithoutChangeWritesEightBytesPerObjectAndResetWritesDefaults)
{
    Description d;
    d.group(1);
    GTMGUIObject& a = d.object(1, GTOBJECT_TYPE_NUMERIC, 4, "A");
    a.maximum = 9;
    a.defaultValue = 2;
    GTMGUIObject& b = d.object(2, GTOBJECT_TYPE_CHECKBOX, 1, "B");
    b.defaultValue = 0;
    GTMGUI* gui = d.link("page.cfg");
    {
        LVModuleWindow w(nullptr, gui, true);
        w.slotOK();
        EXPECT_TRUE(w.accepted);
        w.page->writeToConfig();
    }
    // Eight bytes per object: the number (type 1) with 4, the check box (type 2) with 1.
    EXPECT_EQ(fileBytes("page.cfg"), pairs({1, 4, 2, 1}));
    {
        LVModuleWindow w(nullptr, gui, false);
        // With false as third argument the window shows two buttons.
        EXPECT_EQ(w.findChildren<QPushButton*>().size(), 2); // Accept and Reset
        // Reset puts the widgets back to the defaults, here 2 for the number, without touching the
        // file.
        w.slotReset();
        EXPECT_EQ(static_cast<QSpinBox*>(d.objects[0].widget)->value(), 2);
        EXPECT_EQ(fileBytes("page.cfg"), pairs({1, 4, 2, 1})); // Reset writes nothing
        w.slotOK();
        w.page->writeToConfig();
    }
    // After Ok and the write, the file holds the defaults 2 and 0.
    EXPECT_EQ(fileBytes("page.cfg"), pairs({1, 2, 2, 0}));
}

// The page reads the working folder's file only until the user has one; Accept writes the
// user's own file in a private folder made for it, never the working folder's.
TEST_F(OptionsTest, OptionsLiveInTheUsersFolderAndTheWorkingFoldersFileIsOnlyRead)
{
    LogSaver saver("libsvrloggui20.so");
    SaveOptionsDialog d(nullptr, nullptr, saver.module.entries, config.get());
    const QString working = work() + QStringLiteral("/logsaver.cfg");
    // A file only in the working folder, with the number at 7.
    writeBytes(working, pairs({2, 1, 1, 7, 8, 2}));
    int shown = -1;
    auto showAndSet = [&shown](int value) {
        return onNextModal([&shown, value](QWidget* w) {
            auto* window = qobject_cast<LVModuleWindow*>(w);
            ASSERT_TRUE(window);
            shown = window->findChild<QSpinBox*>()->value();
            window->findChild<QSpinBox*>()->setValue(value);
            window->slotOK();
        });
    };
    {
        // Each helper lives in its own block, so it answers only the dialog opened within that
        // block.
        const auto answer = showAndSet(3);
        d.slotModuleOptions();
    }
    EXPECT_EQ(shown, 7) << "the working folder's file, while the user has none";
    // Accept wrote the user's file with the new 3, leaving the working folder's file as it was.
    EXPECT_EQ(fileBytes("logsaver.cfg"), pairs({2, 1, 1, 3, 8, 2}));
    EXPECT_EQ(bytesOf(working), pairs({2, 1, 1, 7, 8, 2})) << "the working folder's file was written";
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(home() + QStringLiteral("/.zoetra")).constData(), &folder), 0);
    // The folder made for the options is private to the user.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    {
        const auto answer = showAndSet(4);
        d.slotModuleOptions();
    }
    EXPECT_EQ(shown, 3) << "the user's own file, once there is one";

    // A name with folders gets them below the user's folder.
    Description page;
    page.group(1);
    page.object(2, GTOBJECT_TYPE_CHECKBOX, 1, "On");
    QString error;
    EXPECT_TRUE(zt::writeModuleConfig(*page.link("config/page.cfg"), &error)) << error.toStdString();
    // The folder named in the file name is made below the user's option folder.
    EXPECT_EQ(fileBytes("config/page.cfg"), pairs({2, 1}));
    // One that would lead out of it is not written at all.
    EXPECT_FALSE(zt::writeModuleConfig(*page.link("../page.cfg"), &error));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/page.cfg")));
}

// Without a home folder (no HOME and no password entry) the options are stored nowhere, and
// the write says so instead of passing for done.
TEST_F(OptionsTest, WithoutAHomeFolderNothingIsStored)
{
    // Switching to a user id without a password entry needs root rights.
    if (geteuid() != 0)
        GTEST_SKIP() << "a user without a password entry needs root to become";
    Description page;
    page.group(1);
    page.object(2, GTOBJECT_TYPE_CHECKBOX, 1, "On");
    GTMGUI* gui = page.link("config/page.cfg");
    // The id switch happens in a child process, so the test process keeps its own user and HOME.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        constexpr uid_t kUnknown = 48612;
        unsetenv("HOME");
        // Exit code 3 marks a failed setup: the id has a password entry, or the switch did not
        // work; 1 marks wrong behaviour.
        if (getpwuid(kUnknown) || setgid(kUnknown) != 0 || setuid(kUnknown) != 0)
            _exit(3);
        QString error;
        const bool written = zt::writeModuleConfig(*gui, &error);
        // _exit skips the exit handlers and static destructors that the child shares with the
        // parent. Success needs a refused write, an empty path and an error text.
        _exit(!written && zt::moduleConfigPath(*gui).isEmpty() && !error.isEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An options file that is a symbolic link is never written through: neither the user's (the
// write is refused and the user told) nor the working folder's (it is only read).
TEST_F(OptionsTest, NoOptionsFileIsWrittenThroughALink)
{
    LogSaver saver("libsvrloggui20.so");
    const QString victim = dir.path() + QStringLiteral("/victim");
    struct Case {
        const char* what;
        QString link;
        bool refused;
    };
    const Case cases[] = {
        {"the user's file", userFile("logsaver.cfg"), true},
        {"the working folder's file", work() + QStringLiteral("/logsaver.cfg"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both links are removed first, so each case has exactly one link in place.
        for (const Case& other : cases)
            QFile::remove(other.link);
        writeBytes(victim, QByteArray("kept as it was"));
        QDir().mkpath(QFileInfo(c.link).absolutePath());
        ASSERT_TRUE(QFile::link(victim, c.link));
        // Records the message boxes shown while it lives.
        RecordedBoxes shown;
        SaveOptionsDialog d(nullptr, nullptr, saver.module.entries, config.get());
        {
            const auto answer = onNextModal([](QWidget* w) { qobject_cast<LVModuleWindow*>(w)->slotOK(); });
            d.slotModuleOptions();
        }
        EXPECT_EQ(bytesOf(victim), QByteArray("kept as it was"));
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        if (c.refused) {
            ASSERT_EQ(shown.boxes.size(), 1u);
            EXPECT_EQ(shown.boxes[0].caption, "Zoetra Video Editor Message");
            EXPECT_EQ(shown.boxes[0].text, "Error While Saving");
        } else {
            EXPECT_TRUE(shown.boxes.empty());
            // The working folder's link is only read; the user's file gets the description's
            // values 0, 5 and 0.
            EXPECT_EQ(fileBytes("logsaver.cfg"), pairs({2, 0, 1, 5, 8, 0}));
        }
    }
}

// A folder of the options that is a symbolic link, ~/.zoetra or its config/, is not written
// through: Accept on the GIF saver's page says "Error While Saving" with the reason and the
// folder the link points to stays empty.
TEST_F(OptionsTest, NoOptionsFolderIsFollowedThroughALink)
{
    SaverLibrary gif(zt::test::builtModule("libsvrlzw.so")); // its options: config/svrlzw.cfg
    ASSERT_TRUE(gif.module.entries.moduleGUI20);
    const QString target = dir.path() + QStringLiteral("/elsewhere");
    auto entriesIn = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    struct Case {
        const char* link;   // in the home folder
        const char* inside; // where the options file would be in the folder linked to
    };
    const Case cases[] = {
        {".zoetra", "config/svrlzw.cfg"},
        {".zoetra/config", "svrlzw.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = home() + QLatin1Char('/') + QLatin1String(c.link);
        const QString folder = home() + QStringLiteral("/.zoetra");
        if (QFileInfo(folder).isSymLink()) {
            ASSERT_TRUE(QFile::remove(folder)); // the link only, not what it points to
        }
        // Clears any folder left by the earlier case; each case then makes only its own link.
        QDir(folder).removeRecursively();
        QDir().mkpath(QFileInfo(link).absolutePath());
        QDir().mkpath(target);
        ASSERT_TRUE(QFile::link(target, link));
        // The error names the link itself, not the folder it points to.
        const QString reason = link + QStringLiteral(": a symbolic link, not a folder");

        RecordedBoxes shown;
        SaveOptionsDialog d(nullptr, nullptr, gif.module.entries, config.get());
        {
            const auto answer = onNextModal([](QWidget* w) { qobject_cast<LVModuleWindow*>(w)->slotOK(); });
            d.slotModuleOptions();
        }
        ASSERT_EQ(shown.boxes.size(), 1u);
        EXPECT_EQ(shown.boxes[0].caption, "Zoetra Video Editor Message");
        EXPECT_EQ(shown.boxes[0].text, "Error While Saving");
        EXPECT_EQ(shown.boxes[0].detail, reason);
        // Nothing was created in the folder the link points to.
        EXPECT_EQ(entriesIn(target), QStringList());

        // The same through the file code alone.
        Description page;
        page.group(1);
        page.object(2, GTOBJECT_TYPE_CHECKBOX, 0, "On");
        GTMGUI* gui = page.link("config/svrlzw.cfg");
        QString error;
        EXPECT_FALSE(zt::writeModuleConfig(*gui, &error));
        EXPECT_EQ(error, reason);
        EXPECT_EQ(entriesIn(target), QStringList());

        // Reading still follows the link, as it always did: only writing through it is refused.
        writeBytes(target + QLatin1Char('/') + QLatin1String(c.inside), pairs({2, 1}));
        zt::readModuleConfig(*gui);
        EXPECT_EQ(page.objects[0].value, 1);
        QDir(target).removeRecursively();
        // Both folders are emptied, so the next case starts with no options file in either place.
        QDir(work() + QStringLiteral("/config")).removeRecursively();
    }
}

// A box changed without a click (a screen reader's toggle action, a call of the program) counts
// as a click does: its dependent follows, and Accept stores and hands to the saver what the page
// shows, as does the next save.
TEST_F(OptionsTest, ChangesWithoutAClickReachTheFileAndTheSaver)
{
    LogSaver saver("libsvrloggui20.so"); // "Dither" enabling "Strength" 0..9 (5), a list of three
    using Change = std::function<void(QCheckBox*, QSpinBox*, QComboBox*)>;
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"accessibility actions",
         [](QCheckBox* box, QSpinBox* number, QComboBox* list) {
             QAccessibleInterface* boxAccess = QAccessible::queryAccessibleInterface(box);
             ASSERT_TRUE(boxAccess && boxAccess->actionInterface());
             ASSERT_TRUE(boxAccess->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
             boxAccess->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
             QAccessibleInterface* numberAccess = QAccessible::queryAccessibleInterface(number);
             ASSERT_TRUE(numberAccess && numberAccess->valueInterface());
             // Sets the number through the accessibility value interface rather than the spin box.
             numberAccess->valueInterface()->setCurrentValue(7);
             list->setCurrentIndex(2);
         }},
        {"setChecked, setValue and setCurrentIndex",
         [](QCheckBox* box, QSpinBox* number, QComboBox* list) {
             box->setChecked(true);
             number->setValue(7);
             list->setCurrentIndex(2);
         }},
        {"toggle and steps",
         [](QCheckBox* box, QSpinBox* number, QComboBox* list) {
             box->toggle();
             // Two steps from the description's 5 give 7.
             number->stepBy(2);
             list->setCurrentIndex(1);
             // Two changes in a row; only the last, index 2, must reach the file.
             list->setCurrentIndex(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a user file, so the page shows the description's values: box
        // off, number 5.
        QFile::remove(userFile("logsaver.cfg"));
        bool dependentOn = false;
        SaveOptionsDialog d(nullptr, nullptr, saver.module.entries, config.get());
        {
            const auto answer = onNextModal([&](QWidget* w) {
                auto* window = qobject_cast<LVModuleWindow*>(w);
                ASSERT_TRUE(window);
                auto* number = window->findChild<QSpinBox*>();
                // The box starts off, so its dependent number starts disabled.
                ASSERT_FALSE(number->isEnabled());
                c.change(window->findChild<QCheckBox*>(), number, window->findChild<QComboBox*>());
                dependentOn = number->isEnabled();
                window->slotOK();
            });
            d.slotModuleOptions();
        }
        EXPECT_TRUE(dependentOn) << "the number did not follow its box";
        EXPECT_EQ(fileBytes("logsaver.cfg"), pairs({2, 1, 1, 7, 8, 2}));
        // Accept hands the page's values to the saver, as it writes them to the file.
        EXPECT_EQ(saver.log().back(), "setModuleGUIResult20 values=1,7,2");
        saver.script("");
        zt::restoreModuleOptions(saver.module.entries); // what a save does first
        EXPECT_EQ(saver.log().back(), "setModuleGUIResult20 values=1,7,2");
    }
}

// The other option dialogs read their boxes when Ok is pressed, so a change without a click
// counts there as well.
TEST_F(OptionsTest, OtherOptionDialogsTakeChangesWithoutAClick)
{
    auto toggle = [](QWidget* w) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(access && access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    QConfig store(nullptr);
    SaveOptionsDialog options(nullptr, nullptr, SaverEntries{}, &store);
    // Interpolation starts checked and error diffusion unchecked, so one toggle each leaves both
    // stored texts "true".
    toggle(options.interpolation());
    toggle(options.errorDiffusion());
    options.slotOK();
    EXPECT_EQ(store.readEntry("saveNoInterpolation"), "true");
    EXPECT_EQ(store.readEntry("saveErrorDiffusion"), "true");

    LogSaver saver("libsvrloggui.so"); // "Fast" on, "Small", "Alone" on, a list at "High"
    SaveOptionsDialog d(nullptr, saver.module.entries.moduleGUI(), saver.module.entries, config.get());
    const auto answer = onNextModal([&toggle](QWidget* w) {
        auto* grid = qobject_cast<ZTModuleGUI*>(w);
        ASSERT_TRUE(grid);
        const QList<QRadioButton*> radios = grid->findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 3);
        toggle(radios[1]); // "Small", so "Fast" goes off
        toggle(radios[2]); // "Alone" off
        grid->findChild<QComboBox*>()->setCurrentIndex(0);
        grid->slotOK();
    });
    d.slotModuleOptions();
    // Results for the three radio buttons and the list: Fast 0, Small 1, Alone 0, list index 0.
    EXPECT_EQ(saver.log().back(), "setModuleGUIResult accepted=1 results=0,1,0,0");
}

// Stored values outside what an object can hold are held to its limits when they are read, so
// the page and the saver, at Accept and before a save, see the same values.
TEST_F(OptionsTest, StoredValuesAreHeldToWhatThePageCanShow)
{
    LogSaver saver("libsvrloggui20.so"); // a check box, a number 0..9 and a list of three
    struct Case {
        const char* what;
        int32_t box, number, item;    // stored
        const char* values;           // what page and saver see
    };
    // Any nonzero stored box value counts as on; the number is held to 0..9 and the list index to
    // 0..2, including at the extremes of 32-bit range.
    const Case cases[] = {
        {"within the limits", 1, 4, 1, "1,4,1"},
        {"above", 5, 1000, 7, "1,9,2"},
        {"below", -1, -5, -3, "1,0,0"},
        {"the smallest numbers", INT32_MIN, INT32_MIN, INT32_MIN, "1,0,0"},
        {"the largest numbers", 0, INT32_MAX, INT32_MAX, "0,9,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Types 2, 1 and 8 for the check box, the number and the list, each with the case's stored
        // value.
        writeBytes(userFile("logsaver.cfg"), pairs({2, c.box, 1, c.number, 8, c.item}));
        const std::string told = std::string("setModuleGUIResult20 values=") + c.values;
        saver.script("");
        zt::restoreModuleOptions(saver.module.entries); // what a save does first
        EXPECT_EQ(saver.log().back(), told);

        QString page;
        SaveOptionsDialog d(nullptr, nullptr, saver.module.entries, config.get());
        {
            const auto answer = onNextModal([&page](QWidget* w) {
                auto* window = qobject_cast<LVModuleWindow*>(w);
                ASSERT_TRUE(window);
                page = QStringLiteral("%1,%2,%3")
                           .arg(window->findChild<QCheckBox*>()->isChecked() ? 1 : 0)
                           .arg(window->findChild<QSpinBox*>()->value())
                           .arg(window->findChild<QComboBox*>()->currentIndex());
                window->slotOK();
            });
            d.slotModuleOptions();
        }
        // The page shows the same held values that the saver was told before the save.
        EXPECT_EQ(page, c.values);
        EXPECT_EQ(saver.log().back(), told);
    }
}

// A named pipe (or another file that is no plain file) in place of the options file: the page
// and the options a save restores are built without waiting for a writer.
TEST_F(OptionsTest, APipeAsOptionsFileIsNotWaitedOn)
{
    LogSaver saver("libsvrloggui20.so");
    for (const QString& place : {userFile("logsaver.cfg"), work() + QStringLiteral("/logsaver.cfg")}) {
        SCOPED_TRACE(place.toStdString());
        QDir().mkpath(QFileInfo(place).absolutePath());
        // The pipe takes the place of the options file for the duration of this case.
        zt::test::UnwrittenFifo pipe(QFile::encodeName(place).toStdString());
        ASSERT_TRUE(pipe.made());
        int shown = -1;
        SaveOptionsDialog d(nullptr, nullptr, saver.module.entries, config.get());
        // Both the page and the restore before a save run inside this call, so neither may block
        // on the pipe.
        EXPECT_TRUE(pipe.runsWithoutWaiting([&] {
            const auto answer = onNextModal([&shown](QWidget* w) {
                shown = w->findChild<QSpinBox*>()->value();
                static_cast<QDialog*>(w)->reject();
            });
            d.slotModuleOptions();
            saver.script("");
            zt::restoreModuleOptions(saver.module.entries);
        })) << "the options were read from the pipe";
        EXPECT_EQ(shown, 5); // the description's own number
        // With the pipe unread, the saver gets the description's values 0, 5 and 0.
        EXPECT_EQ(saver.log().back(), "setModuleGUIResult20 values=0,5,0");
    }
}

// Each dialog's Help button asks the browser for its own page.
TEST_F(OptionsTest, HelpButtonsOpenTheirPages)
{
    // Static, so the capture-less lambda below can reach it.
    static std::vector<std::string> asked;
    asked.clear();
    help::setSpawnForTesting([](const std::vector<std::string>& argv) {
        asked.push_back(argv.empty() ? std::string() : argv.back());
        // Every spawn fails; the warning handler set below discards any warning that failure
        // produces.
        errno = EAGAIN;
        return pid_t(-1);
    });
    zt::platform::setWarningHandler([](const QString&, const QString&) {});
    ZTMGUI gui{};
    SaveOptionsDialog options(nullptr, nullptr, SaverEntries{}, config.get());
    ZTModuleGUI grid(nullptr, &gui);
    // The options dialog is clicked first, so its page comes first in asked.
    for (QDialog* d : std::initializer_list<QDialog*>{&options, &grid})
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Help")
                b->click();
    // Both hooks are reset before any assertion can leave the test early and keep them installed.
    help::setSpawnForTesting(nullptr);
    zt::platform::setWarningHandler(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("file:///usr/local/Zoetra/doc/zoetr.htm#RES-3250"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("file:///usr/local/Zoetra/doc/zoetr.htm#RES-13500"), std::string::npos) << asked[1];
}

} // namespace
