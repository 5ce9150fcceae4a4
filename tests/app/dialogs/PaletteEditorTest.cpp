// The palette editor on a palette in memory: picking cells, changing and exchanging entries,
// every way of leaving, view-only mode, and loading and saving through the file dialog.
#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "AsOrdinaryUser.h"
#include "FilePlace.h"
#include "ModalAnswer.h"
#include "RiffPalettes.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/PaletteFile.h"
#include "dialogs/ZTPalette.h"

namespace {

using Palette = std::array<unsigned char, 1024>;

// Fills each of the 256 four-byte entries so that entry i holds i, 255 - i, i / 2 and i % 3; entry
// 70, for instance, holds 70, 185, 35 and 1. The first byte differs from entry to entry, so any
// swap or stray write shows up when a palette is compared with ramp().
Palette ramp()
{
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[4 * i] = static_cast<unsigned char>(i);
        p[4 * i + 1] = static_cast<unsigned char>(255 - i);
        p[4 * i + 2] = static_cast<unsigned char>(i / 2);
        p[4 * i + 3] = static_cast<unsigned char>(i % 3);
    }
    return p;
}

// Sends only a press, with no release. It is sent synchronously, so any colorSelected signal has
// already been emitted by the time this returns. The global position is mapped from the widget, so
// both coordinates in the event agree.
void press(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, button,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Returns the first push button whose text matches exactly, or nullptr. Callers dereference the
// result directly, so a renamed button makes the test crash rather than fail.
QPushButton* button(QWidget* dialog, const char* text)
{
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

// The spin boxes in the order the editor lays them out: red, green, swap, blue.
struct Spins {
    QSpinBox* red;
    QSpinBox* green;
    QSpinBox* swap;
    QSpinBox* blue;
};

// QList::value returns a null pointer past the end, so a dialog with fewer than four spin boxes
// yields null members instead of an out-of-range read.
Spins spins(QWidget* dialog)
{
    const auto all = dialog->findChildren<QSpinBox*>();
    return {all.value(0), all.value(1), all.value(2), all.value(3)};
}

// gtest builds a fresh fixture for every test, so each test starts from an untouched ramp palette.
class PaletteEditorTest : public ::testing::Test {
protected:
    void SetUp() override { apptest::app(); }

    // Every editor is handed palette.data() and edits this array in place; the tests read these
    // bytes to see what it changed.
    Palette palette = ramp();
};

} // namespace

TEST_F(PaletteEditorTest, PressesPickTheCellUnderThePointer)
{
    // The last constructor argument is the mode: 0 is the editable one used here, and 1000 is the
    // view-only one checked further down.
    ZTPalette editor(nullptr, palette.data(), "Palette", 0);
    ZTPal* grid = editor.grid();
    ASSERT_EQ(grid->size(), QSize(640, 160));
    ASSERT_EQ(grid->objectName(), QStringLiteral("palette widget"));
    ASSERT_EQ(editor.objectName(), QStringLiteral("palette dialog"));

    std::vector<int> picked;
    QObject::connect(grid, &ZTPal::colorSelected, [&](int i) { picked.push_back(i); });
    // The grid is 640 by 160 and holds 256 entries, so each cell spans 20 by 20 pixels in 32
    // columns and 8 rows, and the entry is row * 32 + column. For example, (5, 45) is column 0,
    // row 2, entry 64; (639, 159) is 7 * 32 + 31 = 255; and (20, 20) is column 1, row 1, entry 33.
    // Only the left button picks an entry.
    const struct {
        int x, y;
        Qt::MouseButton button;
        int expected; // -1: no selection
    } cases[] = {
        {5, 45, Qt::LeftButton, 64},    {0, 0, Qt::LeftButton, 0},       {639, 159, Qt::LeftButton, 255},
        {21, 19, Qt::LeftButton, 1},    {20, 20, Qt::LeftButton, 33},    {5, 45, Qt::RightButton, -1},
        {5, 45, Qt::MiddleButton, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        picked.clear();
        press(grid, c.x, c.y, c.button);
        if (c.expected < 0)
            EXPECT_TRUE(picked.empty());
        else
            EXPECT_EQ(picked, std::vector<int>{c.expected});
    }
    // A grid made larger than its cells never names an entry past the last.
    grid->setFixedSize(700, 200);
    picked.clear();
    // At 700 by 200, x = 690 falls in column 34 and y = 190 in row 9, both past the 32 by 8 cells,
    // so neither press may emit an index.
    press(grid, 690, 50);
    press(grid, 50, 190);
    EXPECT_TRUE(picked.empty());
    // Picking an entry alone must not alter any palette byte.
    EXPECT_EQ(palette, ramp());
}

TEST_F(PaletteEditorTest, CellsAreDrawnNineteenPixelsSquare)
{
    // With every entry black, only cell 33 is coloured, so the red samples below can only come
    // from it.
    palette.fill(0);
    palette[4 * 33] = 255; // entry 33: row 1, column 1, pure red
    ZTPalette editor(nullptr, palette.data(), "Palette", 0);
    const QImage img = editor.grid()->grab().toImage();
    const QColor red(255, 0, 0);
    // Cell 33's square starts at (21, 22): a black outline around a red inside 17 pixels wide.
    EXPECT_EQ(img.pixelColor(21, 22), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(22, 23), red);
    EXPECT_EQ(img.pixelColor(38, 39), red);
    // The square that starts at (21, 22) is nineteen pixels wide, so its far outline corner is
    // (39, 40). The next cell starts twenty pixels on, at x = 41, which leaves the pixel at x = 40
    // in the gap.
    EXPECT_EQ(img.pixelColor(39, 40), QColor(Qt::black));
    EXPECT_NE(img.pixelColor(40, 41), QColor(Qt::black)); // the gap between cells
}

TEST_F(PaletteEditorTest, SelectingShowsTheEntryAndChangesNothing)
{
    // Entry 70's red is set to 200 so that its value stands apart from ramp's; ramp still gives
    // entry 70 a green of 185 and a blue of 35.
    palette[4 * 70] = 200;
    const Palette before = palette;
    ZTPalette editor(nullptr, palette.data(), "Palette", 0);
    const Spins s = spins(&editor);
    EXPECT_EQ(s.swap->value(), 1);
    EXPECT_EQ(s.red->value(), 0);

    // The slot is called directly rather than through a mouse press, so selection is checked apart
    // from hit-testing.
    editor.slotPaletteClicked(70);
    EXPECT_EQ(s.red->value(), 200);
    EXPECT_EQ(s.green->value(), 255 - 70);
    EXPECT_EQ(s.blue->value(), 35);
    EXPECT_EQ(editor.selected(), 70);
    EXPECT_EQ(palette, before);
    EXPECT_TRUE(editor.findChildren<QLabel*>().size() > 0);

    // A change in a colour spin box is written straight into the selected entry's byte. It also
    // shows in the grid at once, without Ok being pressed.
    s.green->setValue(17);
    EXPECT_EQ(palette[4 * 70 + 1], 17);
    EXPECT_EQ(editor.grid()->grab().toImage().pixelColor(palettegrid::cellRect(70).center()), QColor(200, 17, 35));
}

TEST_F(PaletteEditorTest, NothingChangesBeforeAnEntryIsPicked)
{
    const Palette before = palette;
    ZTPalette editor(nullptr, palette.data(), "Palette", 0);
    const Spins s = spins(&editor);
    // With no entry selected, neither the colour spin boxes nor Swap may touch the palette.
    s.red->setValue(99);
    s.green->setValue(98);
    s.blue->setValue(97);
    editor.slotSwap();
    EXPECT_EQ(palette, before);
}

TEST_F(PaletteEditorTest, SwapExchangesColoursAndFollowsTheSelection)
{
    const Palette before = palette;
    ZTPalette editor(nullptr, palette.data(), "Palette", 0);
    const Spins s = spins(&editor);

    // The selected entry (10) and the swap spin box's value together name the two entries that are
    // exchanged.
    editor.slotPaletteClicked(10);
    s.swap->setValue(10);
    editor.slotSwap(); // with itself: nothing
    EXPECT_EQ(palette, before);

    s.swap->setValue(200);
    // After this swap, entries 10 and 200 have traded their first three bytes. The selection moves
    // to 200 and the swap box shows 10, so the same pair is still named.
    editor.slotSwap();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(palette[4 * 10 + c], before[4 * 200 + c]) << c;
        EXPECT_EQ(palette[4 * 200 + c], before[4 * 10 + c]) << c;
    }
    // The flag bytes stay where they were.
    EXPECT_EQ(palette[4 * 10 + 3], before[4 * 10 + 3]);
    EXPECT_EQ(palette[4 * 200 + 3], before[4 * 200 + 3]);
    EXPECT_EQ(editor.selected(), 200);
    EXPECT_EQ(s.swap->value(), 10);
    // The red box now shows entry 200's red, which is old entry 10's red, so ramp gives 10.
    EXPECT_EQ(s.red->value(), before[4 * 10]);

    // Because the selection and the swap box have traded places, a second swap exchanges the same
    // two entries back.
    editor.slotSwap(); // and back
    EXPECT_EQ(palette, before);
}

TEST_F(PaletteEditorTest, EveryWayOfLeavingWithoutOkRestoresThePalette)
{
    const Palette before = palette;
    // Each case leaves the dialog a different way: through the Cancel button, through the dialog's
    // Escape key handling, or through its close event. All three must end with Rejected.
    const struct {
        const char* name;
        std::function<void(ZTPalette&)> leave;
    } cases[] = {
        {"Cancel button", [](ZTPalette& e) { button(&e, "Cancel")->click(); }},
        {"Escape key",
         [](ZTPalette& e) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&e, &key);
         }},
        {"window closed", [](ZTPalette& e) { e.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a new editor on the same array, which the previous case must already
        // have restored. Mode 1000 shows that edits made through the slots are undone in view-only
        // mode too.
        ZTPalette editor(nullptr, palette.data(), "Palette", 1000);
        editor.show();
        const Spins s = spins(&editor);
        editor.slotPaletteClicked(3);
        s.red->setValue(250);
        s.swap->setValue(255);
        editor.slotSwap();
        // This guards the case: if the edits had not reached the array, the later equality would
        // prove nothing.
        ASSERT_NE(palette, before);
        c.leave(editor);
        EXPECT_EQ(editor.result(), QDialog::Rejected);
        EXPECT_EQ(palette, before);
    }
}

TEST_F(PaletteEditorTest, OkKeepsTheEdits)
{
    ZTPalette editor(nullptr, palette.data(), "Palette", 0);
    editor.show();
    editor.slotPaletteClicked(5);
    spins(&editor).blue->setValue(123);
    // Ok is clicked through its button, which is enabled only in mode 0.
    button(&editor, "Ok")->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Byte 2 of entry 5 is its blue.
    EXPECT_EQ(palette[4 * 5 + 2], 123);
}

TEST_F(PaletteEditorTest, ButtonsInOrderAndViewOnlyMode)
{
    // Both modes build the same six buttons in the same order; only Ok and the load button depend
    // on the mode.
    for (int mode : {0, 1000}) {
        SCOPED_TRACE(mode);
        ZTPalette editor(nullptr, palette.data(), "Palette for Frame 3", mode);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Palette for Frame 3"));
        QStringList texts;
        for (auto* b : editor.findChildren<QPushButton*>()) {
            texts << b->text();
            // With autoDefault off, no button becomes the default just because it has focus.
            EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        }
        EXPECT_EQ(texts, (QStringList{"Swap", "Ok", "Cancel", "Select Palette File ...", "Save As...", "Help"}));
        const bool editable = mode == 0;
        EXPECT_EQ(button(&editor, "Ok")->isEnabled(), editable);
        EXPECT_EQ(button(&editor, "Select Palette File ...")->isEnabled(), editable);
        EXPECT_TRUE(button(&editor, "Save As...")->isEnabled());
        EXPECT_TRUE(button(&editor, "Swap")->isEnabled());
    }
}

TEST_F(PaletteEditorTest, SaveThenLoadThroughTheFileDialog)
{
    QTemporaryDir dir;
    // The chosen name has no extension. The save adds ".pal", which is why the file checked below
    // is chosen + ".pal".
    const QString chosen = dir.filePath(QStringLiteral("colours"));
    const Palette saved = palette;
    // A dialog that writes a file says so on its accept button and asks nothing about a file
    // that is there already (it is written, as a save is).
    std::pair<bool, bool> saveLooks;
    {
        // The saving editor lives in its own block, so it is destroyed before the loading editor
        // is built.
        ZTPalette editor(nullptr, palette.data(), "Palette", 0);
        // ModalAnswer answers the file dialog the editor opens. The lambda records how that dialog
        // is set up and then chooses the file.
        zt::test::ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("palette load/save dialog"));
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Select Palette File ..."));
            saveLooks = {d->acceptMode() == QFileDialog::AcceptSave, d->testOption(QFileDialog::DontConfirmOverwrite)};
            zt::test::chooseFile(d, chosen);
        });
        editor.slotSave();
        EXPECT_TRUE(answer.wasAnswered());
    }
    // saveLooks is checked only after slotSave, because it is filled in while the file dialog is
    // being answered.
    EXPECT_EQ(saveLooks, std::make_pair(true, true));
    ASSERT_TRUE(QFile::exists(chosen + QStringLiteral(".pal")));
    // 1048 bytes is a 24-byte header followed by 256 entries of four bytes each.
    EXPECT_EQ(QFile(chosen + QStringLiteral(".pal")).size(), 1048);

    // Zeroing the palette makes every byte the load brings back show in the comparison.
    palette.fill(0);
    ZTPalette editor(nullptr, palette.data(), "Palette", 0);
    bool openLooks = false;
    zt::test::ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
        openLooks = d->acceptMode() == QFileDialog::AcceptOpen;
        zt::test::chooseFile(d, chosen + QStringLiteral(".pal"));
    });
    editor.slotLoad();
    EXPECT_TRUE(openLooks);
    EXPECT_EQ(palette, saved);
    // The loaded colours show in the grid.
    EXPECT_EQ(editor.grid()->grab().toImage().pixelColor(palettegrid::cellRect(100).center()),
              QColor(saved[400], saved[401], saved[402]));
}

