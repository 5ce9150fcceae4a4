// The palette editor: a 32 x 8 grid of the 256 colours of an 8-bit palette and a modal dialog
// that picks an entry, changes its components, exchanges two entries and loads or saves the
// palette as a RIFF palette file. It works on the caller's palette in place.
#pragma once

#include <cstdint>

#include <QColor>
#include <QDialog>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;

namespace palettegrid {
inline constexpr int kColumns = 32;
inline constexpr int kRows = 8;
inline constexpr int kPitch = 20; // a cell and the gap to the next
// The entry under a point of the grid, or -1 outside the 32 x 8 cells.
int entryAt(int x, int y);
// The cell of an entry: 19 x 19 pixels.
QRect cellRect(int entry);
} // namespace palettegrid

class ZTPal : public QWidget {
    Q_OBJECT
public:
    ZTPal(QWidget* parent, unsigned char* palette);

    // Stores the components' low 8 bits in the entry and repaints the grid at once.
    void setColor(int index, int red, int green, int blue);
    // Takes every cell's colour from the palette again (after a load or a restore).
    void reloadColors();

    QSize sizeHint() const override;

signals:
    void colorSelected(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned char* paletteData;
    QRect cellRects[256];
    QColor cellColors[256];
};

class ZTPalette : public QDialog {
    Q_OBJECT
public:
    // The editor is view-only when mode & 1000 is non-zero.
    ZTPalette(QWidget* parent, unsigned char* palette, const char* caption, int mode);

    ZTPal* grid() const { return cellWidget; }
    int selected() const { return selectedIndex; }

public slots:
    // Every way of ending without Ok puts back the palette as it was when the editor opened.
    void reject() override;

    void slotRedValueChanged(int value);
    void slotGreenValueChanged(int value);
    void slotBlueValueChanged(int value);
    void slotPaletteClicked(int index);
    void slotHelp();
    void slotCancel();
    void slotSwap();
    void slotLoad();
    void slotSave();

private:
    static constexpr int kNone = 256;

    void setComponent(int component, int value);
    void setBTextColor();
    bool getFileName(bool save);

    ZTPal* cellWidget = nullptr;
    QLabel* indexLabel = nullptr;
    QSpinBox* redSpin = nullptr;
    QSpinBox* greenSpin = nullptr;
    QSpinBox* blueSpin = nullptr;
    QSpinBox* swapSpin = nullptr;
    unsigned char* paletteData = nullptr;
    unsigned char backupPalette[1024] = {};
    int selectedIndex = kNone;
    QString paletteFileName;
};
