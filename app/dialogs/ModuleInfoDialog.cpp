/*
 * Lists the plug-in modules of one kind and shows the self-description record of the one picked.
 * The constructor lays out the widgets, then collect walks the handler's modules. For each module
 * it opens the library, calls its entry function and copies every record in the returned chain,
 * inserting each name into moduleList in case-insensitive order. The copies stay in the order
 * found, so a selected row is matched back to its record by name, and displayInfo fills the labels
 * and the codec list. Labels and lists only ever widen, never shrink.
 */
#include "dialogs/ModuleInfoDialog.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ZTModuleHandler.h"
#include "language.h"
#include "dialogs/DialogParts.h"
#include "dialogs/HelpLauncher.h"

namespace moduleinfo {

QString field(const char* text, size_t width)
{
    // strnlen stops at the width, so a field that fills its array without a terminating zero is
    // still read within bounds; a field of width 8 with no zero gives 8 characters.
    return QString::fromLatin1(text, qsizetype(strnlen(text, width)));
}

QString typeText(int32_t kind, int32_t hasAudio)
{
    int text = 0;
    // Only these four kinds map to a localtext number; any other kind gives an empty text.
    switch (kind) {
    case KIND_ANIMATION: text = 70; break;
    case KIND_PICTURE: text = 71; break;
    case KIND_SOUND: text = 72; break;
    case KIND_VIDEO_STREAM: text = 75; break;
    default: return QString();
    }
    QString out = localText(text);
    if (hasAudio != 0 && (kind == KIND_ANIMATION || kind == KIND_VIDEO_STREAM))
        out += localText(73);
    return out;
}

QStringList codecNames(const ModuleInfo& record)
{
    QStringList names;
    for (const auto& name : record.codecNames) {
        const QString n = field(name, sizeof name);
        // Names after the first empty one are ignored, even if they are not empty.
        if (n.isEmpty())
            break;
        names << n;
    }
    return names;
}

} // namespace moduleinfo

namespace {

// A plug-in whose chain of records never ends is not followed for ever.
constexpr int kMaxRecordsPerModule = 1000;

QLabel* sizedLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // The label's minimum becomes the preferred size of its first text, so a placeholder sets the
    // floor.
    l->setMinimumSize(l->sizeHint());
    return l;
}

// The fields grow to hold a record's texts whole in whatever font the program uses; they never
// shrink below the room they had, so the dialog keeps its size from one module to the next.
void widenToText(QLabel* label)
{
    // Taking the maximum keeps the width a longer earlier text needed.
    label->setMinimumWidth(std::max(label->minimumWidth(), label->sizeHint().width()));
}

void widenToEntries(QListWidget* list)
{
    list->setMinimumWidth(std::max(list->minimumWidth(), dialogparts::entriesWidth(list, true)));
}

} // namespace

ModuleInfoDialog::ModuleInfoDialog(QWidget* parent, int kind)
    : QDialog(parent)
    , handler(std::make_unique<ZTModuleHandler>())
{
    setObjectName(QStringLiteral("module info dialog"));
    setModal(true);

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(20, 20, 20, 20);
    auto* left = new QVBoxLayout();
    left->setSpacing(10);
    top->addLayout(left, 0);
    auto* right = new QHBoxLayout();
    right->setSpacing(10);
    top->addLayout(right, 0);

    auto* modulesRow = new QHBoxLayout();
    modulesRow->setSpacing(10);
    left->addLayout(modulesRow, 2);
    auto* modulesCaption = new QLabel(localText(61), this);
    modulesCaption->setFixedSize(modulesCaption->sizeHint());
    modulesRow->addWidget(modulesCaption, 0, Qt::AlignTop);
    moduleList = new QListWidget(this);
    moduleList->setMinimumWidth(50);
    // No alignment: an aligned widget stays at its preferred size; the lists fill their places.
    modulesRow->addWidget(moduleList, 2);

    // The placeholders only give the value labels their minimum sizes.
    auto* grid = new QGridLayout();
    left->addLayout(grid);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    // Each row pairs a caption text with a pointer to the member label, so one loop builds the
    // caption and value label of every grid row and stores the value label in its member.
    const struct {
        int text;
        QLabel* ModuleInfoDialog::*value;
        const char* placeholder;
    } rows[] = {
        {67, &ModuleInfoDialog::typeLabel, "ANIMATION"},
        {64, &ModuleInfoDialog::versionLabel, "1.0"},
        {60, &ModuleInfoDialog::authorLabel, "Author"},
        {63, &ModuleInfoDialog::rightsLabel, "Holder"},
        {74, &ModuleInfoDialog::commentsLabel, "None"},
    };
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(sizedLabel(this, localText(row.text)), r, 0);
        this->*row.value = sizedLabel(this, QString::fromLatin1(row.placeholder));
        grid->addWidget(this->*row.value, r, 1);
        ++r;
    }

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    left->addLayout(buttons);
    auto* ok = new QPushButton(localText(65), this);
    ok->setDefault(true);
    auto* helpButton = new QPushButton(localText(66), this);
    // Stretches on both sides centre the two buttons.
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(helpButton, &QPushButton::clicked, this, &ModuleInfoDialog::slotHelp);

    auto* codecsCaption = new QLabel(localText(62), this);
    codecsCaption->setFixedSize(codecsCaption->sizeHint());
    right->addWidget(codecsCaption, 0, Qt::AlignTop);
    codecList = new QListWidget(this);
    codecList->setMinimumWidth(200);
    right->addWidget(codecList, 2);

    connect(moduleList, &QListWidget::currentRowChanged, this, &ModuleInfoDialog::slotModuleSelected);
    // The layout is activated while the placeholders still show, so the dialog's first size comes
    // from them before the labels are cleared.
    top->activate();

    // Nothing but a real record fills the value labels.
    for (const auto& row : rows)
        (this->*row.value)->clear();

    // Kind 0 picks one title, every other kind the other.
    setWindowTitle(localText(kind == 0 ? 68 : 69));
    collect(kind);
    widenToEntries(moduleList);
    // With no records the labels stay empty and nothing is selected.
    if (!modules.empty()) {
        moduleList->setCurrentRow(0);
        slotModuleSelected(0);
    }
}

