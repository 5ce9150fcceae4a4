// Arbitrary bytes as a palette file: the reader either refuses them and leaves the palette as
// it was, or takes the first entries straight from the file, behind a "data" chunk header, and
// leaves the others as they were; a file of exactly 256 entries and nothing else writes back to
// the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dialogs/PaletteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t palette[palettefile::kPaletteBytes];
    std::memset(palette, 0xa5, sizeof palette);
    int entries = -1;
    const auto result = palettefile::decode(data, size, palette, &entries);
    if (result != palettefile::ReadResult::Ok) {
        for (uint8_t b : palette)
            if (b != 0xa5)
                std::abort();
        return 0;
    }
    const size_t taken = size_t(entries) * 4;
    if (entries < 1 || entries > 256 || size < palettefile::kHeaderBytes + taken)
        std::abort();
    // The entries follow a "data" chunk's header, its version and its count, on an even offset.
    bool found = false;
    for (size_t at = palettefile::kHeaderBytes; !found && at + taken <= size; at += 2)
        found = std::memcmp(data + at - 12, "data", 4) == 0 && std::memcmp(palette, data + at, taken) == 0;
    if (!found)
        std::abort();
    for (size_t i = taken; i < sizeof palette; ++i)
        if (palette[i] != 0xa5)
            std::abort();
    if (size == palettefile::kFileBytes && entries == 256) {
        const QByteArray again = palettefile::encode(palette);
        if (std::memcmp(again.constData(), data, size) != 0)
            std::abort();
    }
    return 0;
}
