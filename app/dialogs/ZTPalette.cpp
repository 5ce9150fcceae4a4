/*
 * ZTPal draws the caller's 256 palette entries as a 32 x 8 grid of cells and reports which entry
 * the user clicks. ZTPalette wraps it with spin boxes for the selected entry's red, green and blue
 * bytes, a swap with another entry, and file load and save. Both hold the same palette pointer and
 * write into it directly, and ZTPalette pushes each change into the grid through setColor(). The
 * dialog copies the palette once its widgets are built, so reject() can put back exactly what the
 * caller handed in.
 */
#include "dialogs/ZTPalette.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "language.h"
#include "dialogs/HelpLauncher.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/PaletteFile.h"

namespace palettegrid {

// The checks for negative values matter because integer division truncates toward zero: x = -5
// would otherwise land in column 0. For example, (45, 30) gives column 2, row 1, entry 1 * 32 + 2
// = 34. Each whole 20-pixel pitch maps to its cell.
int entryAt(int x, int y)
{
    if (x < 0 || y < 0)
        return -1;
    const int column = x / kPitch;
    const int row = y / kPitch;
    if (column >= kColumns || row >= kRows)
        return -1;
    return row * kColumns + column;
}

// Entry 33 gives row 1, column 1 and the rectangle (21, 22, 19, 19); entry 0 starts at (1, 2).
QRect cellRect(int entry)
{
    const int row = entry / kColumns;
    const int column = entry % kColumns;
    return QRect(kPitch * column + 1, kPitch * row + 2, 19, 19);
}

} // namespace palettegrid

namespace {

// Entries are 4 bytes wide and only the first three are read as red, green and blue. Entry 3, for
// example, reads bytes 12, 13 and 14.
QColor entryColor(const unsigned char* palette, int index)
{
    const unsigned char* e = palette + 4 * index;
    return QColor(e[0], e[1], e[2]);
}

// The box for a palette file that could not be read or written.
void tellFailure(QWidget* parent, int text)
{
    zt::MessageRequest request;
    request.icon = QMessageBox::Warning;
    request.caption = localText(21);
    request.text = localText(text);
    zt::showMessage(parent, request);
}

// All the editor's buttons share these settings, so its answer row and the Swap button behave
// alike.
QPushButton* makeButton(QWidget* parent, int text)
{
    auto* b = new QPushButton(localText(text), parent);
    // The editor has no default button: Return in a spin box must not end it.
    b->setAutoDefault(false);
    b->setMinimumSize(b->sizeHint());
    return b;
}

QLabel* makeLabel(QWidget* parent, int text)
{
    auto* l = new QLabel(localText(text), parent);
    l->setMinimumSize(l->sizeHint());
    return l;
}

} // namespace

// The palette is borrowed, not copied, and must hold 256 entries of 4 bytes. The cell rectangles
// never change, so they are computed once here instead of on every paint.
ZTPal::ZTPal(QWidget* parent, unsigned char* palette)
    : QWidget(parent)
    , paletteData(palette)
{
    setObjectName(QStringLiteral("palette widget"));
    for (int i = 0; i < 256; ++i)
        cellRects[i] = palettegrid::cellRect(i);
    reloadColors();
}

// Rereads all 256 colours from the shared bytes, for times when they were changed behind the
// widget's back, such as a file load or a restore.
void ZTPal::reloadColors()
{
    for (int i = 0; i < 256; ++i)
        cellColors[i] = entryColor(paletteData, i);
    repaint();
}

// Indexes outside 0..255 are ignored. The cached colour is rebuilt from the bytes just written, so
// the cell shows what the palette now holds.
void ZTPal::setColor(int index, int red, int green, int blue)
{
    if (index < 0 || index > 255)
        return;
    unsigned char* e = paletteData + 4 * index;
    e[0] = static_cast<unsigned char>(red & 0xff);
    e[1] = static_cast<unsigned char>(green & 0xff);
    e[2] = static_cast<unsigned char>(blue & 0xff);
    cellColors[index] = entryColor(paletteData, index);
    repaint();
}

// 32 columns and 8 rows at a 20-pixel pitch: 32 * 20 = 640 and 8 * 20 = 160.
QSize ZTPal::sizeHint() const
{
    return QSize(640, 160);
}

void ZTPal::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to the base class; only a left click selects.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    const int index = palettegrid::entryAt(p.x(), p.y());
    if (index >= 0)
        emit colorSelected(index);
}

void ZTPal::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    for (int i = 0; i < 256; ++i) {
        // The outline is part of the 19 x 19 cell: the toolkit's rectangle covers one more
        // pixel than its size in each direction.
        painter.setBrush(cellColors[i]);
        painter.drawRect(cellRects[i].adjusted(0, 0, -1, -1));
    }
}

