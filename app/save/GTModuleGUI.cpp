/*
 * Builds a Qt options page from a linked description of groups and objects, keeps each record's
 * value in step with its widget, and wraps the page in a modal dialog. The page reads the stored
 * config first, so each widget starts from the stored value, and it writes each widget's pointer
 * back into its record. Every widget change calls slotHandler with the object's id, which copies
 * the value into the record and, for a checkbox, enables or disables its dependents. Reset writes
 * the defaults into the records, then pushes them to the widgets with signals blocked and applies
 * the dependencies again.
 */
#include "save/GTModuleGUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

#include "language.h"
#include "save/ModuleConfigFile.h"

namespace {

// The fields are fixed-width and need not end in a null byte; strnlen stops at the field's width.
QString text(const char* field, size_t width)
{
    return QString::fromLatin1(field, int(strnlen(field, width)));
}

QWidget* widgetOf(const GTMGUIObject& o)
{
    // Records hold the widget untyped; this gives it back as a QWidget, null where the page built
    // none.
    return static_cast<QWidget*>(o.widget);
}

void debug(const char* message)
{
    qDebug("%s", message);
}

} // namespace

GTMGUIObject* GTMGParser::objectFromId(long id)
{
    // Walks the objects in order and keeps the first match, so a repeated id always resolves to
    // its earliest object.
    GTMGUIObject* found = nullptr;
    zt::forEachOptionObject(*description, [&](GTMGUIGroup&, GTMGUIObject& o) {
        if (!found && o.id == id)
            found = &o;
    });
    return found;
}

GTMGUIGroup* GTMGParser::groupFromObjectId(long id)
{
    GTMGUIGroup* found = nullptr;
    bool seen = false;
    zt::forEachOptionObject(*description, [&](GTMGUIGroup& g, GTMGUIObject& o) {
        if (!seen && o.id == id) {
            seen = true;
            found = &g;
        }
    });
    return found;
}

GTMGUIGroup* GTMGParser::groupFromId(long id)
{
    int n = 0;
    // The count limit ends the walk even on a group list longer than kMaxOptionGroups.
    for (GTMGUIGroup* g = description->groups; g && n < zt::kMaxOptionGroups; g = g->next, ++n)
        if (g->id == id)
            return g;
    return nullptr;
}

void GTMGParser::setDefaults()
{
    zt::forEachOptionObject(*description, [](GTMGUIGroup&, GTMGUIObject& o) { o.value = o.defaultValue; });
}

bool GTMGParser::writeToConfig(QString* error)
{
    QString reason;
    // The reason reaches the caller only when it passed somewhere to put it.
    const bool written = zt::writeModuleConfig(*description, &reason);
    if (error)
        *error = reason;
    return written;
}

void GTMGParser::readFromConfig()
{
    zt::readModuleConfig(*description);
}

GTModuleGUI::GTModuleGUI(QWidget* parent, GTMGUI* d, int reservedValue)
    : QWidget(parent), GTMGParser(d), reserved(reservedValue)
{
    setObjectName(QStringLiteral("GTModuleGUI"));
    readFromConfig();
    initPage(description->groups);
}

GTModuleGUI::~GTModuleGUI()
{
    freePage();
}

void GTModuleGUI::freePage()
{
    // Only forgets the group list; the widgets are children of this page and Qt deletes them with
    // it. Afterwards parseDependencies and structToGUI do nothing.
    pageGroups = nullptr;
}

