// dlgen: writes a version-2 DL animation.
//
//   dlgen [--format F] [--screens S] [--frames N] [--pause-every K --pause-length D]
//         [--truncate BYTES] [--junk BYTES] OUTPUT
//
// The play list shows the file's pictures in order, starting over after the last, until N
// pictures are listed (default: every picture once), with a pause of D ticks after every K
// pictures.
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

int usage()
{
    std::fprintf(stderr, "%s(dlgen --help says what each argument means)\n", kUsage);
    return 2;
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
                "  --screens S       number of screens in the file (default 1)\n"
                "  --frames N        length of the play list: the pictures in order, starting\n"
                "                    over after the last (default: every picture once)\n"
                "  --pause-every K   a pause after every K shown pictures (default: none)\n"
                "  --pause-length D  length of each pause in ticks (default 25)\n"
                "  --truncate BYTES  cut the finished file to BYTES (a damaged file)\n"
                "  --junk BYTES      append BYTES of junk after the play list\n"
                "\n"
                "Example: dlgen --format 1 --screens 3 --frames 24 anim.dl\n"
                "         (12 pictures of 160x100, shown twice: 24 frames)\n",
                kUsage);
    return 0;
}

bool number(const char* text, unsigned long max, unsigned long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value <= max;
}

} // namespace

int main(int argc, char** argv)
{
    dlgen::Animation anim;
    unsigned long frames = 0, pauseEvery = 0, pauseLength = 25, junk = 0;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long v = 0;
        auto value = [&](unsigned long max) { return i + 1 < argc && number(argv[++i], max, v); };
        if (arg == "--help" || arg == "-h") {
            return help();
        } else if (arg == "--format") {
            if (!value(255))
                return usage();
            anim.format = uint8_t(v);
        } else if (arg == "--screens") {
            if (!value(65535))
                return usage();
            anim.screens = uint32_t(v);
        } else if (arg == "--frames") {
            if (!value(10000000))
                return usage();
            frames = v;
        } else if (arg == "--pause-every") {
            if (!value(10000000))
                return usage();
            pauseEvery = v;
        } else if (arg == "--pause-length") {
            if (!value(65535))
                return usage();
            pauseLength = v;
        } else if (arg == "--truncate") {
            if (!value(~0ul))
                return usage();
            anim.truncateAt = v;
        } else if (arg == "--junk") {
            if (!value(1u << 30))
                return usage();
            junk = v;
        } else if (!output && arg.rfind("--", 0) != 0) {
            output = argv[i];
        } else {
            return usage();
        }
    }
    if (!output)
        return usage();

    const uint32_t pictures = anim.screens * dlgen::geometry(anim.format).perScreen;
    if (frames == 0)
        frames = pictures;
    if (pictures == 0 && frames > 0) {
        std::fprintf(stderr, "dlgen: no screens to show\n");
        return 2;
    }
    for (unsigned long f = 0; f < frames; ++f) {
        anim.show(uint16_t(f % pictures % 0xFFFF));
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
