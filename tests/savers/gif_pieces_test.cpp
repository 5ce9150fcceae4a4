// The pieces of the GIF writer on their own: row order, bit packer, code table, blocks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GifBlocks.h"
#include "GifSink.h"
#include "InterlaceOrder.h"
#include "LzwEncoder.h"

using namespace svrlzw;
using Bytes = std::vector<uint8_t>;

namespace {

bool collect(void* context, const uint8_t* bytes, size_t count)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), bytes, bytes + count);
    return true;
}

bool refuse(void*, const uint8_t*, size_t) { return false; }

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
    EXPECT_EQ(rowsOf(3, true), (R{0, 2, 1}));
    EXPECT_EQ(rowsOf(5, true), (R{0, 4, 2, 1, 3}));
    EXPECT_EQ(rowsOf(9, true), (R{0, 8, 4, 2, 6, 1, 3, 5, 7}));
    EXPECT_EQ(rowsOf(4, false), (R{0, 1, 2, 3}));
    EXPECT_TRUE(rowsOf(0, true).empty());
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
    EXPECT_EQ(m.bytes, (Bytes{4, 0x00, 0x0B, 0x04, 0x04}));

    MemorySink big;
    packer.start(big.sink.get());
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

TEST(GifCodeTable, FindsWhatWasInsertedAndProbesPastCollisions)
{
    auto table = std::make_unique<LzwCodeTable>();
    table->clear();
    uint32_t code = 0;
    int32_t slot = -1;
    // Pixel 1 after prefix 16 and pixel 0 after prefix 0 share the first slot.
    ASSERT_FALSE(table->find(0, 0, code, slot));
    EXPECT_EQ(slot, 0);
    table->insert(slot, 0, 0, 300);
    ASSERT_FALSE(table->find(1, 16, code, slot));
    EXPECT_EQ(slot, LzwCodeTable::kSize - 1);
    table->insert(slot, 1, 16, 301);
    ASSERT_TRUE(table->find(0, 0, code, slot));
    EXPECT_EQ(code, 300u);
    ASSERT_TRUE(table->find(1, 16, code, slot));
    EXPECT_EQ(code, 301u);
    table->clear();
    EXPECT_FALSE(table->find(1, 16, code, slot));
}

// Probing stops at a stored key of 0, so an entry for pixel 0 after prefix 0 that sits off its
// first slot is overwritten by the next key whose probe reaches it. From then on the table no
// longer knows it, and neither may the memo in front of it.
TEST(GifCodeTable, ForgetsTheOverwrittenEntryOfKeyZero)
{
    auto table = std::make_unique<LzwCodeTable>();
    table->clear();
    uint32_t code = 0;
    int32_t slot = -1;
    ASSERT_FALSE(table->find(1, 16, code, slot)); // first slot 0
    table->insert(slot, 1, 16, 300);
    ASSERT_FALSE(table->find(0, 0, code, slot)); // first slot 0 taken: goes to 5002
    ASSERT_EQ(slot, 5002);
    table->insert(slot, 0, 0, 301);
    ASSERT_TRUE(table->find(0, 0, code, slot));
    EXPECT_EQ(code, 301u);

    ASSERT_FALSE(table->find(156, 5, code, slot)); // first slot 2501
    ASSERT_EQ(slot, 2501);
    table->insert(slot, 156, 5, 302);
    ASSERT_FALSE(table->find(157, 21, code, slot)); // 2501 taken; the probe's next slot is 5002
    ASSERT_EQ(slot, 5002);
    table->insert(slot, 157, 21, 303);

    EXPECT_FALSE(table->find(0, 0, code, slot));
    EXPECT_EQ(slot, 5001);
    ASSERT_TRUE(table->find(157, 21, code, slot));
    EXPECT_EQ(code, 303u);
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
    ASSERT_EQ(m.bytes.size(), 13u + 768 + 8 + 11 + 2);
    EXPECT_EQ(Bytes(m.bytes.begin(), m.bytes.begin() + 13),
              (Bytes{'G', 'I', 'F', '8', '9', 'a', 0x34, 0x12, 0x02, 0x01, 0xF7, 9, 0}));
    EXPECT_EQ(m.bytes[13 + 3 * 200 + 1], 201);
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
    sink->open(collect, &out); // a new file starts clean
    sink->putByte(7);
    EXPECT_TRUE(sink->flush());
    EXPECT_EQ(out, Bytes{7});
}

} // namespace
