// Asks for a frame time in milliseconds, showing the frame rate it gives as it changes.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QSpinBox;

namespace timecode {

inline constexpr int kMinimum = 1;
inline constexpr int kMaximum = 1000000;

// What the spin box shows for a frame time given to the dialog: the time held to
// kMinimum..kMaximum.
int spinValue(long milliseconds);

// The readout under the spin box for a frame time: frames per second up to 1000 ms, seconds
// per frame above; fractions are cut off, not rounded.
QString readout(int milliseconds);

} // namespace timecode

class ZTTimecode : public QDialog {
    Q_OBJECT
public:
    // local: the time is for the selected frames (true) or the whole project (false), which
    // only changes the two lines of explanation.
    ZTTimecode(QWidget* parent, int captionText, long initial, bool local);
    ~ZTTimecode() override;

    // The spin box's value, 1..1000000.
    int value() const;

public slots:
    void slotHelp();
    void slotValueChanged(int v);

private:
    int captionText;
    QSpinBox* spin = nullptr;
    QLabel* readout = nullptr;
};
