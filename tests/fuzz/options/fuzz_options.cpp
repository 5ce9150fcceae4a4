// Arbitrary option descriptions, as a plug-in may hand them over (counts, types, flags, texts
// without their zero, chains that loop, lists without items), turned into option pages and
// grid dialogs; and arbitrary bytes as the module config file. Nothing may crash, read out of
// bounds or run without end, and a written file must read back to the values it holds.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <vector>

#include "save/GTModuleGUI.h"
#include "save/ModuleConfigFile.h"
#include "save/ZTModuleGUI.h"

namespace {

class Bytes {
public:
    Bytes(const uint8_t* d, size_t n) : data(d), size(n) {}
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(byte()) << (8 * i);
        return int32_t(v);
    }
    // A text field filled from the input, perhaps to its last byte without a zero.
    void text(char* field, size_t width)
    {
        const size_t n = std::min<size_t>(byte(), width);
        for (size_t i = 0; i < n; ++i)
            field[i] = char(byte() | 0x20);
    }
    QByteArray rest() const { return at < size ? QByteArray(reinterpret_cast<const char*>(data + at), int(size - at)) : QByteArray(); }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

struct Pages {
    GTMGUI gui{};
    std::vector<GTMGUIGroup> groups;
    std::vector<GTMGUIObject> objects;
    std::vector<std::vector<char>> items;
};

void buildPages(Bytes& in, Pages& p)
{
    const int groupCount = in.byte() % 5;
    p.groups.resize(size_t(groupCount));
    p.objects.resize(size_t(groupCount) * 4);
    p.items.resize(p.objects.size());
    std::strncpy(p.gui.configFile, "fuzz.cfg", sizeof p.gui.configFile - 1);
    in.text(p.gui.title, sizeof p.gui.title);
    for (int g = 0; g < groupCount; ++g) {
        GTMGUIGroup& group = p.groups[size_t(g)];
        group.id = in.byte();
        group.flags = in.byte();
        in.text(group.title, sizeof group.title);
        group.next = g + 1 < groupCount ? &p.groups[size_t(g) + 1] : nullptr;
        const int count = in.byte() % 5;
        for (int o = 0; o < count; ++o) {
            const size_t i = size_t(g) * 4 + size_t(o);
            GTMGUIObject& obj = p.objects[i];
            obj.id = in.byte() % 16 + (in.byte() & 1 ? 500 : 0);
            obj.type = in.byte() % 10;
            obj.flags = in.byte();
            obj.value = in.word();
            obj.defaultValue = in.word();
            obj.dependent1 = in.byte() % 20;
            obj.dependent2 = in.byte() % 20;
            obj.dependent3 = in.byte() % 20;
            in.text(obj.label, sizeof obj.label);
            in.text(obj.toolTip, sizeof obj.toolTip);
            if (obj.type == GTOBJECT_TYPE_LIST) {
                const uint8_t listMode = in.byte();
                if (listMode % 3 != 0) {
                    const size_t n = listMode % 7;
                    p.items[i].assign((n + 1) * ZT_GTMGUI_ITEM_SIZE, 0); // the empty text ends it
                    for (size_t k = 0; k < n; ++k)
                        in.text(p.items[i].data() + k * ZT_GTMGUI_ITEM_SIZE, ZT_GTMGUI_ITEM_SIZE);
                    obj.items = p.items[i].data();
                }
                obj.maxCount = in.word();
            } else {
                obj.minimum = in.word();
                obj.maximum = in.word();
            }
            obj.next = o + 1 < count ? &p.objects[i + 1] : nullptr;
            if (o == 0)
                group.objects = &obj;
        }
        // A chain that loops back on itself.
        if (count > 1 && (in.byte() & 1))
            p.objects[size_t(g) * 4 + size_t(count) - 1].next = group.objects;
    }
    if (groupCount > 1 && (in.byte() & 1))
        p.groups[size_t(groupCount) - 1].next = &p.groups[0];
    p.gui.groups = groupCount ? &p.groups[0] : nullptr;
}

struct Grid {
    ZTMGUI gui{};
    ZTMGUIObject objects[ZT_MGUI_MAX_OBJECTS]{};
    std::vector<char> items;
};

void buildGrid(Bytes& in, Grid& g)
{
    in.text(g.gui.caption, sizeof g.gui.caption);
    g.gui.objectCount = in.byte();
    g.items.assign(4 * 40 + 40, 0);
    for (int k = 0; k < 4; ++k)
        in.text(g.items.data() + k * 40, 40);
    const int made = std::min<int>(g.gui.objectCount, ZT_MGUI_MAX_OBJECTS);
    for (int i = 0; i < made; ++i) {
        if (in.byte() % 4 == 0)
            continue; // no object behind this slot
        ZTMGUIObject& o = g.objects[i];
        o.type = in.byte() % 7;
        o.column = uint16_t(in.word());
        o.row = uint16_t(in.word());
        o.columnSpan = uint16_t(in.word());
        o.rowSpan = uint16_t(in.word());
        o.sizeLimit = in.word();
        o.initialValue = in.word();
        in.text(o.text, sizeof o.text);
        if (o.type == OBJECT_COMBOBOX)
            o.auxItems = (in.byte() & 1) ? g.items.data() : nullptr;
        else
            o.aux = in.word();
        g.gui.objects[i] = &o;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    static QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // The options land in ~/.zoetra: a home of the run's own keeps the user's options out of it.
    qputenv("HOME", QFile::encodeName(dir.path()));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Fonts and styles load once, on the first widgets; their caches are not leaks of ours.
    const uint8_t warm[] = {1, 2, 'a', 'b', 3, 1, 2, 1, 2, 'x', 'y', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    LLVMFuzzerTestOneInput(warm, sizeof warm);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    Pages pages;
    buildPages(in, pages);
    Grid grid;
    buildGrid(in, grid);
    const QByteArray file = in.rest();

    zt::applyModuleConfig(pages.gui, file);
    QString error;
    if (zt::writeModuleConfig(pages.gui, &error)) {
        // Read once first: values the file kept only as they were are held to their limits on
        // reading, and from then on the file and the page agree.
        zt::readModuleConfig(pages.gui);
        std::vector<int32_t> values;
        zt::forEachOptionObject(pages.gui, [&](GTMGUIGroup&, GTMGUIObject& o) { values.push_back(o.value); });
        zt::forEachOptionObject(pages.gui, [](GTMGUIGroup&, GTMGUIObject& o) { o.value = ~o.value; });
        zt::readModuleConfig(pages.gui);
        size_t i = 0;
        zt::forEachOptionObject(pages.gui, [&](GTMGUIGroup&, GTMGUIObject& o) {
            if (i < values.size() && o.value != values[i])
                __builtin_trap();
            ++i;
        });
    }
    {
        QFile f(QStringLiteral("fuzz.cfg"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(file);
    }
    {
        LVModuleWindow window(nullptr, &pages.gui, true);
        for (int id = 0; id < 20; ++id)
            window.page->slotHandler(id);
        window.slotReset();
        window.page->writeToConfig();
    }
    {
        ZTModuleGUI dialog(nullptr, &grid.gui);
        dialog.slotOK();
    }
    return 0;
}
