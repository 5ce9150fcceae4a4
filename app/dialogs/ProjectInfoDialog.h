// The project information dialog: a fixed table of facts about one open project, computed
// once when it is built.
#pragma once

#include <array>
#include <cstdint>

#include <QDialog>
#include <QString>

#include <zoetra/plugin_api.h>

class Frame;
class Project;

namespace projectinfo {

// A number in decimal with a "." every three digits from the right: 1234567 -> "1.234.567".
QString groupThousands(uint32_t value);

// The table's rows top to bottom: the label's text number and the value shown beside it.
struct Row {
    int label;
    QString value;
};
inline constexpr size_t kRowCount = 13;

// Image and sound bytes of the first `count` frames from `head` (fewer when the chain ends),
// added as unsigned 32-bit numbers.
struct FrameSums {
    uint32_t image = 0;
    uint32_t sound = 0;
};
FrameSums frameSums(Frame* head, uint32_t count);

// The values for a project's record, its frames' sums and its title (its path).
std::array<Row, kRowCount> rows(const ProjectData& pd, FrameSums sums, const QString& title);

} // namespace projectinfo

class ProjectInfoDialog : public QDialog {
    Q_OBJECT
public:
    ProjectInfoDialog(QWidget* parent, Project* project);

public slots:
    void slotHelp();
};
