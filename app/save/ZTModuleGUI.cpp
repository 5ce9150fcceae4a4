/*
 * Builds a modal dialog from a plug-in's grid description. Each object becomes a label, radio
 * button or list in a grid cell, and its widget is stored back into the object. On OK, each such
 * widget's checked state or chosen index is written into the object's result and the description
 * is marked accepted. Cancel leaves both untouched, and Help opens the module option page.
 */
#include "save/ZTModuleGUI.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "language.h"
#include "dialogs/HelpLauncher.h"

namespace {

// Grid cells beyond this are plug-in nonsense; the grid would grow without end.
constexpr int kMaxCell = 64;

QString text(const char* field, size_t width)
{
    // Bounded by the field width, so an unterminated plug-in field is not read past its end.
    return QString::fromLatin1(field, int(strnlen(field, width)));
}

} // namespace

int ZTModuleGUI::objectCount(const ZTMGUI& g)
{
    // Clamps the plug-in's count so indexing objects stays within the array.
    return std::min<int>(g.objectCount, ZT_MGUI_MAX_OBJECTS);
}

ZTModuleGUI::ZTModuleGUI(QWidget* parent, ZTMGUI* description)
    : QDialog(parent), gui(description)
{
    setObjectName(QStringLiteral("module-specific options"));
    setModal(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, Qt::lightGray);
    setPalette(grey);
    setAutoFillBackground(true);
    setWindowTitle(text(gui->caption, sizeof gui->caption));

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(10, 10, 10, 10);
    grid = new QGridLayout;
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    top->addLayout(buttons);
    auto* ok = new QPushButton(localText(190), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(localText(191), this);
    auto* helpButton = new QPushButton(localText(192), this);
    for (QPushButton* b : {ok, cancel, helpButton}) {
        b->setMinimumSize(b->sizeHint());
        buttons->addWidget(b);
    }
    connect(ok, &QPushButton::clicked, this, &ZTModuleGUI::slotOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, &ZTModuleGUI::slotHelp);

    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < objectCount(*gui); ++i) {
        ZTMGUIObject* o = gui->objects[i];
        if (!o)
            continue;
        // The id follows the object's index: object 2 gets 13552.
        const int id = 13550 + i;
        switch (o->type) {
        case OBJECT_LABEL: {
            auto* l = new QLabel(text(o->text, sizeof o->text), this);
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            l->setMinimumSize(l->sizeHint());
            // aux 1 marks a label shown on a filled dark blue background.
            if (o->aux == 1) {
                l->setPalette(QPalette(QColor(Qt::darkBlue)));
                l->setAutoFillBackground(true);
            }
            o->widget = l;
            place(l, *o);
            break;
        }
        case OBJECT_RADIOBUTTON: {
            auto* r = new QRadioButton(text(o->text, sizeof o->text), this);
            // Only the members of the group exclude each other.
            r->setAutoExclusive(false);
            r->setMinimumSize(r->sizeHint());
            r->setChecked(o->initialValue != 0);
            // Radio buttons with aux 0 share the one exclusive group; the others toggle on their
            // own.
            if (o->aux == 0)
                group->addButton(r);
            connect(r, &QRadioButton::clicked, this, [this, id] { slotHandler(id); });
            o->widget = r;
            place(r, *o);
            break;
        }
        case OBJECT_COMBOBOX: {
            auto* c = new QComboBox(this);
            // Items are packed in 40-byte slots ended by an empty slot; at most 1024 are read.
            for (int k = 0; o->auxItems && k < 1024 && o->auxItems[size_t(k) * 40]; ++k)
                c->addItem(text(o->auxItems + size_t(k) * 40, 40));
            // A sizeLimit below 1 still shows one item.
            c->setMaxVisibleItems(std::max(o->sizeLimit, 1));
            c->setCurrentIndex(o->initialValue);
            c->setMinimumSize(c->sizeHint());
            connect(c, qOverload<int>(&QComboBox::activated), this, [this, id] { slotHandler(id); });
            o->widget = c;
            place(c, *o);
            break;
        }
        case OBJECT_CHECKBOX:
            // These types get no widget, so slotOK leaves their results alone.
            qDebug("%s", "Sorry, not implemented: ZTMGUI/OBJECT_CHECKBOX");
            break;
        case OBJECT_NUMERICSPINBUTTON:
            qDebug("%s", "Sorry, not implemented: ZTMGUI/OBJECT_NUMERICSPINBUTTON");
            break;
        default:
            break;
        }
    }
    top->activate();
}

void ZTModuleGUI::place(QWidget* w, const ZTMGUIObject& o)
{
    // Plug-in cells count from 1. They are clamped to 1..64 and then made 0-based: row 0 or 1 both
    // land in grid row 0, and row 100 lands in row 63.
    const int row = std::clamp<int>(o.row, 1, kMaxCell) - 1;
    const int column = std::clamp<int>(o.column, 1, kMaxCell) - 1;
    const int rowSpan = std::clamp<int>(o.rowSpan, 1, kMaxCell);
    const int columnSpan = std::clamp<int>(o.columnSpan, 1, kMaxCell);
    grid->addWidget(w, row, column, rowSpan, columnSpan);
    // Example: row 3 with rowSpan 2 becomes grid row 2 spanning rows 2 and 3, so lastRow becomes
    // at least 3.
    lastRow = std::max(lastRow, row + rowSpan - 1);
    lastColumn = std::max(lastColumn, column + columnSpan - 1);
    // The furthest row and column reached so far get stretch 2; earlier ones keep what they were
    // given.
    grid->setRowStretch(lastRow, 2);
    grid->setColumnStretch(lastColumn, 2);
}

// Radio buttons and lists report here; nothing this dialog builds needs an answer.
void ZTModuleGUI::slotHandler(int) {}

void ZTModuleGUI::slotOK()
{
    // accepted is set only here. The casts below rely on each widget having been built for its
    // object's type.
    gui->accepted = 1;
    for (int i = 0; i < objectCount(*gui); ++i) {
        ZTMGUIObject* o = gui->objects[i];
        if (!o || !o->widget)
            continue;
        if (o->type == OBJECT_RADIOBUTTON)
            o->result = static_cast<QRadioButton*>(o->widget)->isChecked() ? 1 : 0;
        else if (o->type == OBJECT_COMBOBOX)
            o->result = static_cast<QComboBox*>(o->widget)->currentIndex();
    }
    accept();
}

void ZTModuleGUI::slotHelp()
{
    const QByteArray url = help::pageUrl(help::kModuleGuiPage).toLocal8Bit();
    // url holds the bytes for the whole call.
    showHelp(url.constData());
}
