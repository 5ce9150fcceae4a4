// Our GIF files read by decoders written elsewhere: giflib (in process and its tools),
// ImageMagick, gifsicle and Pillow. A tool that is not installed skips its checks.
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "GifTestSupport.h"

using namespace savertest;

namespace {

// The result of one shell command; status stays -1 when popen fails or the command ends without a
// normal exit, so a tool killed by a signal fails the same checks as one that could not start.
struct ToolRun {
    int status = -1;
    std::string output; // standard output and error
};

// Appends " 2>&1" so that a tool's error messages land in output, where the checks search for
// texts and which they print on failure.
ToolRun run(const std::string& command)
{
    ToolRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    size_t n;
    // The pipe is read to its end before pclose, which waits for the command to exit.
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        r.output.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Looks only at this exact path and needs it to be executable; a tool installed elsewhere counts
// as missing and its checks are skipped.
bool haveTool(const char* path) { return access(path, X_OK) == 0; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One picture to save: pixels hold width x height indices row after row, and options are listed in
// the field order interlace, background, transparent.
struct Case {
    const char* name;
    uint32_t width, height;
    Bytes pixels;
    GifOptions options;
};

std::vector<Case> cases()
{
    // For example {0, 3, 200} means not interlaced, background 3 and transparent 200, so the
    // single pixel of that case is itself the transparent index.
    std::vector<Case> list = {
        {"1x1", 1, 1, {5}, {}},
        {"1x1 transparent", 1, 1, {200}, {0, 3, 200}},
        {"combined 83x61", 83, 61, randomBytes(83 * 61, 5063), {1, 9, 7}},
        {"random 83x61", 83, 61, randomBytes(83 * 61, 83), {}},
        {"random 320x200", 320, 200, randomBytes(320 * 200, 320), {0, 0, 255}},
        {"random 640x480", 640, 480, randomBytes(640 * 480, 640), {1, 0, -1}},
        {"16 colours 257x129", 257, 129, randomBytes(257 * 129, 257, 16), {}},
    };
    // Heights 1 to 9 step through the interlace passes: at 1 only the first pass has a row, from 5
    // the second pass gets row 4, and at 9 the first pass also holds row 8.
    for (uint32_t h = 1; h <= 9; ++h)
        list.push_back({"interlaced", 11, h, randomBytes(11 * h, 100 + h), {1, 0, -1}});
    // Random single rows put a code-width change or the full table near the end of the data.
    for (uint32_t n : {255u, 256u, 257u, 767u, 768u, 769u, 1791u, 1792u, 1793u, 3839u, 3840u, 3841u, 3842u})
        list.push_back({"single row", n, 1, randomBytes(n, n), {}});
    // Single columns do the same through the rows, interlaced and not.
    for (uint32_t n : {256u, 768u, 1793u, 3841u})
        for (int interlace : {0, 1})
            list.push_back({"single column", 1, n, randomBytes(n, n + 17), {interlace, 0, -1}});
    return list;
}

// An empty subclass, so these tests get their own suite name while using the fixture's temporary
// directory, driver and save.
class GifDecodersTest : public GifSaverTest {};

TEST_F(GifDecodersTest, EveryDecoderGivesBackThePixels)
{
    // ImageMagick is found by its versioned convert binary; identify is left out of the skip test
    // below, so identify alone does not keep the test running.
    const bool giftext = haveTool("/usr/bin/giftext"), gif2rgb = haveTool("/usr/bin/gif2rgb");
    const bool magick = haveTool("/usr/bin/convert-im6.q16"), identify = haveTool("/usr/bin/identify");
    const bool gifsicle = haveTool("/usr/bin/gifsicle"), python = haveTool("/usr/bin/python3");
    if (!(giftext || gif2rgb || magick || gifsicle || python))
        GTEST_SKIP() << "no outside decoder installed";
    // The script prints the version, background and transparency that Pillow reports, with -1 for
    // a missing one, then writes the decoded indices one byte each.
    const std::string pillow =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "im.load()\n"
        "print(im.info.get('version', b'').decode(), im.info.get('background', -1), im.info.get('transparency', -1))\n"
        "open(sys.argv[2], 'wb').write(bytes(im.getdata()))\n";
    writeFile(path("pillow.py"), Bytes(pillow.begin(), pillow.end()));

    for (const Case& c : cases()) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.width << "x" << c.height);
        const std::string f = path("d.gif");
        // An assertion, since after a failed save the tools would read a missing file or the
        // previous case's, which every case overwrites.
        ASSERT_EQ(save("d.gif", c.pixels, c.width, c.height, c.options), 0);
        const bool transparent = c.options.transparent >= 0;

        // giflib in process runs for every case; its pixels come back in picture order even for
        // interlaced files, so they compare directly with c.pixels.
        const GiflibImage img = decodeWithGiflib(f);
        ASSERT_TRUE(img.ok) << img.error;
        EXPECT_EQ(img.pixels, c.pixels);
        EXPECT_EQ(img.background, c.options.background);
        EXPECT_EQ(img.transparent, c.options.transparent);

        if (giftext) {
            const ToolRun r = run("/usr/bin/giftext " + f);
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_TRUE(contains(r.output, "GIF file terminated normally.")) << r.output;
            EXPECT_TRUE(contains(r.output, "BackGround = " + std::to_string(c.options.background))) << r.output;
            EXPECT_TRUE(contains(r.output, c.options.interlace ? "Image is Interlaced" : "Image is Non Interlaced"))
                << r.output;
            // The graphics control block must appear exactly when a transparent index is set.
            EXPECT_EQ(contains(r.output, "graphics control"), transparent) << r.output;
            if (transparent) {
                EXPECT_TRUE(contains(r.output, "Transparency on: yes")) << r.output;
                // Disposal mode 2, restore to background, comes with the transparent index in the
                // saver's extension.
                EXPECT_TRUE(contains(r.output, "Disposal Mode: 2")) << r.output;
                EXPECT_TRUE(contains(r.output, "Transparent Index: " + std::to_string(c.options.transparent)))
                    << r.output;
            }
        }
        if (gif2rgb) {
            // gif2rgb -1 writes three bytes per pixel into one file; the loop keeps the red byte,
            // which the comparison takes to equal the index, as the fixture's palette must give
            // index i a red value of i.
            const ToolRun r = run("/usr/bin/gif2rgb -1 -o " + path("d.rgb") + " " + f);
            EXPECT_EQ(r.status, 0) << r.output;
            const Bytes rgb = readFile(path("d.rgb"));
            ASSERT_EQ(rgb.size(), c.pixels.size() * 3);
            Bytes grey(c.pixels.size());
            for (size_t i = 0; i < grey.size(); ++i)
                grey[i] = rgb[3 * i];
            EXPECT_EQ(grey, c.pixels);
        }
        if (magick) {
            // convert writes one 8-bit grey sample per pixel, which again must equal the index
            // under the fixture's palette.
            const ToolRun r = run("/usr/bin/convert-im6.q16 " + f + " -depth 8 gray:" + path("d.gray"));
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(readFile(path("d.gray")), c.pixels);
        }
        if (identify) {
            const ToolRun r = run("/usr/bin/identify -verbose " + f);
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_TRUE(contains(r.output, c.options.interlace ? "Interlace: GIF" : "Interlace: None")) << r.output;
        }
        if (gifsicle) {
            // The first run reencodes to /dev/null; any message at all makes the output non-empty
            // and fails.
            ToolRun r = run("/usr/bin/gifsicle " + f + " -o /dev/null");
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(r.output, "");
            r = run("/usr/bin/gifsicle -I " + f);
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_FALSE(contains(r.output, "warning")) << r.output;
            EXPECT_TRUE(contains(r.output, "background " + std::to_string(c.options.background))) << r.output;
            EXPECT_EQ(contains(r.output, "interlaced"), c.options.interlace != 0) << r.output;
            if (transparent) {
                EXPECT_TRUE(contains(r.output, "transparent " + std::to_string(c.options.transparent))) << r.output;
            }
        }
        if (python) {
            const ToolRun r = run("/usr/bin/python3 " + path("pillow.py") + " " + f + " " + path("d.pil"));
            ASSERT_EQ(r.status, 0) << r.output;
            // The version follows transparency: GIF89a only when a transparent index needs the
            // extension, GIF87a otherwise; the case "1x1 transparent" expects "GIF89a 3 200".
            const std::string expected = std::string(transparent ? "GIF89a " : "GIF87a ") +
                                         std::to_string(c.options.background) + " " +
                                         std::to_string(c.options.transparent) + "\n";
            EXPECT_EQ(r.output, expected);
            EXPECT_EQ(readFile(path("d.pil")), c.pixels);
        }
    }
}

// A damaged copy of our file must be refused by the decoders, so that the checks above mean
// something: a cut-off file and a file with leftover bytes after the trailer.
TEST_F(GifDecodersTest, DecodersNoticeDamage)
{
    const Bytes pixels = randomBytes(83 * 61, 2);
    ASSERT_EQ(save("ok.gif", pixels, 83, 61), 0);
    Bytes file = readFile(path("ok.gif"));
    // Keeps the first half of the file, which cuts it inside the compressed data, before the
    // trailer.
    writeFile(path("cut.gif"), Bytes(file.begin(), file.begin() + long(file.size() / 2)));
    EXPECT_FALSE(decodeWithGiflib(path("cut.gif")).ok);
    if (haveTool("/usr/bin/giftext")) {
        EXPECT_NE(run("/usr/bin/giftext " + path("cut.gif")).status, 0);
    }
    if (haveTool("/usr/bin/gifsicle")) {
        // Three bytes after the trailer; only gifsicle is asked about them, and its info output
        // must call them trailing garbage.
        file.insert(file.end(), {1, 2, 3});
        writeFile(path("tail.gif"), file);
        EXPECT_TRUE(contains(run("/usr/bin/gifsicle -I " + path("tail.gif")).output, "trailing garbage"));
    }
}

// A few hundred random pictures and options decode back exactly through giflib.
TEST_F(GifDecodersTest, RandomPicturesRoundTripThroughGiflib)
{
    std::mt19937 rng(20240601);
    for (int n = 0; n < 300; ++n) {
        // Every tenth case (n % 10 == 0) may be up to 700 wide and the next one up to 300 high;
        // the rest stay within 90 x 70.
        const uint32_t width = 1 + rng() % (n % 10 == 0 ? 700 : 90);
        const uint32_t height = 1 + rng() % (n % 10 == 1 ? 300 : 70);
        const int colours[] = {1, 2, 3, 16, 100, 256};
        const int colourCount = colours[rng() % 6];
        Bytes pixels = randomBytes(size_t(width) * height, rng(), colourCount);
        // In every fourth case each pixel after the first copies its predecessor seven times in
        // eight, giving long runs.
        if (n % 4 == 0) // runs as well as noise
            for (size_t i = 1; i < pixels.size(); ++i)
                if (rng() % 8 != 0)
                    pixels[i] = pixels[i - 1];
        GifOptions o;
        o.interlace = int(rng() % 2);
        o.background = int(rng() % 256);
        // Transparency is off in one case in three; otherwise any index, drawn apart from the
        // background, so the two may coincide.
        o.transparent = rng() % 3 == 0 ? -1 : int(rng() % 256);
        // In one case in three the stride is the width plus 0 to 8 bytes of padding, otherwise 0
        // for the host's padding. Every rng() call here shifts all later cases, so reordering
        // these lines changes the pictures.
        const uint32_t stride = rng() % 3 == 0 ? width + rng() % 9 : 0;
        SCOPED_TRACE(testing::Message() << "case " << n << ": " << width << "x" << height << " interlace "
                                        << o.interlace << " stride " << stride);
        ASSERT_EQ(save("p.gif", pixels, width, height, o, stride), 0);
        const GiflibImage img = decodeWithGiflib(path("p.gif"));
        ASSERT_TRUE(img.ok) << img.error;
        ASSERT_EQ(img.width, int(width));
        ASSERT_EQ(img.height, int(height));
        ASSERT_EQ(img.interlaced, o.interlace != 0);
        ASSERT_EQ(img.background, o.background);
        ASSERT_EQ(img.transparent, o.transparent);
        ASSERT_EQ(img.pixels, pixels);
    }
}

} // namespace
