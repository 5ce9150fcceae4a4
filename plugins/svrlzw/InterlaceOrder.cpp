/*
 * Steps a row cursor top to bottom or through four interlace passes.
 */
#include "InterlaceOrder.h"

namespace svrlzw {

namespace {
constexpr uint32_t kPassStart[4] = {0, 4, 2, 1};
constexpr uint32_t kPassStep[4] = {8, 8, 4, 2};
} // namespace

RowOrder::RowOrder(uint32_t height, bool interlaced) : height(height), interlaced(interlaced) {}

void RowOrder::advance()
{
    if (done())
        return;
    if (!interlaced) {
        ++row;
        return;
    }
    row += kPassStep[pass];
    skipEmptyPasses();
}

void RowOrder::skipEmptyPasses()
{
    // Height 3: after row 0 comes 8, pass 1's start 4 is also out, so rows run 0, 2, 1.
    while (row >= height && pass < 3) {
        ++pass;
        row = kPassStart[pass];
    }
}

} // namespace svrlzw
