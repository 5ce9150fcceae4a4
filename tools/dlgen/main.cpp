// dlgen: writes a version-2 DL animation.
//
//   dlgen [--format F] [--screens S] [--frames N] [--pause-every K --pause-length D]
//         [--truncate BYTES] [--junk BYTES] OUTPUT
//
// The play list shows the file's pictures in order, starting over after the last, until N
// pictures are listed (default: every picture once), with a pause of D ticks after every K
// pictures.
//
// A number the DL file cannot hold, or that would give a file the loader cannot read, is
// refused before anything is written: a field that wraps round (300 screens stored as 44)
// describes another file than the one asked for. Only --truncate and --junk damage a file,
// and only on purpose.
#include "dlgen.h"

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "usage: dlgen [--format 0|1|2] [--screens S] [--frames N] [--pause-every K]\n"
    "             [--pause-length D] [--truncate BYTES] [--junk BYTES] OUTPUT\n";

// What a number argument may be, and why.
struct Range {
    const char* name;
    unsigned long low;
    unsigned long high;
    const char* why;
};

constexpr Range kFormat{"--format", 0, 2, "the three picture formats of a DL file"};
constexpr Range kScreens{"--screens", 1, 255, "the screen count is one byte, and a picture needs a screen"};
// The play list's length field would hold more, but ten million frames are already more than a
// project is opened with; the largest file stays far below the 2 GiB the loader can reach.
constexpr Range kFrames{"--frames", 1, 10000000, "no empty play list; the top is dlgen's own bound"};
constexpr Range kPauseEvery{"--pause-every", 0, 10000000, "0: no pauses"};
constexpr Range kPauseLength{"--pause-length", 0, 65535, "a pause length is one 16-bit word"};
constexpr Range kTruncate{"--truncate", 0, 0xFFFFFFFFul, "a DL file's size is a 32-bit number"};
constexpr Range kJunk{"--junk", 0, 1ul << 30, "dlgen's own bound, so the file stays below 2 GiB"};

int usage()
{
    std::fprintf(stderr, "%s(dlgen --help says what each argument means)\n", kUsage);
    return 2;
}

int refuse(const std::string& message)
{
    std::fprintf(stderr, "dlgen: %s\n", message.c_str());
    return usage();
}

int refuse(const Range& r, const char* given)
{
    return refuse(std::string(r.name) + " takes a whole number from " + std::to_string(r.low) + " to " +
                  std::to_string(r.high) + " (" + r.why + "), not \"" + given + "\"");
}

int help()
{
    std::printf("%s\n"
                "Writes a DL animation (version 2) to OUTPUT, for opening in Zoetra, tests and\n"
                "benchmarks. Every pixel tells which picture, row and column it belongs to.\n"
                "\n"
                "  --format F        picture size; each 320x200 screen holds its pictures in a grid:\n"
                "                      0  one picture of 320x200 per screen (the default)\n"
                "                      1  four pictures of 160x100 per screen\n"
                "                      2  sixteen pictures of 80x50 per screen\n"
                "  --screens S       number of screens in the file, %lu to %lu (default 1)\n"
                "  --frames N        length of the play list, %lu to %lu: the pictures in order,\n"
                "                    starting over after the last (default: every picture once)\n"
                "  --pause-every K   a pause after every K shown pictures, %lu to %lu\n"
                "                    (default 0: none)\n"
                "  --pause-length D  length of each pause in ticks, %lu to %lu (default 25)\n"
                "  --truncate BYTES  cut the finished file to BYTES, %lu to %lu (a damaged file)\n"
                "  --junk BYTES      append BYTES of junk after the play list, %lu to %lu\n"
                "                    (a damaged file)\n"
                "\n"
                "A value outside its range writes nothing and ends with status 2.\n"
                "\n"
                "Example: dlgen --format 1 --screens 3 --frames 24 anim.dl\n"
                "         (12 pictures of 160x100, shown twice: 24 frames)\n",
                kUsage, kScreens.low, kScreens.high, kFrames.low, kFrames.high, kPauseEvery.low, kPauseEvery.high,
                kPauseLength.low, kPauseLength.high, kTruncate.low, kTruncate.high, kJunk.low, kJunk.high);
    return 0;
}

// A whole number in decimal digits only: strtoul would take "-1" as the largest number.
bool number(const char* text, const Range& r, unsigned long& value)
{
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= r.low && value <= r.high;
}

} // namespace

int main(int argc, char** argv)
{
    dlgen::Animation anim;
    unsigned long frames = 0, pauseEvery = 0, pauseLength = 25, junk = 0;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return help();
        const Range* range = nullptr;
        for (const Range* r : {&kFormat, &kScreens, &kFrames, &kPauseEvery, &kPauseLength, &kTruncate, &kJunk})
            if (arg == r->name)
                range = r;
        if (!range) {
            if (arg.rfind("--", 0) == 0)
                return refuse("unknown argument " + arg);
            if (output)
                return refuse(std::string("one output file only, not both ") + output + " and " + arg);
            output = argv[i];
            continue;
        }
        if (i + 1 >= argc)
            return refuse(arg + " needs a value");
        unsigned long v = 0;
        if (!number(argv[++i], *range, v))
            return refuse(*range, argv[i]);
        if (range == &kFormat)
            anim.format = uint8_t(v);
        else if (range == &kScreens)
            anim.screens = uint32_t(v);
        else if (range == &kFrames)
            frames = v;
        else if (range == &kPauseEvery)
            pauseEvery = v;
        else if (range == &kPauseLength)
            pauseLength = v;
        else if (range == &kTruncate)
            anim.truncateAt = v;
        else
            junk = v;
    }
    if (!output)
        return refuse("no OUTPUT file given");

    const uint32_t pictures = anim.screens * dlgen::geometry(anim.format).perScreen;
    if (frames == 0)
        frames = pictures;
    for (unsigned long f = 0; f < frames; ++f) {
        anim.show(uint16_t(f % pictures));
        if (pauseEvery && (f + 1) % pauseEvery == 0)
            anim.pause(uint16_t(pauseLength));
    }
    for (unsigned long j = 0; j < junk; ++j)
        anim.trailingJunk.push_back(uint8_t(j * 131 + 7));

    if (!dlgen::writeFile(anim, output)) {
        std::fprintf(stderr, "dlgen: cannot write %s: %s\n", output, std::strerror(errno));
        return 1;
    }
    return 0;
}
