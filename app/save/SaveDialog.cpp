/*
 * Runs the modal save dialog: it picks a saver module, a codec, an output size and a frame range,
 * then hands a SaveRequest to zt::SaveLoop. The loop reports back through this object's SaveView
 * methods (status, time, progress, processEvents). processEvents lets Cancel and close reach the
 * dialog during a run, and the `running` flag keeps a second run from starting. The module, the
 * codec text and the last folder are remembered in the QConfig store. When ZTSaveArgs are given,
 * the constructor performs the save at once and rejects the dialog, so a later exec returns
 * immediately.
 */
#include "save/SaveDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "Project.h"
#include "language.h"
#include "config/ztconfig.h"
#include "dialogs/HelpLauncher.h"
#include "dialogs/ZTPalette.h"
#include "save/ElidedLabel.h"
#include "save/ModuleConfigFile.h"
#include "save/SaveOptionsDialog.h"
#include "save/SaveProject.h"

namespace {

enum Text {
    TypeLabel = 67,
    Animation = 70,
    Picture = 71,
    Sound = 72,
    Width = 76,
    Height = 77,
    AllFrames = 79,
    SelectedFrames = 80,
    Progress = 81,
    Status = 82,
    Idle = 83,
    Save = 84,
    Cancel = 85,
    Help = 86,
    SelectFile = 87,
    Options = 90,
    PaletteButton = 91,
    Module = 93,
    Codec = 94,
    Time = 95,
    Index = 96,
};

QLabel* label(int text, QWidget* parent)
{
    auto* l = new QLabel(localText(text), parent);
    l->setMinimumSize(l->sizeHint());
    return l;
}

QPushButton* button(int text, QWidget* parent)
{
    auto* b = new QPushButton(localText(text), parent);
    b->setMinimumSize(b->sizeHint());
    return b;
}

QSpinBox* spin(int low, int high, int value, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

// The output palette in the palette editor, where the user may change it before the save.
void editSavePalette(QWidget* parent, PaletteEntry* palette)
{
    ZTPalette editor(parent, reinterpret_cast<unsigned char*>(palette), localtext(92), 0);
    editor.exec();
}

} // namespace

// Forwards to the main constructor, passing the start mode as an int compared against the SaveHost
// values.
SaveDialog::SaveDialog(SaveHost* host, SaveHost::save startMode, const char* moduleName, ZTSaveArgs* args)
    : SaveDialog(host->saveDialogParent(), host->currentProject(), host->profile(), int(startMode), moduleName, args)
{
}

SaveDialog::SaveDialog(QWidget* parent, Project* proj, QConfig* store, int startMode, const char* moduleName,
                       ZTSaveArgs* args)
    : QDialog(parent), project(proj), config(store)
{
    setObjectName(QStringLiteral("save dialog"));
    setModal(true);
    source = &project->projectData;
    // The rows are read here and read again before each run in takeModeAndRows, so a run uses the
    // project's frame rows as they are when it starts.
    rows = zt::frameRowsOf(*project);
    zt::SaveView& view = *this;
    loop = std::make_unique<zt::SaveLoop>(zt::saveSourceOf(*project), rows, view);
    build(moduleName);
    allFramesButton->setChecked(startMode == SaveHost::saveAllFrames);
    selectedFramesButton->setChecked(startMode == SaveHost::saveSelectedFrames);
    // The whole save runs inside the constructor. doSave ends by rejecting the dialog and setting
    // finishedByArgs, so a following exec returns Rejected without showing anything.
    if (args) {
        saveArgs = args;
        slotSave();
    }
}

SaveDialog::~SaveDialog()
{
    // The codec is stored as its text; codecFromStore accepts either that text or a bare number.
    if (config && currentModule) {
        config->writeEntry("saverModule", currentModule->name.toLatin1().constData());
        config->writeEntry("saverCodec", codecList->currentText().toLatin1().constData());
    }
    loop.reset(); // before the saver libraries go with `modules`
}

void SaveDialog::build(const char* moduleName)
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(10, 10, 10, 10);
    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    top->addLayout(grid);
    grid->setColumnMinimumWidth(2, 20);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(4, 2);