// The palette must hold at least 1024 bytes, since the backup copies that many from it.
ZTPalette::ZTPalette(QWidget* parent, unsigned char* palette, const char* caption, int mode)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("palette dialog"));
    setModal(true);
    setWindowTitle(QString::fromLatin1(caption ? caption : ""));
    paletteData = palette;

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(10, 10, 10, 10);
    top->setSpacing(20);

    // The grid is fixed at its size hint, so the cell arithmetic in palettegrid always matches
    // what is on screen.
    cellWidget = new ZTPal(this, palette);
    cellWidget->setFixedSize(cellWidget->sizeHint());
    top->addWidget(cellWidget, 0, Qt::AlignCenter);
    connect(cellWidget, &ZTPal::colorSelected, this, &ZTPalette::slotPaletteClicked);

    auto* grid = new QGridLayout();
    top->addLayout(grid);
    grid->setSpacing(5);
    grid->setColumnStretch(5, 2);
    grid->setColumnMinimumWidth(2, 20);

    auto makeSpin = [this](int value) {
        auto* s = new QSpinBox(this);
        s->setRange(0, 255);
        s->setValue(value);
        return s;
    };

    grid->addWidget(makeLabel(this, 183), 0, 0);
    // The label is sized by a three-digit text, so any index from 0 to 255 fits without resizing
    // the grid row.
    indexLabel = new QLabel(QStringLiteral("256"), this);
    indexLabel->setAlignment(Qt::AlignCenter);
    indexLabel->setMinimumSize(indexLabel->sizeHint());
    grid->addWidget(indexLabel, 0, 1);
    grid->addWidget(makeLabel(this, 184), 0, 3);
    // Each spin box gets its start value before the valueChanged connections below exist, so
    // building the dialog writes nothing into the palette.
    redSpin = makeSpin(0);
    redSpin->setMinimumSize(redSpin->sizeHint());
    grid->addWidget(redSpin, 0, 4);

    // The Swap button takes the free cells of row 1 beside the green component.
    QPushButton* swap = makeButton(this, 188);
    grid->addWidget(swap, 1, 0, 1, 2);
    grid->addWidget(makeLabel(this, 185), 1, 3);
    greenSpin = makeSpin(0);
    greenSpin->setMinimumSize(greenSpin->sizeHint());
    grid->addWidget(greenSpin, 1, 4);

    grid->addWidget(makeLabel(this, 187), 2, 0);
    // The swap partner starts at entry 1.
    swapSpin = makeSpin(1);
    grid->addWidget(swapSpin, 2, 1);
    grid->addWidget(makeLabel(this, 186), 2, 3);
    blueSpin = makeSpin(0);
    blueSpin->setMinimumSize(blueSpin->sizeHint());
    grid->addWidget(blueSpin, 2, 4);

    connect(redSpin, &QSpinBox::valueChanged, this, &ZTPalette::slotRedValueChanged);
    connect(greenSpin, &QSpinBox::valueChanged, this, &ZTPalette::slotGreenValueChanged);
    connect(blueSpin, &QSpinBox::valueChanged, this, &ZTPalette::slotBlueValueChanged);
    connect(swap, &QPushButton::clicked, this, &ZTPalette::slotSwap);

    auto* buttons = new QHBoxLayout();
    top->addLayout(buttons);
    buttons->setSpacing(5);
    QPushButton* ok = makeButton(this, 190);
    QPushButton* cancel = makeButton(this, 191);
    QPushButton* load = makeButton(this, 162);
    QPushButton* save = makeButton(this, 189);
    QPushButton* helpButton = makeButton(this, 192);
    for (QPushButton* b : {ok, cancel, load, save, helpButton})
        buttons->addWidget(b, 0, Qt::AlignCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ZTPalette::slotCancel);
    connect(load, &QPushButton::clicked, this, &ZTPalette::slotLoad);
    connect(save, &QPushButton::clicked, this, &ZTPalette::slotSave);
    connect(helpButton, &QPushButton::clicked, this, &ZTPalette::slotHelp);

    if (mode & 1000) {
        ok->setEnabled(false);
        load->setEnabled(false);
    }

    top->setSizeConstraint(QLayout::SetFixedSize);
    // The backup is taken last, from the palette as the caller passed it; nothing before this line
    // changes it.
    std::memcpy(backupPalette, paletteData, sizeof backupPalette);
}

void ZTPalette::slotPaletteClicked(int index)
{
    if (index < 0 || index > 255)
        return;
    // selectedIndex must change before the spin boxes do. Each setValue fires setComponent, which
    // writes to the selected entry, so updating it afterwards would copy the new entry's
    // components into the old one. Clicking the same entry again leaves the spin boxes as they
    // are.
    if (index != selectedIndex) {
        selectedIndex = index;
        const unsigned char* e = paletteData + 4 * index;
        // Each change writes the same value back through the component slots.
        redSpin->setValue(e[0]);
        greenSpin->setValue(e[1]);
        blueSpin->setValue(e[2]);
    }
    indexLabel->setText(QString::number(index));
    // The index label's background follows the selected entry's colour.
    setBTextColor();
}

