// The pieces of the GIF writer on their own: row order, bit packer, code table, blocks.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "GifBlocks.h"
#include "GifSink.h"
#include "InterlaceOrder.h"
#include "LzwEncoder.h"

using namespace svrlzw;
using Bytes = std::vector<uint8_t>;

namespace {

// Sink callback: appends each write to the Bytes passed as context and reports success.
bool collect(void* context, const uint8_t* bytes, size_t count)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), bytes, bytes + count);
    return true;
}

// Reports every write as failed, to show that GifSink keeps the failure.
bool refuse(void*, const uint8_t*, size_t) { return false; }

// The sink holds the address of this object's bytes, so a MemorySink must stay where it was built;
// bytes appear there only after flush.
struct MemorySink {
    Bytes bytes;
    std::unique_ptr<GifSink> sink = std::make_unique<GifSink>();
    MemorySink() { sink->open(collect, &bytes); }
};

std::vector<uint32_t> rowsOf(uint32_t height, bool interlaced)
{
    std::vector<uint32_t> rows;
    for (RowOrder r(height, interlaced); !r.done(); r.advance())
        rows.push_back(r.current());
    return rows;
}

TEST(GifRowOrder, PassesSkipRowsOutsideThePicture)
{
    using R = std::vector<uint32_t>;
    EXPECT_EQ(rowsOf(1, true), (R{0}));
    EXPECT_EQ(rowsOf(2, true), (R{0, 1}));
    // Height 3: the first pass gives row 0, the second (row 4) is empty, the third gives 2 and the
    // fourth 1.
    EXPECT_EQ(rowsOf(3, true), (R{0, 2, 1}));
    EXPECT_EQ(rowsOf(5, true), (R{0, 4, 2, 1, 3}));
    // Height 9: rows 0 and 8 in pass one, 4 in pass two, 2 and 6 in pass three, the odd rows in
    // pass four.
    EXPECT_EQ(rowsOf(9, true), (R{0, 8, 4, 2, 6, 1, 3, 5, 7}));
    EXPECT_EQ(rowsOf(4, false), (R{0, 1, 2, 3}));
    EXPECT_TRUE(rowsOf(0, true).empty());
    // For every height up to 39 the sorted order must hold each row exactly once.
    for (uint32_t h = 1; h < 40; ++h) {
        R rows = rowsOf(h, true);
        std::sort(rows.begin(), rows.end());
        ASSERT_EQ(rows.size(), h);
        for (uint32_t i = 0; i < h; ++i)
            ASSERT_EQ(rows[i], i);
    }
}

TEST(GifCodePacker, PacksLeastSignificantBitFirstIntoCountedBlocks)
{
    MemorySink m;
    CodePacker packer;
    packer.start(m.sink.get());
    packer.put(256, 9);
    packer.put(5, 9);
    packer.put(257, 9);
    packer.finish();
    ASSERT_TRUE(m.sink->flush());
    // Least significant bit first, 256 | 5 << 9 | 257 << 18 is 0x4040B00; its 27 bits fill the
    // four bytes 00 0B 04 04, led by the count 4.
    EXPECT_EQ(m.bytes, (Bytes{4, 0x00, 0x0B, 0x04, 0x04}));

    MemorySink big;
    packer.start(big.sink.get());
    // 300 bytes at 8 bits make one full sub-block of 254 and a second of 46, each led by its count
    // byte.
    for (int i = 0; i < 300; ++i)
        packer.put(0xAB, 8);
    packer.finish();
    ASSERT_TRUE(big.sink->flush());
    ASSERT_EQ(big.bytes.size(), 1u + 254 + 1 + 46);
    EXPECT_EQ(big.bytes[0], 254);
    EXPECT_EQ(big.bytes[255], 46);

    MemorySink none;
    packer.start(none.sink.get());
    packer.finish();
    ASSERT_TRUE(none.sink->flush());
    EXPECT_TRUE(none.bytes.empty()); // an empty packet writes nothing
}

