// The module information dialog: the installed loader or saver plug-ins by name and, for the
// one picked, the self-description it returns (type, version, author, rights, comments, codecs).
#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

#include <zoetra/plugin_api.h>

class QLabel;
class QListWidget;
class ZTModuleHandler;

namespace moduleinfo {

// The type text of a record's kind (" (plus Sound)" added for animations and video streams
// with sound); empty for a kind without a text.
QString typeText(int32_t kind, int32_t hasAudio);
// The record's codec names up to the first empty one.
QStringList codecNames(const ModuleInfo& record);
// A text field of a record, read within its width.
QString field(const char* text, size_t width);

} // namespace moduleinfo

class ModuleInfoDialog : public QDialog {
    Q_OBJECT
public:
    // kind 0 lists the loaders, 1 the savers.
    ModuleInfoDialog(QWidget* parent, int kind);
    ~ModuleInfoDialog() override;

public slots:
    void slotHelp();
    void slotModuleSelected(int row);

private:
    void collect(int kind);
    void displayInfo(const ModuleInfo* record);

    std::unique_ptr<ZTModuleHandler> handler;
    // Copies of the records in the order found; the libraries are unloaded once copied.
    std::vector<std::unique_ptr<ModuleInfo>> modules;
    QListWidget* moduleList = nullptr;
    QListWidget* codecList = nullptr;
    QLabel* typeLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* authorLabel = nullptr;
    QLabel* rightsLabel = nullptr;
    QLabel* commentsLabel = nullptr;
};