void GTModuleGUI::initPage(GTMGUIGroup* first)
{
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    QBoxLayout* row = new QHBoxLayout;
    pageLayout->addLayout(row);

    int groups = 0;
    int objects = 0;
    // Group rows are added to the page's vertical layout; a group without NEW_ROW keeps adding to
    // the current row.
    for (GTMGUIGroup* g = first; g && groups < zt::kMaxOptionGroups; g = g->next, ++groups) {
        QWidget* container = this;
        QBoxLayout* column = pageLayout;
        // Both fields are reset here and filled in again further down for each group.
        g->labelWidth = 0;
        g->hostReserved = 0;
        const bool stacked = g->flags & STACKED;
        if (g->flags & NEW_ROW) {
            row = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
            pageLayout->addLayout(row);
        }
        const QString title = text(g->title, sizeof g->title);
        // A titled group gets a box, and its objects go into the box's own layout. Object rows
        // started by NEW_ROW then go into the box's column, not into the page's.
        if (!title.isEmpty()) {
            auto* box = new QGroupBox(title, this);
            row->addWidget(box);
            auto* inner = new QVBoxLayout(box);
            row = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
            inner->addLayout(row);
            container = box;
            column = inner;
        }
        // The object count is declared outside the group loop, so kMaxOptionObjects caps the whole
        // page, not each group.
        for (GTMGUIObject* o = g->objects; o && objects < zt::kMaxOptionObjects; o = o->next, ++objects) {
            // Cleared first, so an object of a type no widget is built for keeps null pointers,
            // which the handlers check.
            o->labelWidget = nullptr;
            o->widget = nullptr;
            if (o->flags & NEW_ROW) {
                row = new QHBoxLayout;
                column->addLayout(row);
            }
            const QString label = text(o->label, sizeof o->label);
            auto addLabel = [&](Qt::Alignment align) {
                if (label.isEmpty())
                    return;
                auto* l = new QLabel(label, container);
                l->setMinimumSize(l->sizeHint());
                l->setAlignment(align);
                row->addWidget(l);
                o->labelWidget = l;
                g->labelWidth = std::max(g->labelWidth, int32_t(l->minimumWidth()));
            };
            const int32_t id = o->id;
            switch (o->type) {
            case GTOBJECT_TYPE_NUMERIC: {
                addLabel(Qt::AlignRight | Qt::AlignVCenter);
                o->hostReserved = 0;
                auto* s = new QSpinBox(container);
                // Keeps the range non-empty: a minimum of 10 with a maximum of 5 gives 10..10.
                s->setRange(o->minimum, std::max(o->minimum, o->maximum));
                s->setValue(o->value);
                s->setToolTip(text(o->toolTip, sizeof o->toolTip));
                s->setMinimumSize(s->sizeHint());
                row->addWidget(s);
                // Connected after the value is set, so building the page changes no value.
                connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this, id] { slotHandler(id); });
                o->widget = s;
                break;
            }
            case GTOBJECT_TYPE_CHECKBOX: {
                auto* c = new QCheckBox(label, container);
                c->setMinimumSize(c->sizeHint());
                c->setChecked(o->value != 0);
                c->setToolTip(text(o->toolTip, sizeof o->toolTip));
                row->addWidget(c);
                // A checkbox followed by another object on the same row adds its width to the
                // group's label width.
                if (o->next && !(o->next->flags & NEW_ROW))
                    g->labelWidth = std::max(g->labelWidth, int32_t(c->minimumWidth()));
                // Every change, not only a click: a screen reader's toggle sends none, and the
                // value, the dependents and the stored file must follow what the box shows.
                connect(c, &QCheckBox::toggled, this, [this, id] { slotHandler(id); });
                o->widget = c;
                break;
            }
            case GTOBJECT_TYPE_LIST: {
                addLabel(Qt::AlignRight);
                auto* c = new QComboBox(container);
                c->addItems(zt::optionListItems(*o));
                c->setMinimumSize(c->sizeHint());
                c->setCurrentIndex(o->value);
                c->setMaxCount(std::max(o->maxCount, 0));
                c->setToolTip(text(o->toolTip, sizeof o->toolTip));
                row->addWidget(c);
                connect(c, &QComboBox::currentIndexChanged, this, [this, id] { slotHandler(id); });
                o->widget = c;
                break;
            }
            case GTOBJECT_TYPE_RADIOBUTTON:
                debug("Sorry, not implemented: GTOBJECT_TYPE_RADIOBUTTON");
                break;
            case GTOBJECT_TYPE_TEXT:
                debug("Sorry, not implemented: Creating GTOBJECT_TYPE_TEXT");
                break;
            case GTOBJECT_TYPE_COLORBOX:
                debug("Sorry, not implemented: Creating GTOBJECT_TYPE_COLORBOX");
                break;
            case GTOBJECT_TYPE_RADIOCIRCLE:
                debug("Sorry, not implemented: GTOBJECT_TYPE_RADIOCIRCLE");
                break;
            default:
                break;
            }
        }
        // A second pass gives every numeric and list label of the group the widest width, so their
        // fields line up: labels 60 and 90 wide both become 90.
        if (g->labelWidth != 0) {
            int n = 0;
            for (GTMGUIObject* o = g->objects; o && n < zt::kMaxOptionObjects; o = o->next, ++n)
                if ((o->type == GTOBJECT_TYPE_NUMERIC || o->type == GTOBJECT_TYPE_LIST) && o->labelWidget) {
                    auto* l = static_cast<QLabel*>(o->labelWidget);
                    l->setMinimumSize(g->labelWidth, l->minimumHeight());
                }
        }
        // Only a mark that the page shows the group; the field is never read back.
        g->hostReserved = int32_t(reinterpret_cast<uintptr_t>(this) | 1);
    }
    pageLayout->activate();
    // Set before parseDependencies, which returns early while it is null.
    pageGroups = first;
    parseDependencies();
}

void GTModuleGUI::slotHandler(int id)
{
    if (id >= 500 && id <= 507)
        debug("Sorry, not implemented: Radio circles not handled in GTModuleGUI::slotHandler");
    // An unknown id changes no record.
    GTMGUIObject* o = objectFromId(id);
    if (!o) {
        debug("GTModuleGUI::slotHandler: Could not find object");
        return;
    }
    switch (o->type) {
    case GTOBJECT_TYPE_NUMERIC:
        if (auto* s = static_cast<QSpinBox*>(o->widget))
            o->value = s->value();
        break;
    case GTOBJECT_TYPE_CHECKBOX:
        if (auto* c = static_cast<QCheckBox*>(o->widget)) {
            const bool on = c->isChecked();
            // An id of 0 means no dependent. The dependents are switched before the value is
            // stored.
            for (int32_t dependent : {o->dependent1, o->dependent2, o->dependent3})
                if (dependent)
                    applyDependency(o->flags, on, dependent);
            o->value = on ? 1 : 0;
        }
        break;
    case GTOBJECT_TYPE_LIST:
        if (auto* c = static_cast<QComboBox*>(o->widget))
            o->value = c->currentIndex();
        break;
    default:
        qDebug("GTModuleGUI::slotHandler: unknown type: %d", o->type);
        break;
    }
}