    moduleList = new QComboBox(this);
    moduleList->setMaxVisibleItems(8);
    typeLabel = new QLabel(QStringLiteral("Animation"), this);
    typeLabel->setMinimumSize(typeLabel->sizeHint());
    codecList = new QComboBox(this);
    codecList->setMaxVisibleItems(8);
    // Both spin boxes allow 1 to 4000, so QSpinBox clamps a larger source size to 4000.
    widthSpin = spin(1, 4000, source->width, this);
    heightSpin = spin(1, 4000, source->height, this);
    timeLabel = new QLabel(QStringLiteral("00:00:000"), this);
    indexSpin = spin(1, 90000, 1, this);
    progressBar = new QProgressBar(this);
    // The dialog keeps its size through a run: a long status text ends in an ellipsis instead.
    statusLabel = new zt::ElidedLabel(localText(Idle), this);
    allFramesButton = new QRadioButton(localText(AllFrames), this);
    selectedFramesButton = new QRadioButton(localText(SelectedFrames), this);
    // The two exclude each other (left auto-exclusive, as Qt makes radio buttons): untied, a
    // click on "Selected Frames" left "All Frames" on and the run saved every frame.

    grid->addWidget(label(Module, this), 0, 0);
    grid->addWidget(moduleList, 0, 1);
    grid->addWidget(label(TypeLabel, this), 0, 3);
    grid->addWidget(typeLabel, 0, 4);
    grid->addWidget(label(Codec, this), 1, 0);
    grid->addWidget(codecList, 1, 1, 1, 4);
    grid->addWidget(label(Width, this), 2, 0);
    grid->addWidget(widthSpin, 2, 1);
    grid->addWidget(label(Height, this), 2, 3);
    grid->addWidget(heightSpin, 2, 4);
    grid->addWidget(label(Time, this), 3, 0);
    grid->addWidget(timeLabel, 3, 1);
    grid->addWidget(label(Index, this), 3, 3);
    grid->addWidget(indexSpin, 3, 4);
    grid->addWidget(label(Progress, this), 4, 0);
    grid->addWidget(progressBar, 4, 1);
    grid->addWidget(allFramesButton, 4, 4);
    grid->addWidget(label(Status, this), 5, 0);
    grid->addWidget(statusLabel, 5, 1);
    grid->addWidget(selectedFramesButton, 5, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{moduleList, codecList, allFramesButton, selectedFramesButton})
        w->setMinimumSize(w->sizeHint());

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    top->addLayout(buttons);
    savePushButton = button(Save, this);
    savePushButton->setDefault(true);
    cancelPushButton = button(Cancel, this);
    palettePushButton = button(PaletteButton, this);
    optionsPushButton = button(Options, this);
    QPushButton* helpButton = button(Help, this);
    for (QPushButton* b : {savePushButton, cancelPushButton, palettePushButton, optionsPushButton, helpButton})
        buttons->addWidget(b);
    connect(savePushButton, &QPushButton::clicked, this, &SaveDialog::slotSave);
    connect(cancelPushButton, &QPushButton::clicked, this, &SaveDialog::slotCancel);
    connect(palettePushButton, &QPushButton::clicked, this, &SaveDialog::slotPalette);
    connect(optionsPushButton, &QPushButton::clicked, this, &SaveDialog::slotOptions);
    connect(helpButton, &QPushButton::clicked, this, &SaveDialog::slotHelp);
    // A fixed-size constraint sets the dialog to its layout's size hint, and the user cannot
    // resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    listModules();
    // The list's items carry their module, so equal names are never mixed up.
    connect(moduleList, qOverload<int>(&QComboBox::activated), this, &SaveDialog::slotModuleSelected);
    chooseFirstModule(moduleName);
    // This is called directly because setCurrentIndex does not emit `activated`, which fires only
    // on user choices; without it the codec list would stay empty.
    slotModuleSelected(moduleList->currentIndex());
}

