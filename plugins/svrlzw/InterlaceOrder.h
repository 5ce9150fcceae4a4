// The order in which the rows of a picture are stored.
#pragma once

#include <cstdint>

namespace svrlzw {

// Walks the rows of a picture of `height` rows: top to bottom, or in the four interlace
// passes (every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1).
// A pass whose first row lies outside the picture is skipped.
class RowOrder {
public:
    RowOrder(uint32_t height, bool interlaced);

    bool done() const { return row >= height; }
    uint32_t current() const { return row; }
    void advance();

private:
    void skipEmptyPasses();

    uint32_t height;
    bool interlaced;
    int pass = 0;
    uint32_t row = 0;
};

} // namespace svrlzw