void GTModuleGUI::applyDependency(long flags, bool on, long id)
{
    // An object whose flags carry neither bit controls nothing; with both bits set, ENABLE_WHEN_ON
    // decides.
    if (!(flags & (ENABLE_WHEN_ON | DISABLE_WHEN_ON)))
        return;
    const bool enable = (flags & ENABLE_WHEN_ON) ? on : !on;
    // The id is looked up as an object first, so an id that names both an object and a group never
    // reaches the group.
    if (GTMGUIObject* o = objectFromId(id)) {
        if (QWidget* w = widgetOf(*o))
            w->setEnabled(enable);
        return;
    }
    if (GTMGUIGroup* g = groupFromId(id)) {
        int n = 0;
        for (GTMGUIObject* o = g->objects; o && n < zt::kMaxOptionObjects; o = o->next, ++n)
            if (QWidget* w = widgetOf(*o))
                w->setEnabled(enable);
    }
}

void GTModuleGUI::parseDependencies()
{
    if (!pageGroups)
        return;
    // Runs after the page is built and after each reset, so every dependent's enabled state
    // matches its checkbox as it now stands.
    zt::forEachOptionObject(*description, [this](GTMGUIGroup&, GTMGUIObject& o) {
        if (o.type != GTOBJECT_TYPE_CHECKBOX || !o.widget)
            return;
        const bool on = static_cast<QCheckBox*>(o.widget)->isChecked();
        for (int32_t dependent : {o.dependent1, o.dependent2, o.dependent3})
            if (dependent)
                applyDependency(o.flags, on, dependent);
    });
}

void GTModuleGUI::structToGUI()
{
    if (!pageGroups)
        return;
    zt::forEachOptionObject(*description, [](GTMGUIGroup&, GTMGUIObject& o) {
        QWidget* w = widgetOf(o);
        // The values come from the records: showing them is no change to hand back.
        const QSignalBlocker quiet(w);
        switch (o.type) {
        case GTOBJECT_TYPE_NUMERIC:
            if (w)
                static_cast<QSpinBox*>(w)->setValue(o.value);
            break;
        case GTOBJECT_TYPE_CHECKBOX:
            if (w)
                static_cast<QCheckBox*>(w)->setChecked(o.value != 0);
            break;
        case GTOBJECT_TYPE_LIST:
            if (w)
                static_cast<QComboBox*>(w)->setCurrentIndex(o.value);
            break;
        case GTOBJECT_TYPE_COLORBOX:
            debug("Sorry, not implemented: Resetting an object of type colorbox");
            break;
        case GTOBJECT_TYPE_RADIOCIRCLE:
            debug("Sorry, not implemented: Resetting an object of type radiocircle");
            break;
        default:
            break;
        }
    });
    // Needed because the blocked signals kept slotHandler, and with it the dependency switching,
    // from running.
    parseDependencies();
}

LVModuleWindow::LVModuleWindow(QWidget* parent, GTMGUI* description, bool withCancel)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LVModuleWindow"));
    setModal(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, Qt::lightGray);
    setPalette(grey);
    setAutoFillBackground(true);
    setWindowTitle(text(description->title, sizeof description->title));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is built here from the same description, reading the stored config on construction.
    page = new GTModuleGUI(this, description, 0);
    layout->addWidget(page, 0, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    layout->addLayout(buttons);
    auto add = [&](int textNumber) {
        auto* b = new QPushButton(localText(textNumber), this);
        b->setMinimumSize(b->sizeHint());
        // No default button: Return in a spin box must not leave the page.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // The button captions come from localText; the first button runs slotOK, the optional one
    // rejects, and the last runs slotReset.
    connect(add(228), &QPushButton::clicked, this, &LVModuleWindow::slotOK);
    if (withCancel)
        connect(add(229), &QPushButton::clicked, this, &QDialog::reject);
    connect(add(230), &QPushButton::clicked, this, &LVModuleWindow::slotReset);
    layout->activate();
}

LVModuleWindow::~LVModuleWindow()
{
    // Deleting the page before QDialog's destructor removes it from the dialog's children, so it
    // is not deleted a second time.
    delete page;
    page = nullptr;
}

void LVModuleWindow::slotOK()
{
    // Set before accept, so the flag is already true when the dialog finishes.
    accepted = true;
    accept();
}

void LVModuleWindow::slotReset()
{
    // The defaults go into the records first, so that structToGUI shows them; nothing is written
    // to the config here.
    page->setDefaults();
    page->structToGUI();
}