// Two keys that hash to the same first slot: the second goes to the next one.
TEST(GifCodeTable, FindsWhatWasInsertedAndProbesPastCollisions)
{
    auto table = std::make_unique<LzwCodeTable>();
    table->clear();
    uint32_t pixel2 = 0, prefix2 = 1;
    // Walks pixel 0 to 255, then the next prefix, until a key shares the first slot of (7, 300).
    while (LzwCodeTable::slotOf(LzwCodeTable::keyOf(pixel2, prefix2)) != LzwCodeTable::slotOf(LzwCodeTable::keyOf(7, 300)))
        pixel2 = (pixel2 + 1) & 255, prefix2 += pixel2 == 0;
    uint32_t code = 0, slot = 0, first = 0;
    // A miss leaves in its last argument the slot where the key belongs; on an empty table that is
    // the key's first slot.
    ASSERT_FALSE(table->find(7, 300, code, first));
    table->insert(first, 7, 300, 500);
    ASSERT_FALSE(table->find(pixel2, prefix2, code, slot));
    // The colliding key goes one slot further, wrapping at kSlots.
    EXPECT_EQ(slot, (first + 1) % LzwCodeTable::kSlots);
    table->insert(slot, pixel2, prefix2, 501);
    ASSERT_TRUE(table->find(7, 300, code, slot));
    EXPECT_EQ(code, 500u);
    ASSERT_TRUE(table->find(pixel2, prefix2, code, slot));
    EXPECT_EQ(code, 501u);
    table->clear();
    EXPECT_FALSE(table->find(pixel2, prefix2, code, slot));
    EXPECT_FALSE(table->find(7, 300, code, slot));
}

// The old table lost pixel 0 after prefix 0 when a later key's probe reached its slot (the
// keys of this sequence did so there). Every entry stays now, key 0 included.
TEST(GifCodeTable, KeepsEveryEntryIncludingKeyZero)
{
    auto table = std::make_unique<LzwCodeTable>();
    table->clear();
    const uint32_t keys[][3] = {{1, 16, 300}, {0, 0, 301}, {156, 5, 302}, {157, 21, 303}};
    uint32_t code = 0, slot = 0;
    for (const auto& k : keys) {
        // Each key is inserted at the slot its own miss returned, in this order, so later probes
        // pass the earlier keys.
        ASSERT_FALSE(table->find(k[0], k[1], code, slot));
        table->insert(slot, k[0], k[1], k[2]);
    }
    for (const auto& k : keys) {
        ASSERT_TRUE(table->find(k[0], k[1], code, slot)) << k[0] << " after " << k[1];
        EXPECT_EQ(code, k[2]);
    }
}

// A full table's worth of strings against a plain map, over several clears: every stored
// string is found with its code, and no other.
TEST(GifCodeTable, AgreesWithAPlainMapUpToAFullTable)
{
    auto table = std::make_unique<LzwCodeTable>();
    std::mt19937 rng(5);
    for (int round = 0; round < 4; ++round) {
        table->clear();
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> plain;
        // Fills codes from kFirstFreeCode up to kCodeLimit, as many strings as a full table holds.
        for (uint32_t next = kFirstFreeCode; next < kCodeLimit;) {
            // Small prefixes and pixels make many neighbours and the key 0 likely.
            const uint32_t pixel = round % 2 ? rng() % 4 : rng() % 256;
            // Odd rounds draw from 4 pixels and 8 prefixes, so only 32 strings exist; without the
            // break at 32 every later lookup would hit, next would stop growing and the loop would
            // not end.
            const uint32_t prefix = rng() % (round % 2 ? 8 : next);
            uint32_t code = 0, slot = 0;
            const auto known = plain.find({pixel, prefix});
            const bool found = table->find(pixel, prefix, code, slot);
            ASSERT_EQ(found, known != plain.end()) << pixel << " after " << prefix;
            if (found) {
                ASSERT_EQ(code, known->second);
                // A hit takes no new code, as when the encoder extends a string.
                continue;
            }
            table->insert(slot, pixel, prefix, next);
            plain[{pixel, prefix}] = next++;
            if (round % 2 && plain.size() == 32)
                break; // all 4 x 8 strings are in
        }
        // This sweep after all inserts catches entries that later probes lost.
        for (const auto& [key, code] : plain) {
            uint32_t found = 0, slot = 0;
            ASSERT_TRUE(table->find(key.first, key.second, found, slot));
            EXPECT_EQ(found, code);
        }
    }
}

