// Arbitrary bytes as the settings file: the store must load them, answer every reader, and
// write a file that reads back to the same groups and entries.
#include <QFile>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "config/ztconfig.h"

namespace {

std::string g_path;

using Snapshot = std::vector<std::tuple<QString, QString, QString, bool>>;

Snapshot snapshot(const QConfig& config)
{
    Snapshot out;
    auto groups = config.groupIterator();
    for (; groups->current(); ++*groups)
        for (const auto& item : (*groups->current())->items())
            out.emplace_back(groups->currentKey(), item.key, item.value.value, item.value.value.isNull());
    return out;
}

void readEveryType(QConfig& config, const char* key)
{
    QStringList list;
    const QFont font;
    const QColor colour(1, 2, 3);
    const QRect rect(1, 2, 3, 4);
    const QPoint point(5, 6);
    const QSize size(7, 8);
    (void)config.hasKey(key);
    (void)config.readEntry(key, "default");
    (void)config.readNumEntry(key, 1);
    (void)config.readUnsignedNumEntry(key, 1);
    (void)config.readLongNumEntry(key, 1);
    (void)config.readUnsignedLongNumEntry(key, 1);
    (void)config.readDoubleNumEntry(key, 1.0);
    (void)config.readBoolEntry(key, true);
    (void)config.readFontEntry(key, nullptr);
    (void)config.readFontEntry(key, &font);
    (void)config.readColorEntry(key, &colour);
    (void)config.readColorEntry(key);
    (void)config.readRectEntry(key, &rect);
    (void)config.readPointEntry(key, &point);
    (void)config.readSizeEntry(key, &size);
    (void)config.readListEntry(key, list, ',');
    (void)config.readListEntry(key, list, ';');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Files on a memory file system: every run writes and syncs one.
    char folder[] = "/dev/shm/zoetra-config-fuzz-XXXXXX";
    char fallback[] = "/tmp/zoetra-config-fuzz-XXXXXX";
    const char* home = mkdtemp(folder);
    if (!home)
        home = mkdtemp(fallback);
    if (!home)
        std::abort();
    setenv("HOME", home, 1);
    g_path = std::string(home) + "/.zoetrarc";
    // Variables that name each other, for the expansion.
    setenv("ZTFA", "$ZTFB$ZTFB", 1);
    setenv("ZTFB", "[$ZTFA]", 1);
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        FILE* f = std::fopen(g_path.c_str(), "wb");
        if (!f)
            std::abort();
        if (size && std::fwrite(data, 1, size, f) != size)
            std::abort();
        std::fclose(f);
    }
    QConfig config(zt::userConfigPath().constData());

    int reads = 0;
    const Snapshot before = snapshot(config);
    for (const auto& [group, key, value, isNull] : before) {
        if (++reads > 64)
            break;
        const QByteArray g = group.toLatin1();
        const QByteArray k = key.toLatin1();
        config.setGroup(g.constData());
        readEveryType(config, k.constData());
    }
    config.setGroup(nullptr);
    readEveryType(config, "missing");

    // Written and read again, the file must give the same groups and entries.
    if (!config.sync())
        std::abort();
    config.reparseConfiguration();
    const Snapshot after = snapshot(config);
    if (after != before) {
        std::fprintf(stderr, "entries changed by a rewrite: %zu before, %zu after\n", before.size(),
                     after.size());
        std::abort();
    }

    // A typed write of each kind, then the destructor writes the file once more.
    config.setGroup("fuzz");
    config.writeEntry("int", -5);
    config.writeEntry("list", QStringList{"a,b", "c\\"}, ',');
    config.writeEntry("rect", QRect(1, 2, 3, 4));
    return 0;
}