ModuleInfoDialog::~ModuleInfoDialog() = default;

void ModuleInfoDialog::collect(int kind)
{
    // The walk must be started before getNextModule, which answers an empty name when no module is
    // left.
    handler->initGetNextModule(kind);
    for (QString name = handler->getNextModule(); !name.isEmpty(); name = handler->getNextModule()) {
        const QByteArray path = QFile::encodeName(name);
        // The library object is destroyed at the end of each pass, after its records are copied.
        std::unique_ptr<zt::QLibrary> library(handler->openLibFromName(path.constData()));
        // A module without this entry function adds nothing and is skipped.
        auto entry = reinterpret_cast<ModuleInfoFn>(handler->getFunctionFromLib(library.get(), 7));
        if (!entry)
            continue;
        int count = 0;
        // The count stops a chain that never ends; a chain of 1500 records yields only its first
        // 1000.
        for (const ModuleInfo* record = entry(); record && count < kMaxRecordsPerModule; record = record->next, ++count) {
            auto copy = std::make_unique<ModuleInfo>();
            // The whole record is copied byte by byte, then its two pointers are cleared.
            std::memcpy(copy.get(), record, sizeof(ModuleInfo));
            // The library goes away below: the copy keeps no pointer into it.
            copy->next = nullptr;
            copy->library = nullptr;
            const QString moduleName = moduleinfo::field(copy->name, sizeof copy->name);
            int row = 0;
            // The name goes before the first entry that is not smaller, ignoring case. With "avi"
            // and "mpeg" listed, "Gif" lands at row 1. An equal name goes before the existing one.
            while (row < moduleList->count()
                   && moduleList->item(row)->text().compare(moduleName, Qt::CaseInsensitive) < 0)
                ++row;
            moduleList->insertItem(row, moduleName);
            modules.push_back(std::move(copy));
        }
    }
}

void ModuleInfoDialog::slotModuleSelected(int row)
{
    // There is no item for row -1 or a row past the end, so nothing changes.
    const QListWidgetItem* item = moduleList->item(row);
    if (!item)
        return;
    for (const auto& m : modules) {
        // The first copy with the same name, ignoring case, wins, so of two modules with equal
        // names only the first found is ever shown.
        if (moduleinfo::field(m->name, sizeof m->name).compare(item->text(), Qt::CaseInsensitive) == 0) {
            // The codec list is cleared first because displayInfo only appends, and the slot may
            // run more than once for the same row.
            codecList->clear();
            displayInfo(m.get());
            return;
        }
    }
}

void ModuleInfoDialog::displayInfo(const ModuleInfo* record)
{
    if (!record)
        return;
    codecList->addItems(moduleinfo::codecNames(*record));
    versionLabel->setText(moduleinfo::field(record->version, sizeof record->version));
    authorLabel->setText(moduleinfo::field(record->author, sizeof record->author));
    rightsLabel->setText(moduleinfo::field(record->rightsHolder, sizeof record->rightsHolder));
    commentsLabel->setText(moduleinfo::field(record->comments, sizeof record->comments));
    const QString type = moduleinfo::typeText(record->kind, record->hasAudio);
    // A kind without a text leaves the type label as it was.
    if (!type.isEmpty())
        typeLabel->setText(type);
    for (QLabel* label : {typeLabel, versionLabel, authorLabel, rightsLabel, commentsLabel})
        widenToText(label);
    widenToEntries(codecList);
}

void ModuleInfoDialog::slotHelp()
{
    // The byte array keeps the local 8-bit text alive while showHelp reads it.
    const QByteArray url = help::pageUrl(help::kModuleInfoPage).toLocal8Bit();
    showHelp(url.constData());
}
