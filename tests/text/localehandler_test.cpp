/*
 * Tests LVLocaleHandler, the text callback the host hands to plug-ins, through its number
 * argument. A load passes -1 with a file name relative to the locale directory of a temporary
 * install root, and -2 drops the loaded file. A number of zero or more copies that entry's text
 * into the caller's buffer, or one of two fixed texts when there is no file or no such entry. The
 * cases pin the parsing rules, the 40-byte answer field, the path and file size limits,
 * replacement on a new load, and the refusal of files that cannot be read.
 */
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "InstallPaths.h"
#include "LocaleText.h"
#include "TestInstallRoot.h"
#include "language.h"
#include "zoetra/plugin_api.h"

namespace {

using namespace std::string_literals;

const std::string kFileMissing = "LOCALE-FILE NOT FOUND!";
const std::string kIdMissing = "STRING-ID NOT FOUND!";

class LocaleHandler : public ::testing::Test {
protected:
    // The handler keeps its file between tests, and NothingLoaded expects nothing loaded at its
    // start, so each test drops its file when it ends.
    void TearDown() override { callback(-2, nullptr); }

    void write(const QString& name, const std::string& bytes)
    {
        QFile f(root.locales() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    void load(const char* name)
    {
        // The callback takes a writable char pointer, so the name is copied into a string of its
        // own.
        std::string buffer(name);
        callback(-1, buffer.data());
    }

    // Asks with a buffer of exactly the smallest field a plug-in passes, so that the sanitizer
    // catches any write beyond it.
    std::string ask(int32_t id)
    {
        // The field is allocated on the heap so the address sanitizer guards its end. The '#' fill
        // shows a text that was written without its terminating zero, since memchr looks only
        // within the 40 bytes.
        auto field = std::make_unique<char[]>(40);
        std::memset(field.get(), '#', 40);
        callback(id, field.get());
        const void* zero = std::memchr(field.get(), 0, 40);
        EXPECT_NE(zero, nullptr) << "no terminating zero for id " << id;
        return zero ? std::string(field.get()) : std::string();
    }

    zt::test::TestInstallRoot root;
    // The host hands exactly this pointer to the plug-ins.
    TextCallbackFn callback = &LVLocaleHandler;
};

struct ParseCase {
    const char* what;
    std::string file;
    int32_t id;
    std::string expected;
};

TEST_F(LocaleHandler, ParsesEntries)
{
    // Forty characters go in and thirty-nine come out, which leaves the fortieth byte of the field
    // for the zero.
    const std::string fortyChars(40, 'x');
    // Any digit run followed by a colon counts as an id, even inside a text, so "7: see 12: here"
    // answers 12 with "here" before the later "12:" line. Entry 7 still keeps its whole line.
    // 4294967299 is 2^32 + 3, so wrapping would match 3, and 2147483648 is one past INT_MAX, asked
    // as INT_MIN. 298 zeros plus "7" make 299 digits, which fit the 300-byte work buffer with its
    // zero. One digit more does not fit, so that run is skipped and "7: short" answers.
    const ParseCase cases[] = {
        {"plain entry", "3: Interlace pictures\n", 3, "Interlace pictures"},
        {"no blank after the colon loses a letter", "3:Interlace pictures\n", 3, "nterlace pictures"},
        {"the character after the colon is skipped even at a line end", "3:\nnext line\n", 3, "next line"},
        {"blanks inside and at both ends stay", "1:  two  blanks \n", 1, " two  blanks "},
        {"a digit run inside an earlier text wins", "7: see 12: here\n12: later\n", 12, "here"},
        {"the text holding that run is whole", "7: see 12: here\n12: later\n", 7, "see 12: here"},
        {"first of two equal entries wins", "1: first\n1: second\n", 1, "first"},
        {"a run without colon does not count", "5 apples\n5: five\n", 5, "five"},
        {"a tab ends the text", "1: a\tb\n", 1, "a"},
        {"a carriage return ends the text", "1: crlf\r\n2: two\r\n", 1, "crlf"},
        {"entries after a CRLF line", "1: crlf\r\n2: two\r\n", 2, "two"},
        {"a vertical tab ends the text", "1: v\vw\n", 1, "v"},
        {"a form feed ends the text", "1: f\fg\n", 1, "f"},
        {"text up to the end of the file", "1: last", 1, "last"},
        {"Latin-1 letters are text", "1: Gr\366\337e\n", 1, "Gr\366\337e"},
        {"a no-break space is not white space", "1: a\240b\n", 1, "a\240b"},
        {"a superscript two is not a digit", "\262: sup\n2: two\n", 2, "two"},
        {"leading zeros", "007: bond\n", 7, "bond"},
        {"entry zero", "0: zero\n", 0, "zero"},
        {"the largest id", "2147483647: max\n", INT_MAX, "max"},
        {"a colon at the end of the file", "5:", 5, ""},
        {"a colon and blank at the end of the file", "5: ", 5, ""},
        {"an empty line", "5: \n6: six", 5, ""},
        {"a cap of 39 characters", "1: " + fortyChars + "\n", 1, std::string(39, 'x')},
        {"unknown id", "2: two\n", 3, kIdMissing},
        {"a number at the end of the file", "1: one\n5", 5, kIdMissing},
        {"ids below zero never match", "5: five\n", -5, kIdMissing},
        {"no 32-bit wrap of long numbers", "4294967299: wrap\n", 3, kIdMissing},
        {"a run beyond the id range", "2147483648: over\n", INT_MIN, kIdMissing},
        {"forty digits", std::string(40, '9') + ": x\n", 9, kIdMissing},
        {"a run that fills the work buffer exactly", std::string(298, '0') + "7: fits\n", 7, "fits"},
        {"a run too long for the work buffer", std::string(299, '0') + "7: long\n7: short\n", 7, "short"},
        {"an empty file", "", 1, kIdMissing},
        {"only text without numbers", "hello world\n", 1, kIdMissing},
        {"a zero byte inside a text", "1: a\0b\n"s, 1, "a"},
    };
    // Every case rewrites the same file and loads it again, so each lookup relies on a load
    // replacing the earlier file.
    for (const ParseCase& c : cases) {
        write(QStringLiteral("case.loc"), c.file);
        load("case.loc");
        EXPECT_EQ(ask(c.id), c.expected) << c.what;
    }
}

TEST_F(LocaleHandler, NothingLoaded)
{
    EXPECT_EQ(ask(1), kFileMissing) << "before any load";

    write(QStringLiteral("svrlzw.loc"), "1: one\n");
    load("missing.loc");
    EXPECT_EQ(ask(1), kFileMissing) << "a missing file";

    load("svrlzw.loc");
    EXPECT_EQ(ask(1), "one");
    callback(-2, nullptr);
    EXPECT_EQ(ask(1), kFileMissing) << "after -2";

    load("svrlzw.loc");
    load("missing.loc");
    EXPECT_EQ(ask(1), kFileMissing) << "a failed load still drops the earlier file";

    // A folder with a locale file name must be refused like a missing file.
    QDir(root.locales()).mkdir(QStringLiteral("folder.loc"));
    load("folder.loc");
    EXPECT_EQ(ask(1), kFileMissing) << "a folder";

    // The pipe has no writer, so a load that opened and read it would block here.
    const QByteArray fifo = QFile::encodeName(root.locales() + QStringLiteral("/pipe.loc"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    load("pipe.loc"); // must not wait for a writer
    EXPECT_EQ(ask(1), kFileMissing) << "a pipe";
}

TEST_F(LocaleHandler, LoadReplacesTheEarlierFile)
{
    write(QStringLiteral("a.loc"), "1: from a\n");
    write(QStringLiteral("b.loc"), "2: from b\n");
    load("a.loc");
    load("b.loc");
    // Entry 1 exists only in a.loc, so its absence shows that loading b.loc replaced a.loc and did
    // not merge with it.
    EXPECT_EQ(ask(1), kIdMissing);
    EXPECT_EQ(ask(2), "from b");
}

TEST_F(LocaleHandler, NullBufferIsIgnored)
{
    write(QStringLiteral("a.loc"), "1: one\n");
    load("a.loc");
    // A null buffer for an entry number writes nothing and keeps the file loaded. A null name with
    // -1 still drops the loaded file.
    callback(1, nullptr);
    EXPECT_EQ(ask(1), "one");
    callback(-1, nullptr);
    EXPECT_EQ(ask(1), kFileMissing);
}

TEST_F(LocaleHandler, PathMustFitTheWorkBuffer)
{
    // Path = locale directory + name; with its terminating zero it must fit 300 characters.
    const std::string directory = QFile::encodeName(zt::localeDirectory()).toStdString();
    // The directory ends in '/', so a name is appended to it directly.
    ASSERT_EQ(directory.back(), '/');
    ASSERT_LT(directory.size() + 20, zt::kLocaleWorkBuffer);

    std::string folders;
    // Folders of 100 'd' characters are added while more than 120 characters remain. The last name
    // is then 20 to 120 characters long, and no path component reaches the usual 255-byte name
    // limit.
    while (directory.size() + folders.size() + 120 < zt::kLocaleWorkBuffer - 1)
        folders += std::string(100, 'd') + "/";
    QDir(root.locales()).mkpath(QString::fromLatin1(folders.c_str()));
    // room makes the directory plus the name exactly 299 characters, so the terminating zero fills
    // the 300th byte; tooLong is one character longer.
    const std::size_t room = zt::kLocaleWorkBuffer - 1 - directory.size() - folders.size();
    const std::string fits = folders + std::string(room, 'f');
    const std::string tooLong = folders + std::string(room + 1, 'f');
    ASSERT_EQ(directory.size() + fits.size(), zt::kLocaleWorkBuffer - 1);
    write(QString::fromLatin1(fits.c_str()), "1: fits\n");
    write(QString::fromLatin1(tooLong.c_str()), "1: too long\n");

    load(fits.c_str());
    EXPECT_EQ(ask(1), "fits");
    load(tooLong.c_str());
    EXPECT_EQ(ask(1), kFileMissing);
}

TEST_F(LocaleHandler, OversizedFileIsRefused)
{
    const std::string entry = "1: end\n";
    for (std::size_t extra : {std::size_t(0), std::size_t(1)}) {
        // resize pads with zero bytes and the entry sits in the last bytes. "end" is therefore
        // found only if a file of exactly kLocaleFileMaxBytes is read to its end, and one byte
        // more makes the load fail.
        const std::size_t size = zt::kLocaleFileMaxBytes + extra;
        QFile f(root.locales() + QStringLiteral("/big.loc"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.resize(qint64(size - entry.size())));
        ASSERT_TRUE(f.seek(qint64(size - entry.size())));
        ASSERT_EQ(f.write(entry.data(), qint64(entry.size())), qint64(entry.size()));
        f.close();
        load("big.loc");
        EXPECT_EQ(ask(1), extra == 0 ? "end"s : kFileMissing) << size << " bytes";
    }
}

} // namespace
