// What the saver plug-ins deliver besides their code: the exported entry points, the GIF
// saver's locale file, and the saverdrive command.
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "GifTestSupport.h"
#include "TestInstallRoot.h"
#include "language.h"

using namespace savertest;

namespace {

// Returns standard output only; standard error passes through. status, when given, gets the exit
// code or -1 after a signal; if popen fails it is left untouched, so callers set it first.
std::string output(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int s = pclose(p);
    if (status)
        *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

std::vector<std::string> exportedFunctions(const char* library)
{
    const std::string path = zt::test::builtModule(library).toStdString();
    // nm prints address, type and name per defined dynamic symbol; shorter lines are skipped and
    // the names sorted to match the sorted lists.
    std::istringstream lines(output("nm -D --defined-only " + path));
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaverPlugins, ExportExactlyTheirEntryPoints)
{
    if (access("/usr/bin/nm", X_OK) != 0)
        GTEST_SKIP() << "nm is not installed";
    using Names = std::vector<std::string>;
    // A saver's entries 7 to 11, and the option-page pair for the GIF saver.
    EXPECT_EQ(exportedFunctions("libsvrlzw.so"),
              (Names{"checkProjectData", "encodeFrame", "endEncodeFrame", "initEncodeFrame", "moduleGUI20", "moduleInfo",
                     "setModuleGUIResult20"}));
    // The raw saver has no option page, so no moduleGUI20 pair.
    EXPECT_EQ(exportedFunctions("libsvrraw.so"),
              (Names{"checkProjectData", "encodeFrame", "endEncodeFrame", "initEncodeFrame", "moduleInfo"}));
}

// The lookup the host's text callback performs, over the delivered file.
std::string lookUp(const Bytes& text, int id)
{
    // An entry is a run of up to 9 digits followed by ':'; its text starts two bytes later and
    // ends at the first tab, line break, vertical tab or form feed. A line "501: Hintergrund"
    // looked up with 501 gives "Hintergrund". Digits anywhere count, not only at line starts.
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && !(text[pos] >= '0' && text[pos] <= '9'))
            ++pos;
        long number = 0;
        size_t digits = 0;
        // A longer digit run is cut after 9 digits and the rest read as a new number.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 9) {
            number = number * 10 + (text[pos++] - '0');
            ++digits;
        }
        if (number == id && digits > 0 && pos < text.size() && text[pos] == ':') {
            size_t from = pos + 2, to = from;
            while (to < text.size() && text[to] != '\n' && text[to] != '\r' && text[to] != '\t' &&
                   text[to] != '\v' && text[to] != '\f')
                ++to;
            return std::string(text.begin() + long(std::min(from, text.size())), text.begin() + long(to));
        }
    }
    return "STRING-ID NOT FOUND!";
}

// Global, because the text callback is a plain function without context; the test fills it before
// asking for the option page.
Bytes localeFile;

// Negative ids leave the buffer as it is; a text is cut to 39 characters plus a NUL in the 40-byte
// buffer.
void fileText(int32_t id, char* buffer)
{
    if (id < 0)
        return;
    const std::string t = lookUp(localeFile, id);
    std::snprintf(buffer, 40, "%s", t.c_str()); // the host copies at most 39 characters
}

