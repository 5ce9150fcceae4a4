// RIFF palette files: the bytes written, what an outside reader makes of them, and the files
// that are refused.
#include <array>
#include <cstdio>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "RiffPalettes.h"
#include "UnwrittenFifo.h"
#include "dialogs/PaletteFile.h"

namespace {

using namespace rifftest;
using Palette = std::array<uint8_t, 1024>;

// Byte i is (i * 7 + seed) mod 256, so pattern(3) starts 3, 10, 17. Because 7 is odd, any 256
// consecutive bytes are all different.
Palette pattern(uint8_t seed)
{
    Palette p{};
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>(i * 7 + seed);
    return p;
}

Palette filled(uint8_t value)
{
    Palette p;
    p.fill(value);
    return p;
}

// A file that cannot be opened reads as an empty array, which then simply fails the comparisons.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs the file utility with -b, so only the description is printed, and keeps the first line
// without its line ending. A failed popen gives a marker string that matches no expected
// description.
std::string runFile(const QString& path)
{
    // The path goes to the shell in single quotes, which holds for the temporary paths used here.
    const std::string command = "file -b '" + path.toStdString() + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return "(file did not run)";
    char line[512] = {};
    const char* got = fgets(line, sizeof line, p);
    pclose(p);
    std::string out = got ? got : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// "RIFF", 1040, "PAL ", "data", 1028, version 0x0300, 256 entries.
const char kHeaderHex[] = "524946461004000050414c20646174610404000000030001";

} // namespace

TEST(PaletteFileTest, RoundTripAndOutsideReader)
{
    const struct {
        const char* name;
        Palette palette;
    } cases[] = {
        {"black", filled(0)},
        {"white with flag bytes set", filled(255)},
        {"every byte different", pattern(3)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("p.pal"));
        // Each palette is checked three ways: its raw bytes, the file utility's description, and
        // reading it back.
        ASSERT_TRUE(palettefile::write(path, c.palette.data()));

        const QByteArray bytes = readAll(path);
        ASSERT_EQ(bytes.size(), 1048);
        EXPECT_EQ(bytes.left(24).toHex().toStdString(), kHeaderHex);
        // The 1024 entry bytes, the fourth bytes included, follow the header unchanged.
        EXPECT_EQ(0, memcmp(bytes.constData() + 24, c.palette.data(), 1024));
        EXPECT_EQ(runFile(path), "RIFF (little-endian) data, palette, 1048 bytes, data size 1028, 256 entries");

        // back starts as 0x5a in every byte, so a byte the read failed to set would show.
        Palette back = filled(0x5a);
        EXPECT_EQ(palettefile::read(path, back.data()), palettefile::ReadResult::Ok);
        EXPECT_EQ(back, c.palette);
    }
}

TEST(PaletteFileTest, DamagedFilesAreRefusedAndChangeNothing)
{
    const QByteArray good = palettefile::encode(pattern(9).data());
    // Overwrites bytes at a given offset of a good file. The offsets follow kHeaderHex: 0 is the
    // RIFF tag, 4 the form size, 8 the form type, 12 the chunk tag, 16 the chunk size, 20 the
    // version and 22 the entry count.
    auto patched = [&](int offset, const QByteArray& with) {
        QByteArray b = good;
        b.replace(offset, with.size(), with);
        return b;
    };
    // In the size cases, 0x411 = 1041 replaces 1040 and 0x405 = 1029 replaces 1028. Bytes 00 01
    // read little-endian as version 0x0100 instead of 0x0300, and a count of sixteen no longer
    // agrees with the 1024 bytes present.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"eleven bytes", good.left(11)},
        {"header only", good.left(24)},
        {"one entry short", good.left(1044)},
        {"one byte short", good.left(1047)},
        {"one byte long", good + 'x'},
        {"twice as long", good + good},
        {"not RIFF", patched(0, "RIFX")},
        {"form not PAL", patched(8, "PALX")},
        {"wave form", patched(8, "WAVE")},
        {"chunk not data", patched(12, "dat ")},
        {"RIFF size wrong", patched(4, QByteArray::fromHex("11040000"))},
        {"chunk size wrong", patched(16, QByteArray::fromHex("05040000"))},
        {"version wrong", patched(20, QByteArray::fromHex("0001"))},
        {"sixteen entries", patched(22, QByteArray::fromHex("1000"))},
        {"zero entries", patched(22, QByteArray::fromHex("0000"))},
        {"sixteen entries, cut short", riffPalette(entryBytes(16, 1)).left(84)},
        {"sixteen entries, one byte more", riffPalette(entryBytes(16, 1)) + 'x'},
        {"entries past the form", [] {
             // The chunk size 72 = 4 + 4 * 17 and the count of 17 agree with each other, but the
             // file holds only sixteen entries.
             QByteArray b = riffPalette(entryBytes(16, 1));
             b.replace(16, 4, u32(4 + 4 * 17));
             b.replace(22, 2, u16(17));
             return b;
         }()},
        {"a chunk before the entries runs past the file",
         riffPalette(entryBytes(16, 1), {}, QByteArray("LIST") + u32(5000) + "INFO")},
        {"an odd-sized chunk before the entries without its pad byte",
         riffPalette(entryBytes(16, 1), {}, QByteArray("JUNK") + u32(3) + "abc")},
        {"no data chunk", [] {
             // The RIFF size is computed from the form, so the only flaw is that there is no data
             // chunk.
             const QByteArray form = QByteArray("PAL ") + chunk("LIST", QByteArray("INFO"));
             return QByteArray("RIFF") + u32(uint32_t(form.size())) + form;
         }()},
        {"entries beyond the part of the file that is read",
         riffPalette(entryBytes(16, 1), {}, chunk("JUNK", QByteArray(64 * 1024, 'j')))},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("bad.pal"));
        writeBytes(path, c.bytes);
        // 0x42 in every byte shows that a refused file writes nothing.
        Palette palette = filled(0x42);
        EXPECT_EQ(palettefile::read(path, palette.data()), palettefile::ReadResult::NotAPalette);
        EXPECT_EQ(palette, filled(0x42));
    }
    Palette palette = filled(0x42);
    EXPECT_EQ(palettefile::read(dir.filePath(QStringLiteral("missing.pal")), palette.data()),
              palettefile::ReadResult::CannotOpen);
    EXPECT_EQ(palette, filled(0x42));
}

