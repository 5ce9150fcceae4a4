/*
 * Builds a fixed table of facts about one project and shows it with OK and Help buttons. frameSums
 * walks the frame chain for the image and sound byte totals. rows turns the project record, those
 * totals and the title into thirteen label-and-value pairs. The constructor then places those
 * pairs in a grid through kPlaces, whose order must follow the rows. All values are worked out
 * once, when the dialog is built.
 */
#include "dialogs/ProjectInfoDialog.h"

#include <cstring>

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Frame.h"
#include "Project.h"
#include "language.h"
#include "dialogs/HelpLauncher.h"

namespace projectinfo {

QString groupThousands(uint32_t value)
{
    QString digits = QString::number(value);
    // Inserting from the right first keeps the positions still to come valid. For example, 1000
    // becomes "1.000", while 999 gets no dot because its first position is 0.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char('.'));
    return digits;
}

namespace {

QString bytes(uint32_t value)
{
    return groupThousands(value) + QStringLiteral(" Bytes");
}

QString fixedText(const char* field, size_t width)
{
    // The field need not end in a zero byte; strnlen stops at its width.
    return QString::fromLatin1(field, qsizetype(strnlen(field, width)));
}

} // namespace

FrameSums frameSums(Frame* head, uint32_t count)
{
    FrameSums sums;
    uint32_t visited = 0;
    // Stops after count frames or at the end of the chain, whichever comes first. The sums wrap on
    // overflow as unsigned 32-bit values.
    for (Frame* f = head; f && visited < count; f = f->nextFrame(), ++visited) {
        const FrameData* d = f->frameData();
        sums.image += d->dataSize;
        sums.sound += d->audioSize;
    }
    return sums;
}

std::array<Row, kRowCount> rows(const ProjectData& pd, FrameSums sums, const QString& title)
{
    const QString dash = QStringLiteral("-");
    const QString format = fixedText(pd.name, sizeof pd.name);
    const bool sound = pd.hasAudio != 0;
    const uint32_t imageSum = sums.image;
    const uint32_t soundSum = sums.sound;
    // A project without frames has no average to show.
    const bool counted = pd.frameCount != 0;

    QString colorSpace;
    // Takes up to four characters, from the low byte upwards, ending at the first zero byte; a
    // value whose low byte is zero gives an empty text.
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((pd.colorSpace >> (8 * i)) & 0xff);
        if (c == '\0')
            break;
        colorSpace += QLatin1Char(c);
    }

    QString channels = QStringLiteral("??");
    if (pd.channels == 2)
        channels = QStringLiteral("Stereo");
    else if (pd.channels == 1)
        channels = QStringLiteral("Mono");

    // Averages are whole bytes, rounded down: an image sum of 1000 over 3 frames shows "333
    // Bytes". In the first row, a picture shows the format text, while other kinds show the file
    // name of the title's path.
    return {{
        {110, pd.kind == KIND_PICTURE ? format : QFileInfo(title).fileName()},
        {111, format},
        {112, QString::number(pd.width)},
        {113, QString::number(pd.height)},
        {114, pd.kind == KIND_VIDEO_STREAM ? QStringLiteral("?") : QString::number(pd.frameCount)},
        {115, pd.kind == KIND_ANIMATION ? QString::number(static_cast<uint32_t>(pd.loopFrames)) : dash},
        {116, (pd.kind == KIND_SOUND || pd.kind == KIND_VIDEO_STREAM || !counted) ? dash : bytes(imageSum / pd.frameCount)},
        {117, (sound && counted) ? bytes(soundSum / pd.frameCount) : dash},
        {124, sound ? channels : dash},
        {118, sound ? QString::number(pd.bitsPerSample) + QStringLiteral(" Bits") : dash},
        {119, sound ? groupThousands(pd.samplesPerSecond) + QStringLiteral(" Khz") : dash},
        {120, bytes(pd.fileSize)},
        {121, pd.kind == KIND_SOUND ? dash : colorSpace},
    }};
}

} // namespace projectinfo

namespace {

// Where each row of the table goes: grid row, and whether it is the right-hand pair of a row
// holding two.
struct Place {
    int gridRow;
    bool right;
};
// There is one entry per row of rows(), in the same order. The first six entries fill grid rows 0
// to 2 in pairs, and the rest take a row each. Rows 3, 6 and 10 are skipped, because the
// constructor keeps them as 20-pixel gaps.
constexpr Place kPlaces[projectinfo::kRowCount] = {
    {0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}, {4, false},
    {5, false}, {7, false}, {8, false}, {9, false}, {11, false}, {12, false},
};

QLabel* fixedLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // The grid never squeezes a label below the size of its text.
    l->setMinimumSize(l->sizeHint());
    return l;
}

} // namespace

ProjectInfoDialog::ProjectInfoDialog(QWidget* parent, Project* project)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("project info dialog"));
    setModal(true);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(20, 20, 20, 20);
    auto* grid = new QGridLayout();
    top->addLayout(grid);
    grid->setSpacing(5);
    // Column 0 holds the label and column 1 the value, column 2 is a 10-pixel gap, and columns 3
    // and 4 hold the right-hand pair; column 1 takes any spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 10);
    for (int gap : {3, 6, 10})
        grid->setRowMinimumHeight(gap, 20);

    // Without a project, only the buttons are shown.
    if (project) {
        const auto rows = projectinfo::rows(project->projectData,
            projectinfo::frameSums(project->frameHead, project->projectData.frameCount), project->title);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Place p = kPlaces[i];
            QLabel* label = fixedLabel(this, localText(rows[i].label));
            QLabel* value = fixedLabel(this, rows[i].value);
            // This test, not right, decides which layout is used, so kPlaces must keep its paired
            // entries on grid rows 0 to 2.
            const bool pair = p.gridRow <= 2;
            if (pair) {
                grid->addWidget(label, p.gridRow, p.right ? 3 : 0);
                grid->addWidget(value, p.gridRow, p.right ? 4 : 1);
            } else {
                // The label spans columns 0 to 3, so the single values line up with the right-hand
                // values in column 4.
                grid->addWidget(label, p.gridRow, 0, 1, 4);
                grid->addWidget(value, p.gridRow, 4);
            }
        }
    }

    auto* buttons = new QHBoxLayout();
    top->addLayout(buttons);
    buttons->setSpacing(5);
    auto* ok = new QPushButton(localText(122), this);
    ok->setDefault(true);
    auto* helpButton = new QPushButton(localText(123), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(helpButton, &QPushButton::clicked, this, &ProjectInfoDialog::slotHelp);

    // The dialog takes the layout's size and cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void ProjectInfoDialog::slotHelp()
{
    // The byte array holds the text while showHelp reads it through constData.
    const QByteArray url = help::pageUrl(help::kProjectInfoPage).toLocal8Bit();
    showHelp(url.constData());
}