TEST(SaverPlugins, LocaleFileHoldsTheOptionPageTexts)
{
    localeFile = readFile(ZOETRA_SOURCE_DIR "/plugins/svrlzw/svrlzw.loc");
    ASSERT_FALSE(localeFile.empty());
    // ISO 8859-1: German letters as single bytes, nothing encoded as UTF-8.
    EXPECT_NE(std::find(localeFile.begin(), localeFile.end(), 0xFC), localeFile.end());
    EXPECT_EQ(std::find(localeFile.begin(), localeFile.end(), 0xC3), localeFile.end());

    zt::saverdrive::SaverDriver driver(zt::test::builtModule("libsvrlzw.so").toStdString());
    ASSERT_TRUE(driver.usable());
    struct Case {
        int language;
        const char* title;
        const char* groupTitle;
        const char* interlace;
        const char* background;
        const char* transparency;
    };
    const Case cases[] = {
        {0, "GIF options", "Background", "Interlaced rows", "Background colour index", "Transparent colour index"},
        {1, "Optionen f\xfcr GIF", "Hintergrund", "Zeilensprung", "Index der Hintergrundfarbe",
         "Index der transparenten Farbe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Ids of language L are 500 * L + 0 to 4: 0 to 4 in English, 500 to 504 in German.
        for (int id = 0; id < 5; ++id) {
            const std::string t = lookUp(localeFile, 500 * c.language + id);
            EXPECT_NE(t, "STRING-ID NOT FOUND!");
            EXPECT_LE(t.size(), 39u) << t; // fits the host's copy and the label fields
        }
        // The page is built through fileText; groups and their objects are lists linked by next,
        // the interlace label first in the first group, background and transparency labels in the
        // second.
        GTMGUI* gui = driver.moduleGUI20(c.language, fileText);
        ASSERT_NE(gui, nullptr);
        EXPECT_STREQ(gui->title, c.title);
        EXPECT_STREQ(gui->groups->next->title, c.groupTitle);
        EXPECT_STREQ(gui->groups->objects->label, c.interlace);
        EXPECT_STREQ(gui->groups->next->objects->label, c.background);
        EXPECT_STREQ(gui->groups->next->objects->next->label, c.transparency);
    }
}

// The same texts through the host's own callback, reading the file from the locale directory
// of an install root; without the file every text says so.
TEST(SaverPlugins, OptionPageTextsThroughTheHostCallback)
{
    // The install root must exist before the host callback looks in its locale directory; without
    // svrlzw.loc every text is the not-found message.
    zt::test::TestInstallRoot root;
    zt::saverdrive::SaverDriver driver(zt::test::builtModule("libsvrlzw.so").toStdString());
    ASSERT_TRUE(driver.usable());
    GTMGUI* gui = driver.moduleGUI20(0, LVLocaleHandler);
    ASSERT_NE(gui, nullptr);
    EXPECT_STREQ(gui->title, "LOCALE-FILE NOT FOUND!");
    EXPECT_STREQ(gui->groups->objects->label, "LOCALE-FILE NOT FOUND!");

    writeFile(root.locales().toStdString() + "/svrlzw.loc", readFile(ZOETRA_SOURCE_DIR "/plugins/svrlzw/svrlzw.loc"));
    // The file is found once written, so a missing file is not remembered between pages; the same
    // file then serves language 0 too.
    gui = driver.moduleGUI20(1, LVLocaleHandler);
    ASSERT_NE(gui, nullptr);
    EXPECT_STREQ(gui->title, "Optionen f\xfcr GIF");
    EXPECT_STREQ(gui->groups->next->title, "Hintergrund");
    EXPECT_STREQ(gui->groups->next->objects->next->label, "Index der transparenten Farbe");
    gui = driver.moduleGUI20(0, LVLocaleHandler);
    EXPECT_STREQ(gui->title, "GIF options");
    EXPECT_STREQ(gui->groups->objects->label, "Interlaced rows");
}

TEST(SaverPlugins, SaverdriveCommandWritesFiles)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const std::string tool = ZOETRA_BINARY_DIR "/tools/saverdrive/saverdrive";
    const Bytes pixels = randomBytes(83 * 61, 5063);
    writeFile(d + "/in.raw", pixels);
    int status = -1;
    // Module, output file, width and height, then the raw indices and saver options, which the
    // decoded file must show.
    output(tool + " " + zt::test::builtModule("libsvrlzw.so").toStdString() + " " + d + "/o.gif 83 61 --in " + d +
               "/in.raw --interlace --transparent 7 --background 9 --repeat",
           &status);
    ASSERT_EQ(status, 0);
    const GiflibImage img = decodeWithGiflib(d + "/o.gif");
    ASSERT_TRUE(img.ok) << img.error;
    EXPECT_TRUE(img.interlaced);
    EXPECT_EQ(img.transparent, 7);
    EXPECT_EQ(img.background, 9);
    EXPECT_EQ(img.pixels, pixels);

    // The raw saver takes BGR3 pictures and writes the frame's data.
    writeFile(d + "/bgr.raw", Bytes(5 * 3 * 3, 1));
    writeFile(d + "/frame.bin", {9, 8, 7});
    output(tool + " " + zt::test::builtModule("libsvrraw.so").toStdString() + " " + d + "/f.dat 5 3 --in " + d +
               "/bgr.raw --data " + d + "/frame.bin",
           &status);
    ASSERT_EQ(status, 0);
    // The raw saver's file holds the --data bytes, not the pixels.
    EXPECT_EQ(readFile(d + "/f.dat"), (Bytes{9, 8, 7}));

    // Writes to /dev/full fail for lack of space, and saverdrive must exit with 1; its error text
    // goes to /dev/null.
    output(tool + " " + zt::test::builtModule("libsvrlzw.so").toStdString() + " /dev/full 4 4 2>/dev/null", &status);
    EXPECT_EQ(status, 1);
    // frame.bin holds 3 bytes against the 16 that a 4 x 4 picture needs.
    output(tool + " " + zt::test::builtModule("libsvrlzw.so").toStdString() + " " + d + "/x.gif 4 4 --in " + d +
               "/frame.bin 2>/dev/null",
           &status);
    EXPECT_EQ(status, 1); // wrong picture size
}

} // namespace
