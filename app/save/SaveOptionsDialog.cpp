/*
 * Lets the user set interpolation and error diffusion for saving, and opens the saver's own option
 * window. Both boxes start from the settings store and are written back only on Ok; the store
 * keeps "no interpolation", so that value is inverted when read and when written. The module
 * options button opens a ZTModuleGUI window when the saver offers moduleGUI, or else an
 * LVModuleWindow from moduleGUI20, and hands the result back through the matching entry.
 */
#include "save/SaveOptionsDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "language.h"
#include "config/ztconfig.h"
#include "dialogs/HelpLauncher.h"
#include "dialogs/MessageBoxes.h"
#include "save/GTModuleGUI.h"
#include "save/ZTModuleGUI.h"

SaveOptionsDialog::SaveOptionsDialog(QWidget* parent, ZTMGUI* description, const SaverEntries& saver, QConfig* store)
    : QDialog(parent), entries(saver), gui(description), config(store)
{
    setObjectName(QStringLiteral("save options dialog"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(10, 10, 10, 10);
    interpolationBox = new QCheckBox(localText(165), this);
    // Without a store, interpolation starts on and error diffusion off.
    interpolationBox->setChecked(!(config && config->readBoolEntry("saveNoInterpolation", false)));
    errorDiffusionBox = new QCheckBox(localText(166), this);
    errorDiffusionBox->setChecked(config && config->readBoolEntry("saveErrorDiffusion", false));
    for (QCheckBox* c : {interpolationBox, errorDiffusionBox}) {
        c->setMinimumSize(c->sizeHint());
        top->addWidget(c);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    top->addLayout(buttons);
    auto* ok = new QPushButton(localText(65), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(localText(85), this);
    moduleOptions = new QPushButton(localText(167), this);
    auto* helpButton = new QPushButton(localText(66), this);
    for (QPushButton* b : {ok, cancel, moduleOptions, helpButton}) {
        b->setMinimumSize(b->sizeHint());
        buttons->addWidget(b);
    }
    connect(ok, &QPushButton::clicked, this, &SaveOptionsDialog::slotOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(moduleOptions, &QPushButton::clicked, this, &SaveOptionsDialog::slotModuleOptions);
    connect(helpButton, &QPushButton::clicked, this, &SaveOptionsDialog::slotHelp);
    // Enabled when a description was given or the saver offers moduleGUI20; slotModuleOptions
    // itself looks at moduleGUI first.
    moduleOptions->setEnabled(gui != nullptr || entries.moduleGUI20 != nullptr);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void SaveOptionsDialog::slotOK()
{
    // Without a store the choices are not kept past this dialog.
    if (config) {
        config->writeEntry("saveErrorDiffusion", errorDiffusionBox->isChecked());
        config->writeEntry("saveNoInterpolation", !interpolationBox->isChecked());
    }
    accept();
}

void SaveOptionsDialog::slotModuleOptions()
{
    // A saver that offers both entries always gets the older window.
    if (entries.moduleGUI) {
        ZTMGUI* d = entries.moduleGUI();
        if (!d)
            return;
        ZTModuleGUI dialog(this, d);
        // Handed back only when this dialog ended with Ok: the record's flag is never cleared
        // and may still be set from an earlier Ok.
        if (dialog.exec() == QDialog::Accepted && d->accepted && entries.setModuleGUIResult)
            entries.setModuleGUIResult(d);
        return;
    }
    if (entries.moduleGUI20) {
        // The newer entry receives the current language and LVLocaleHandler.
        GTMGUI* d = entries.moduleGUI20(int32_t(language), LVLocaleHandler);
        if (!d)
            return;
        LVModuleWindow window(this, d, true);
        window.exec();
        if (window.accepted) {
            QString error;
            // A failed write keeps the old file: the user learns that the options were not stored.
            if (!window.page->writeToConfig(&error))
                zt::showError(this, localText(51), error); // "Error While Saving"
            // The saver is told to take the options even when storing them failed.
            if (entries.setModuleGUIResult20)
                entries.setModuleGUIResult20();
        }
    }
}

void SaveOptionsDialog::slotHelp()
{
    const QByteArray url = help::pageUrl(help::kSaveOptionsPage).toLocal8Bit();
    showHelp(url.constData());
}