TEST(GifEncoder, OnePixelAndAnEmptyStream)
{
    auto encoder = std::make_unique<LzwEncoder>();
    MemorySink m;
    encoder->begin(m.sink.get());
    const uint8_t pixel = 5;
    encoder->addPixels(&pixel, 1);
    encoder->finish();
    ASSERT_TRUE(m.sink->flush());
    // Clear code 256, pixel 5 and end code 257 at 9 bits: the same bytes as in the packer test
    // above.
    EXPECT_EQ(m.bytes, (Bytes{4, 0x00, 0x0B, 0x04, 0x04}));

    MemorySink e;
    encoder->begin(e.sink.get());
    encoder->finish();
    ASSERT_TRUE(e.sink->flush());
    // Codes clear and end only.
    EXPECT_EQ(e.bytes, (Bytes{3, 0x00, 0x03, 0x02}));
}

TEST(GifEncoder, PixelsSplitAnywhereGiveTheSameStream)
{
    Bytes pixels(5000);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t((i * 2654435761u) >> 13);
    auto encoder = std::make_unique<LzwEncoder>();
    MemorySink whole;
    encoder->begin(whole.sink.get());
    encoder->addPixels(pixels.data(), pixels.size());
    encoder->finish();
    ASSERT_TRUE(whole.sink->flush());
    MemorySink pieces;
    encoder->begin(pieces.sink.get());
    // Step sizes cycle from 1 to 97 and back to 1, splitting strings at many points; reusing the
    // encoder also shows that begin resets its state.
    for (size_t at = 0, step = 1; at < pixels.size(); at += step, step = step % 97 + 1)
        encoder->addPixels(pixels.data() + at, std::min(step, pixels.size() - at));
    encoder->finish();
    ASSERT_TRUE(pieces.sink->flush());
    EXPECT_EQ(whole.bytes, pieces.bytes);
}

TEST(GifBlocks, ScreenTransparencyImageAndEnd)
{
    MemorySink m;
    GifRgb palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2)};
    writeScreen(*m.sink, true, 0x1234, 0x0102, 9, palette);
    writeTransparency(*m.sink, 7);
    writeImageStart(*m.sink, 0x1234, 0x0102, true);
    writeImageEnd(*m.sink);
    ASSERT_TRUE(m.sink->flush());
    // 13 bytes of header and screen, a 768-byte palette, 8 of graphic control, 10 of image
    // descriptor plus the code-size byte, then block terminator and trailer.
    ASSERT_EQ(m.bytes.size(), 13u + 768 + 8 + 11 + 2);
    // Width and height little-endian; flags 0xF7 mean a global palette of 2^(7+1) = 256 entries
    // with 8-bit colour resolution; background 9, aspect 0.
    EXPECT_EQ(Bytes(m.bytes.begin(), m.bytes.begin() + 13),
              (Bytes{'G', 'I', 'F', '8', '9', 'a', 0x34, 0x12, 0x02, 0x01, 0xF7, 9, 0}));
    // Entry 200 starts at 13 + 600; its green byte is 200 + 1.
    EXPECT_EQ(m.bytes[13 + 3 * 200 + 1], 201);
    // From 781 = 13 + 768: extension 21 F9 of 4 bytes, flags 0x09 for disposal 2 plus the
    // transparent flag, delay 0, index 7; then descriptor 2C at 0,0, flags 0x40 for interlace,
    // code size 8, terminator 00 and trailer 3B.
    EXPECT_EQ(Bytes(m.bytes.begin() + 781, m.bytes.end()),
              (Bytes{0x21, 0xF9, 0x04, 0x09, 0, 0, 7, 0, 0x2C, 0, 0, 0, 0, 0x34, 0x12, 0x02, 0x01, 0x40, 8, 0x00, 0x3B}));
}

TEST(GifSink, RemembersAFailedWrite)
{
    auto sink = std::make_unique<GifSink>();
    sink->open(refuse, nullptr);
    sink->put(Bytes(100000, 1).data(), 100000); // more than one buffer: a write happens here
    EXPECT_TRUE(sink->failed());
    EXPECT_FALSE(sink->flush());

    Bytes out;
    // Reopening clears the failure, so a new file is not refused for an old error.
    sink->open(collect, &out); // a new file starts clean
    sink->putByte(7);
    EXPECT_TRUE(sink->flush());
    EXPECT_EQ(out, Bytes{7});
}

} // namespace