void ZTPalette::setComponent(int component, int value)
{
    // Nothing is selected before the first click: there is no entry to change.
    if (selectedIndex == kNone)
        return;
    // component is 0, 1 or 2, for red, green and blue. The whole entry is then passed to the grid
    // so its cell is redrawn.
    unsigned char* e = paletteData + 4 * selectedIndex;
    e[component] = static_cast<unsigned char>(value & 0xff);
    cellWidget->setColor(selectedIndex, e[0], e[1], e[2]);
    setBTextColor();
}

void ZTPalette::slotRedValueChanged(int value)
{
    setComponent(0, value);
}

void ZTPalette::slotGreenValueChanged(int value)
{
    setComponent(1, value);
}

void ZTPalette::slotBlueValueChanged(int value)
{
    setComponent(2, value);
}

void ZTPalette::setBTextColor()
{
    if (selectedIndex == kNone)
        return;
    // A label only paints its Window colour when auto-fill is on, so both steps are needed for the
    // colour to show.
    QPalette pal = indexLabel->palette();
    pal.setColor(QPalette::Window, entryColor(paletteData, selectedIndex));
    indexLabel->setPalette(pal);
    indexLabel->setAutoFillBackground(true);
}

void ZTPalette::slotSwap()
{
    const int a = swapSpin->value();
    // The entry to exchange is the spin box value, and the entry exchanged with it is the current
    // selection.
    const int b = selectedIndex;
    if (b == kNone || a == b || a < 0 || a > 255)
        return;
    unsigned char* ea = paletteData + 4 * a;
    unsigned char* eb = paletteData + 4 * b;
    for (int c = 0; c < 3; ++c)
        std::swap(ea[c], eb[c]);
    cellWidget->setColor(b, eb[0], eb[1], eb[2]);
    cellWidget->setColor(a, ea[0], ea[1], ea[2]);
    // The selection moves to a before slotPaletteClicked runs, so the spin boxes are not reset.
    // They still show b's old colour, which is now in a. For example, with b = 5 (red 10) and a =
    // 7 (red 200), entry 7 ends with red 10, matching the red spin box. The swap spin then points
    // back at 5.
    selectedIndex = a;
    swapSpin->setValue(b);
    slotPaletteClicked(a);
}

void ZTPalette::slotCancel()
{
    reject();
}

void ZTPalette::reject()
{
    // This also undoes a file load, because loading writes into the same bytes.
    std::memcpy(paletteData, backupPalette, sizeof backupPalette);
    cellWidget->reloadColors();
    QDialog::reject();
}

void ZTPalette::slotHelp()
{
    // The QByteArray keeps the 8-bit URL alive for as long as showHelp uses it.
    const QByteArray url = help::pageUrl(help::kPalettePage).toLocal8Bit();
    showHelp(url.constData());
}

bool ZTPalette::getFileName(bool save)
{
    QFileDialog dialog(this, localText(162), QDir::currentPath(), QStringLiteral("*.pal"));
    dialog.setObjectName(QStringLiteral("palette load/save dialog"));
    dialog.setModal(true);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Loading accepts only a file that exists; saving accepts any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        // A file to write: the accept button says so. An existing file is written without asking.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    // The name last used is offered again, for both loading and saving.
    if (!paletteFileName.isEmpty())
        dialog.selectFile(paletteFileName);
    // A cancelled dialog, or one that returns no file, leaves paletteFileName unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    paletteFileName = dialog.selectedFiles().first();
    // When saving, the chosen name is passed through palettefile::saveName() before it is stored
    // and used.
    if (save)
        paletteFileName = palettefile::saveName(paletteFileName);
    return true;
}

void ZTPalette::slotLoad()
{
    if (!getFileName(false))
        return;
    // The file is read straight into the shared palette; only a successful read refreshes the
    // grid.
    switch (palettefile::read(paletteFileName, paletteData)) {
    case palettefile::ReadResult::Ok:
        cellWidget->reloadColors();
        break;
    case palettefile::ReadResult::CannotOpen:
        tellFailure(this, 31); // "Load Error"
        break;
    case palettefile::ReadResult::NotAPalette:
        tellFailure(this, 33); // "Unknown File Format"
        break;
    }
}

void ZTPalette::slotSave()
{
    if (!getFileName(true))
        return;
    // The palette is written as it stands now, including any edits that Ok has not yet confirmed.
    if (!palettefile::write(paletteFileName, paletteData))
        tellFailure(this, 51); // "Error While Saving"
}