// Palettes of other lengths and palettes with further chunks before or after their entries, as
// other programs write them: the entries the file holds replace the first ones, the rest stay as
// they were.
TEST(PaletteFileTest, WellFormedPalettesOfOtherShapes)
{
    // info takes 8 bytes of LIST header, 4 for "INFO" and 8 + 6 for INAM, 26 in all. That is why
    // entries placed after it begin at 24 + 26 = 50.
    const QByteArray info = chunk("LIST", QByteArray("INFO") + chunk("INAM", QByteArray("Greys", 6)));
    // A chunk of odd length at the end of the form: the form's size is odd, a pad byte follows.
    QByteArray oddEnd = riffPalette(entryBytes(16, 9), QByteArray("JUNK") + u32(3) + "abc");
    // The appended zero is the pad byte that follows the form's odd size.
    oddEnd.append('\0');
    // chunk("JUNK", "abc") takes 8 + 3 bytes plus one pad byte, 12 in all, so the entries after it
    // begin at 24 + 12 = 36.
    const struct {
        const char* name;
        QByteArray bytes;
        int entries;   // as the outside reader counts them; 0: it does not look past the first chunk
        int taken;     // entries that replace the palette's first ones
        int at;        // where in the file they begin
    } cases[] = {
        {"sixteen entries", riffPalette(entryBytes(16, 1)), 16, 16, 24},
        {"one entry", riffPalette(entryBytes(1, 2)), 1, 1, 24},
        {"256 entries and a LIST/INFO chunk", riffPalette(entryBytes(256, 3), info), 256, 256, 24},
        {"sixteen entries and an odd-sized chunk", oddEnd, 16, 16, 24},
        {"300 entries", riffPalette(entryBytes(300, 4)), 300, 256, 24},
        {"a LIST/INFO chunk before 256 entries", riffPalette(entryBytes(256, 5), {}, info), 0, 256, 50},
        {"an odd-sized chunk and its pad byte before sixteen entries",
         riffPalette(entryBytes(16, 6), {}, chunk("JUNK", "abc")), 0, 16, 36},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("other.pal"));
        writeBytes(path, c.bytes);
        const std::string told = runFile(path);
        // rfind from position 0 checks that the description starts with this prefix.
        EXPECT_EQ(told.rfind("RIFF (little-endian) data, palette, ", 0), 0u) << told;
        if (c.entries > 0) {
            EXPECT_NE(told.find(", " + std::to_string(c.entries) + " entries"), std::string::npos) << told;
        }

        Palette expected = filled(0x42);
        // For 300 entries, only the first 256 (1024 bytes) are expected to replace the palette.
        memcpy(expected.data(), c.bytes.constData() + c.at, size_t(4 * c.taken));
        Palette palette = filled(0x42);
        EXPECT_EQ(palettefile::read(path, palette.data()), palettefile::ReadResult::Ok);
        EXPECT_EQ(palette, expected);
    }
}