void SaveDialog::listModules()
{
    // Each item's data is its index into modules(), which slotModuleSelected and chooseFirstModule
    // use to find the module again.
    for (int i : modules.listOrder())
        moduleList->addItem(modules.modules()[size_t(i)].name, i);
    if (modules.modules().empty()) {
        // Nothing to save with: no run may start.
        savePushButton->setEnabled(false);
        palettePushButton->setEnabled(false);
        optionsPushButton->setEnabled(false);
    }
}

// Falls back to the current codecIndex when nothing is stored. A stored number is taken as a
// position without a range check; displayInfo later resets an out-of-range position to 0. Any
// other text is looked up among the module's codecs, and an unknown name gives 0.
int SaveDialog::codecFromStore(const zt::SaverModules::Module& m) const
{
    if (!config->hasKey("saverCodec"))
        return codecIndex;
    const QString stored = config->readEntry("saverCodec");
    bool number = false;
    const int position = stored.toInt(&number);
    if (number)
        return position;
    const int found = int(m.codecs.indexOf(stored));
    return found < 0 ? 0 : found;
}

// The argument takes precedence over the stored module name. Matching compares Latin-1 text
// without regard to case and does not stop at the first hit, so when several items match, the last
// one stays current.
void SaveDialog::chooseFirstModule(const char* moduleName)
{
    QString wanted;
    if (moduleName)
        wanted = QString::fromLatin1(moduleName);
    else if (config && config->hasKey("saverModule"))
        wanted = config->readEntry("saverModule");
    else
        return;
    const QByteArray key = wanted.toLatin1();
    for (int i = 0; i < moduleList->count(); ++i) {
        if (qstricmp(moduleList->itemText(i).toLatin1().constData(), key.constData()) != 0)
            continue;
        moduleList->setCurrentIndex(i);
        if (config)
            codecIndex = codecFromStore(modules.modules()[size_t(moduleList->itemData(i).toInt())]);
    }
}

void SaveDialog::slotModuleSelected(int index)
{
    // An index of -1 arrives when the list is empty.
    if (index < 0)
        return;
    // The list must be cleared before displayInfo adds the module's codecs, or the entries would
    // pile up.
    codecList->clear();
    const int module = moduleList->itemData(index).toInt();
    displayInfo(&modules.modules()[size_t(module)]);
}

void SaveDialog::displayInfo(const zt::SaverModules::Module* m)
{
    currentModule = m;
    if (!m)
        return;
    optionsPushButton->setEnabled(true);
    // A sound saver can save only when the source has audio; every picture-only control is
    // disabled.
    if (m->info.kind == KIND_SOUND) {
        for (QWidget* w : std::initializer_list<QWidget*>{palettePushButton, widthSpin, heightSpin, indexSpin})
            w->setEnabled(false);
        typeLabel->setText(localText(Sound));
        savePushButton->setEnabled(source->hasAudio != 0);
    } else {
        if (m->info.kind == KIND_ANIMATION) {
            indexSpin->setEnabled(false);
            typeLabel->setText(localText(Animation));
        } else if (m->info.kind == KIND_PICTURE) {
            indexSpin->setEnabled(true);
            typeLabel->setText(localText(Picture));
        }
        palettePushButton->setEnabled(true);
        widthSpin->setEnabled(true);
        heightSpin->setEnabled(true);
        // A sound-only source gives a picture or animation saver nothing to save. The "Video Data"
        // module is also refused for a video-stream source.
        if (source->kind == KIND_SOUND) {
            palettePushButton->setEnabled(false);
            savePushButton->setEnabled(false);
        } else if (m->name.compare(QLatin1String("Video Data"), Qt::CaseInsensitive) == 0 &&
                   source->kind == KIND_VIDEO_STREAM) {
            savePushButton->setEnabled(false);
        } else {
            savePushButton->setEnabled(true);
        }
    }
    codecList->addItems(m->codecs);
    // A kept position that does not exist in this module's list falls back to the first codec: a
    // stored 5 with three codecs becomes 0.
    if (codecIndex < 0 || codecIndex >= codecList->count())
        codecIndex = 0;
    codecList->setCurrentIndex(codecIndex);
}