// Files of the shapes other programs write are taken for the entries they hold; damaged ones
// change nothing and say so.
TEST_F(PaletteEditorTest, LoadTakesTheEntriesAFileHolds)
{
    using namespace rifftest;
    // info is a LIST/INFO chunk with an INAM chunk of six bytes: "Greys" plus its terminating NUL.
    const QByteArray info = chunk("LIST", QByteArray("INFO") + chunk("INAM", QByteArray("Greys", 6)));
    const struct {
        const char* name;
        QByteArray bytes;
        int taken; // entries replaced; -1: refused
    } cases[] = {
        {"256 entries", palettefile::encode(ramp().data()), 256},
        {"sixteen entries, 88 bytes", riffPalette(entryBytes(16, 1)), 16},
        {"256 entries and a LIST/INFO chunk", riffPalette(entryBytes(256, 3), info), 256},
        {"sixteen entries, cut short", riffPalette(entryBytes(16, 1)).left(80), -1},
        {"256 entries, cut to 500 bytes", palettefile::encode(ramp().data()).left(500), -1},
        {"a form that is not a palette", QByteArray("RIFF") + u32(4) + "WAVE", -1},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("load.pal"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        // Filling with 7 makes the entries a file does not replace stand apart from the loaded
        // ones.
        palette.fill(7);
        Palette expected = palette;
        // Every accepted case keeps its entries at byte 24, right after the header. The expected
        // palette therefore copies 4 * taken bytes from there over its first entries.
        if (c.taken > 0)
            std::memcpy(expected.data(), c.bytes.constData() + 24, size_t(4 * c.taken));
        std::vector<zt::MessageRequest> shown;
        // Any message box the editor raises is recorded here and answered with Ok, instead of
        // waiting for a user.
        zt::ScopedMessageHandler boxes([&](const zt::MessageRequest& r) {
            shown.push_back(r);
            return QMessageBox::Ok;
        });
        ZTPalette editor(nullptr, palette.data(), "Palette", 0);
        zt::test::ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
            zt::test::chooseFile(d, path);
        });
        editor.slotLoad();
        EXPECT_EQ(palette, expected);
        if (c.taken > 0) {
            EXPECT_TRUE(shown.empty());
            // The grid shows the loaded colours and keeps the others.
            const QImage grid = editor.grid()->grab().toImage();
            // Checks the first and last loaded entries and the first untouched one. For 16 entries
            // that is 0, 15 and 16, and cell 16 still shows 7, 7, 7; for 256 entries, 256 % 256
            // wraps back to 0.
            for (int entry : {0, c.taken - 1, c.taken % 256}) {
                const unsigned char* e = expected.data() + 4 * entry;
                EXPECT_EQ(grid.pixelColor(palettegrid::cellRect(entry).center()), QColor(e[0], e[1], e[2])) << entry;
            }
        } else {
            // A refused file raises exactly one message, and the palette keeps its 7s.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, QStringLiteral("Zoetra Video Editor Message"));
            EXPECT_EQ(shown[0].text, QStringLiteral("Unknown File Format"));
        }
    }
}

