// Arbitrary bytes as a palette file: the reader either refuses them and leaves the palette as
// it was, or takes exactly the 1024 entry bytes of a file that writes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PaletteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t palette[palettefile::kPaletteBytes];
    std::memset(palette, 0xa5, sizeof palette);
    const auto result = palettefile::decode(data, size, palette);
    if (result != palettefile::ReadResult::Ok) {
        for (uint8_t b : palette)
            if (b != 0xa5)
                std::abort();
        return 0;
    }
    const QByteArray again = palettefile::encode(palette);
    if (size_t(again.size()) != size || std::memcmp(again.constData(), data, size) != 0)
        std::abort();
    return 0;
}