// Disabling remembers the codec position so that re-enabling, which refills the list through
// displayInfo, restores it. displayInfo also re-enables Options and recomputes Save, which may
// leave Save disabled.
void SaveDialog::changeButtonStatus(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{palettePushButton, moduleList, codecList, widthSpin, heightSpin,
                                                       allFramesButton, selectedFramesButton, savePushButton, indexSpin})
        w->setEnabled(on);
    if (on) {
        codecList->clear();
        displayInfo(currentModule);
    } else {
        codecIndex = codecList->currentIndex();
        optionsPushButton->setEnabled(false);
    }
}

int SaveDialog::getFileName()
{
    // A file name passed in the arguments skips the file dialog. strnlen keeps the read inside its
    // fixed array.
    if (saveArgs && saveArgs->fileName[0]) {
        outputFile = QByteArray(saveArgs->fileName, int(strnlen(saveArgs->fileName, sizeof saveArgs->fileName)));
        return 1;
    }
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("save dialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setModal(true);
    if (config && config->hasKey("SaverPath"))
        dialog.setDirectory(QFile::decodeName(config->readEntry("SaverPath").toLatin1()));
    dialog.setWindowTitle(localText(SelectFile));
    // A file to write: the accept button says so. An existing file is written without asking.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The file from the previous run in this dialog is offered again.
    if (!outputFile.isEmpty())
        dialog.selectFile(QFile::decodeName(outputFile));
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    const QString chosen = dialog.selectedFiles().constFirst();
    // The folder of the file, also when its full path was typed: the dialog's own folder then
    // stays where it started.
    if (config)
        config->writeEntry("SaverPath", QFile::encodeName(QFileInfo(chosen).absolutePath()).constData());
    outputFile = QFile::encodeName(chosen);
    return 1;
}

zt::SaveModule SaveDialog::saveModule() const
{
    zt::SaveModule m;
    if (currentModule) {
        m.info = &currentModule->info;
        // Without a module, the SaveModule stays empty.
        m.entries = currentModule->entries;
    }
    return m;
}

zt::SaveRequest SaveDialog::request() const
{
    zt::SaveRequest r;
    r.outputFile = outputFile;
    r.width = widthSpin->value();
    r.height = heightSpin->value();
    // currentIndex is -1 for an empty list, which is sent as codec 0.
    r.codecIndex = std::max(codecList->currentIndex(), 0);
    r.firstIndex = indexSpin->value();
    r.mode = mode;
    // Error diffusion is used only when the stored number is exactly 1. Interpolation is used
    // unless saveNoInterpolation is stored as true.
    r.errorDiffusion = config && config->hasKey("saveErrorDiffusion") && config->readNumEntry("saveErrorDiffusion") == 1;
    r.interpolate = !(config && config->readBoolEntry("saveNoInterpolation", false));
    return r;
}

void SaveDialog::takeModeAndRows()
{
    // 0 means all frames and 1 means the selected frames. The loop is given the mode before the
    // rows are read again.
    mode = allFramesButton->isChecked() ? 0 : 1;
    loop->chooseMode(mode);
    rows = zt::frameRowsOf(*project);
}

void SaveDialog::slotSave()
{
    // processEvents during a run can deliver a second click, and this flag turns it away.
    if (running || !currentModule)
        return;
    takeModeAndRows();
    doSave();
}

void SaveDialog::slotPalette()
{
    if (running || !currentModule)
        return;
    takeModeAndRows();
    doPalette();
}

void SaveDialog::doSave()
{
    running = true;
    // The controls are locked first, and the argument values are applied after that.
    changeButtonStatus(false);
    if (saveArgs) {
        // locateInCombo matches a substring, and when no codec contains the name, the first codec
        // is used.
        const int codec = locateInCombo(codecList, saveArgs->codecName);
        codecList->setCurrentIndex(codec < 0 ? 0 : codec);
        if (saveArgs->width)
            widthSpin->setValue(saveArgs->width);
        if (saveArgs->height)
            heightSpin->setValue(saveArgs->height);
    }
    if (getFileName()) {
        const zt::SaveModule m = saveModule();
        const zt::SaveRequest r = request();
        // The saver forgets its options whenever its library is unloaded: it gets the ones its
        // option page shows before every run.
        zt::restoreModuleOptions(m.entries);
        progressBar->reset();
        loop->save(m, r);
    }
    running = false;
    changeButtonStatus(true);
    // With arguments the dialog ends after one run, whether or not a file was written.
    if (saveArgs) {
        finishedByArgs = true;
        QDialog::reject();
    }
}

void SaveDialog::doPalette()
{
    running = true;
    changeButtonStatus(false);
    const zt::SaveModule m = saveModule();
    zt::SaveRequest r = request();
    // The editor changes the loop's target palette in place, and only when preparePalette
    // succeeds.
    if (loop->preparePalette(m, r))
        editSavePalette(this, loop->target().palette);
    changeButtonStatus(true);
    running = false;
}

void SaveDialog::slotCancel()
{
    // During a run, Cancel only asks the loop to stop; the loop's own return then ends the run in
    // doSave.
    if (running)
        loop->requestStop();
    else
        QDialog::reject();
}

// Escape and the window's close button only ask a run to stop, as Cancel does: the dialog
// must stay until the run has ended.
void SaveDialog::reject()
{
    slotCancel();
}

void SaveDialog::closeEvent(QCloseEvent* event)
{
    if (running) {
        loop->requestStop();
        // Ignoring the event keeps the window open until the run has returned.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

int SaveDialog::exec()
{
    // A save run from the arguments has already ended the dialog.
    if (finishedByArgs)
        return QDialog::Rejected;
    return QDialog::exec();
}

void SaveDialog::slotOptions()
{
    if (!currentModule)
        return;
    ZTMGUI* gui = currentModule->entries.moduleGUI ? currentModule->entries.moduleGUI() : nullptr;
    SaveOptionsDialog dialog(this, gui, currentModule->entries, config);
    dialog.exec();
}

void SaveDialog::slotHelp()
{
    const QByteArray url = help::pageUrl(help::kSaveDialogPage).toLocal8Bit();
    showHelp(url.constData());
}

// Returns the first item that contains the text, case-sensitively, so "ab" matches an item "xaby".
// The text is read up to 100 bytes.
int SaveDialog::locateInCombo(QComboBox* box, const char* text)
{
    const QString wanted = QString::fromLatin1(text, int(strnlen(text, 100)));
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).contains(wanted, Qt::CaseSensitive))
            return i;
    return -1;
}

void SaveDialog::showStatus(const QString& text)
{
    statusLabel->setText(text);
}

void SaveDialog::showTime(uint32_t milliseconds)
{
    timeLabel->setText(QString::fromLatin1(timeText.timeCodeToHHMMSS(milliseconds)));
}

void SaveDialog::clearTime()
{
    timeLabel->setText(QStringLiteral("00:00:000"));
}

void SaveDialog::startProgress(int total)
{
    progressBar->reset();
    // A total of 0 gives the range 0 to 1 rather than 0 to 0, which Qt would show as a busy bar.
    progressBar->setRange(0, std::max(total, 1));
    progressBar->setValue(0);
}

void SaveDialog::showProgress(int value)
{
    // QProgressBar ignores values above its maximum, so clamping keeps the bar full instead of
    // stuck.
    progressBar->setValue(std::min(value, progressBar->maximum()));
}

void SaveDialog::processEvents()
{
    // The loop calls this between steps so that Cancel, close and repaints are handled while a
    // save runs.
    QApplication::processEvents();
}
