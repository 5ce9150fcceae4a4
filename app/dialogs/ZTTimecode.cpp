/*
 * Asks for a frame time in milliseconds with a spin box and shows, below it, the frame rate or
 * frame length that time gives. Every value change refreshes that readout through
 * slotValueChanged. The two explanation lines depend on whether the time applies to the selected
 * frames or to the whole project.
 */
#include "dialogs/ZTTimecode.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "language.h"
#include "dialogs/DialogParts.h"
#include "dialogs/HelpLauncher.h"

namespace timecode {

// The value is clamped: for example, 0 becomes 1 and 2000000 becomes 1000000.
int spinValue(long milliseconds)
{
    if (milliseconds < kMinimum)
        return kMinimum;
    if (milliseconds > kMaximum)
        return kMaximum;
    return int(milliseconds);
}

// Frames per second with two digits cut off after the point. At 30 ms: 1000 / 30 = 33, and 1000 %
// 30 = 10 gives 10 * 100 / 30 = 33, so the result is "= 33.33". At 7 ms, hundredths are 600 / 7 =
// 85, giving "142.85". Above 1000 ms the seconds get one digit: 1500 gives "1.5".
QString readout(int v)
{
    QString text = QStringLiteral("= ");
    if (v <= 0)
        return text;
    if (v <= 1000) {
        const int hundredths = (1000 % v) * 100 / v;
        text += QString::number(1000 / v);
        // A hundredths value below 10 needs a leading zero: 5 shows as ".05", not ".5".
        text += hundredths > 9 ? QStringLiteral(".") : QStringLiteral(".0");
        text += QString::number(hundredths);
        text += localText(215);
    } else {
        text += localText(216);
        text += QString::number(v / 1000);
        text += QStringLiteral(".");
        text += QString::number(v % 1000 / 100);
        text += localText(217);
    }
    return text;
}

} // namespace timecode

namespace {

QLabel* addLine(QBoxLayout* layout, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setMinimumSize(label->sizeHint());
    layout->addWidget(label, 0, Qt::AlignCenter);
    return label;
}

} // namespace

ZTTimecode::ZTTimecode(QWidget* parent, int caption, long initial, bool local)
    : QDialog(parent)
    , captionText(caption)
{
    auto* layout = dialogparts::startLayout(this, QStringLiteral("timecode dialog"));

    addLine(layout, localText(210), this);

    spin = new QSpinBox(this);
    spin->setRange(timecode::kMinimum, timecode::kMaximum);
    spin->setValue(timecode::spinValue(initial));
    spin->setMinimumHeight(spin->sizeHint().height());
    // The stretch factor of 2 lets the spin box take more of any extra height than the labels
    // around it.
    layout->addWidget(spin, 2, Qt::AlignCenter);
    connect(spin, &QSpinBox::valueChanged, this, &ZTTimecode::slotValueChanged);

    // The placeholder text gives the label a height before any readout is set.
    readout = new QLabel(QStringLiteral(" "), this);
    readout->setMinimumHeight(readout->sizeHint().height());
    layout->addWidget(readout, 0, Qt::AlignCenter);

    layout->addSpacing(20);
    addLine(layout, localText(local ? 213 : 211), this);
    addLine(layout, localText(local ? 214 : 212), this);

    dialogparts::addAnswerRow(layout, this, {10, 207, 208, 209, true, true}, [this] { accept(); },
                              [this] { slotHelp(); });

    setWindowTitle(localText(captionText));
    // The spin box's valueChanged is not emitted for the start value, so the readout is filled by
    // calling the slot directly.
    slotValueChanged(spin->value());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->activate();
}

ZTTimecode::~ZTTimecode() = default;

int ZTTimecode::value() const
{
    return spin->value();
}

void ZTTimecode::slotHelp()
{
    help::showCaptionHelp(captionText);
}

void ZTTimecode::slotValueChanged(int v)
{
    readout->setText(timecode::readout(v));
}