TEST_F(PaletteEditorTest, CancelledFileDialogChangesNothing)
{
    const Palette before = palette;
    ZTPalette editor(nullptr, palette.data(), "Palette", 0);
    // The dialog is rejected rather than given a file; wasAnswered confirms that it was opened at
    // all.
    zt::test::ModalAnswer<QFileDialog> answer([](QFileDialog* d) { d->reject(); });
    editor.slotLoad();
    EXPECT_TRUE(answer.wasAnswered());
    EXPECT_EQ(palette, before);
}

namespace {

using zt::test::FilePlace;

// Any makes expectContent check nothing, for cases where what the file holds afterwards is not
// pinned down.
enum class After { New, Old, Any };

struct Outcome {
    bool written;
    After content; // what the file holds afterwards
};

// Where Save As writes: a situation on disk, and what comes of it for an ordinary user and for
// root (who may create files in any folder but must not replace a read-only file either).
struct SaveCase {
    const char* situation;
    std::function<void(const FilePlace&)> setup;
    bool sizeLimit; // the system lets files grow to 100 bytes only
    Outcome user;
    Outcome root;
};

// A file-size limit for this process while it lives: writes past it fail instead of ending the
// process.
class SizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, so a write past 100 bytes fails with an error
    // instead of ending the process. The old limit and the old handler are kept for the
    // destructor.
    explicit SizeLimit(bool on) : on(on)
    {
        if (!on)
            return;
        ::getrlimit(RLIMIT_FSIZE, &old);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit drops to 100 bytes, which a 1048-byte palette cannot fit in. The
        // hard limit stays where it was, so the destructor may raise the soft limit back.
        const rlimit small{100, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit is lifted before the old handler returns, so no oversized write can meet the
    // default handler while the limit is still in force.
    ~SizeLimit()
    {
        if (!on)
            return;
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    // Copies are forbidden, so the limit and the handler are restored exactly once.
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    bool on;
    rlimit old{};
    void (*previous)(int) = SIG_DFL;
};

// Compares dir/p.pal with the new bytes for New and with the old bytes for Old; for Any it
// compares nothing.
void expectContent(const FilePlace& place, After after, const QByteArray& written, const QByteArray& was)
{
    if (after == After::New) {
        EXPECT_EQ(place.content("dir/p.pal"), written);
    } else if (after == After::Old) {
        EXPECT_EQ(place.content("dir/p.pal"), was);
    }
}

} // namespace

TEST_F(PaletteEditorTest, SaveAsWritesWhereTheFileAllowsAndReportsEachRefusal)
{
    // other is ramp with all 1024 bytes reversed, so its encoding differs from the old file's and
    // the check can tell which one is on disk.
    const Palette old = ramp();
    Palette other = ramp();
    std::reverse(other.begin(), other.end());
    const QByteArray oldFile = palettefile::encode(old.data());
    const QByteArray newFile = palettefile::encode(other.data());
    // folder sets the mode of dir exactly, and file creates dir/p.pal holding the old palette with
    // the given mode.
    const auto folder = [](const FilePlace& p, mode_t mode) {
        ASSERT_EQ(::chmod(p.path("dir").constData(), mode), 0);
    };
    const auto file = [&](const FilePlace& p, mode_t mode) { p.make("dir/p.pal", oldFile, mode); };
    // Each case gives its outcome for an ordinary user and then for root. For example, a writable
    // file in a 0555 folder with the size limit leaves the user's content as Any but root's as
    // Old.
    const SaveCase cases[] = {
        {"no file yet", [](const FilePlace&) {}, false, {true, After::New}, {true, After::New}},
        {"a writable file", [&](const FilePlace& p) { file(p, 0666); }, false, {true, After::New}, {true, After::New}},
        {"a read-only file", [&](const FilePlace& p) { file(p, 0444); }, false, {false, After::Old}, {false, After::Old}},
        {"a writable file in a read-only folder",
         [&](const FilePlace& p) {
             file(p, 0666);
             folder(p, 0555);
         },
         false, {true, After::New}, {true, After::New}},
        {"a read-only file in a read-only folder",
         [&](const FilePlace& p) {
             file(p, 0444);
             folder(p, 0555);
         },
         false, {false, After::Old}, {false, After::Old}},
        {"a writable file in a read-only folder, the disk full",
         [&](const FilePlace& p) {
             file(p, 0666);
             folder(p, 0555);
         },
         true, {false, After::Any}, {false, After::Old}},
        {"a writable file, the disk full", [&](const FilePlace& p) { file(p, 0666); }, true, {false, After::Old},
         {false, After::Old}},
    };
    // The editor half of each case expects the root outcome when the effective uid is 0.
    const bool root = ::geteuid() == 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.situation);
        // The palette code, as an ordinary user.
        {
            FilePlace place;
            ASSERT_EQ(::mkdir(place.path("dir").constData(), 0777), 0);
            // mkdir's mode is reduced by the umask, so chmod sets exactly 0777 before setup
            // narrows it.
            folder(place, 0777);
            c.setup(place);
            const QString target = place.filePath("dir/p.pal");
            // The palette code runs through asOrdinaryUser, so its result is compared with the
            // ordinary user's outcome whoever runs the tests.
            const bool written = zt::test::asOrdinaryUser([&] {
                // The limit is made inside the lambda, so it is in force only while the write
                // runs.
                const SizeLimit limit(c.sizeLimit);
                return palettefile::write(target, other.data());
            });
            EXPECT_EQ(written, c.user.written) << "palette code";
            expectContent(place, c.user.content, newFile, oldFile);
            folder(place, 0755);
            EXPECT_TRUE(place.leftovers().isEmpty());
        }
        // The editor's Save As, as whoever runs the tests.
        {
            const Outcome& expected = root ? c.root : c.user;
            FilePlace place;
            ASSERT_EQ(::mkdir(place.path("dir").constData(), 0777), 0);
            folder(place, 0777);
            c.setup(place);
            std::vector<zt::MessageRequest> shown;
            const zt::ScopedMessageHandler boxes([&](const zt::MessageRequest& r) {
                shown.push_back(r);
                return QMessageBox::Ok;
            });
            // The editor works on a copy, so the test can check afterwards that saving left the
            // array as it was.
            Palette edited = other;
            ZTPalette editor(nullptr, edited.data(), "Palette", 0);
            zt::test::ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
                zt::test::chooseFile(d, place.filePath("dir/p.pal"));
            });
            {
                // The limit covers only slotSave, not the setup writes or the checks that follow.
                const SizeLimit limit(c.sizeLimit);
                editor.slotSave();
            }
            EXPECT_TRUE(answer.wasAnswered());
            expectContent(place, expected.content, newFile, oldFile);
            // A successful save shows no message; a failed one shows exactly one, "Error While
            // Saving".
            if (expected.written) {
                EXPECT_TRUE(shown.empty());
            } else {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].caption, QStringLiteral("Zoetra Video Editor Message"));
                EXPECT_EQ(shown[0].text, QStringLiteral("Error While Saving"));
            }
            EXPECT_EQ(edited, other) << "saving changes nothing in the palette";
            folder(place, 0755);
            EXPECT_TRUE(place.leftovers().isEmpty());
        }
    }
}