// A named pipe or a folder picked as a palette is no palette file; reading it never waits for a
// writer.
TEST(PaletteFileTest, OnlyFilesAreRead)
{
    QTemporaryDir dir;
    zt::test::UnwrittenFifo fifo(dir.filePath(QStringLiteral("pipe.pal")).toStdString());
    ASSERT_TRUE(fifo.made());
    // The named pipe and the directory itself go through the same read and must both give
    // CannotOpen.
    for (const QString& path : {QString::fromStdString(fifo.path()), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        Palette palette = filled(0x42);
        palettefile::ReadResult result = palettefile::ReadResult::Ok;
        EXPECT_TRUE(fifo.runsWithoutWaiting([&] { result = palettefile::read(path, palette.data()); }))
            << "the read waited for a writer";
        EXPECT_EQ(result, palettefile::ReadResult::CannotOpen);
        EXPECT_EQ(palette, filled(0x42));
    }
}

TEST(PaletteFileTest, SaveNames)
{
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"/tmp/x", "/tmp/x.pal"},
        {"/tmp/x.act", "/tmp/x.act"},
        {"/tmp/x.pal", "/tmp/x.pal"},
        {"/tmp/x.", "/tmp/x..pal"},
        {"/tmp/x.a.", "/tmp/x.a."},
        {"/tmp/dir.d/x", "/tmp/dir.d/x.pal"},
    };
    // "x" gains ".pal" and "x.act" is kept. "x." becomes "x..pal" while "x.a." is kept. The dot in
    // the folder name "dir.d" does not count as an extension for "x".
    for (const auto& c : cases)
        EXPECT_EQ(palettefile::saveName(QString::fromLatin1(c.chosen)).toStdString(), c.saved) << c.chosen;
}

// A write that runs out of room (a file-size limit in a child process) leaves the file that
// was there before byte for byte.
TEST(PaletteFileTest, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.pal"));
    const Palette old = pattern(1);
    // A first write that succeeds provides the old file that the failed write must leave alone.
    ASSERT_TRUE(palettefile::write(path, old.data()));
    const QByteArray before = readAll(path);

    // Forking confines the size limit to the child, so the parent's limits and test state are
    // untouched.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        // The child sets both the soft and the hard limit to 100 bytes, which a 1048-byte palette
        // cannot fit in.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const Palette other = pattern(2);
        // The child exits 0 when the write reports failure and 1 when it claims success. _exit
        // skips the exit handlers the child inherited.
        _exit(palettefile::write(path, other.data()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write was reported as done";
    EXPECT_EQ(readAll(path), before);
    // QDir::Hidden is included, so a dot-named temporary file would also be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a temporary file was left";
}
