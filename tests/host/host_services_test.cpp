// The services the host puts into a ProjectData: memory slots and the codec stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "HostServices.h"

namespace {

// Deleter for the test's ProjectData: it frees whatever blocks are still held in the memory slots
// before deleting the struct, so a test may end with slots filled and nothing leaks.
struct SlotsFreed {
    void operator()(ProjectData* pd) const
    {
        zt::freeAllMemSlots(*pd);
        delete pd;
    }
};

std::unique_ptr<ProjectData, SlotsFreed> newProjectData()
{
    // Value-initialised with {}, so every memory slot starts null and no service pointer is set;
    // each test gets its own.
    return std::unique_ptr<ProjectData, SlotsFreed>(new ProjectData {});
}

TEST(AllocMem, TwentySlotsThenNull)
{
    auto pd = newProjectData();
    void* blocks[20];
    for (int i = 0; i < 20; ++i) {
        blocks[i] = AllocMem(pd.get(), 100);
        ASSERT_NE(blocks[i], nullptr) << i;
        EXPECT_EQ(pd->memSlots[i], blocks[i]);
    }
    // All twenty slots are filled in order 0 to 19, so the twenty-first request finds no empty
    // slot and gets null.
    EXPECT_EQ(AllocMem(pd.get(), 100), nullptr);
    // Nothing was freed to make room.
    EXPECT_TRUE(std::equal(std::begin(blocks), std::end(blocks), std::begin(pd->memSlots)));
}

TEST(AllocMem, FreedSlotIsTakenNextAndBlocksAreZeroFilled)
{
    auto pd = newProjectData();
    for (int i = 0; i < 20; ++i) {
        auto* block = static_cast<unsigned char*>(AllocMem(pd.get(), 64));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xEE, 64);
    }
    // Slots 7, 0 and 19 cover the middle and both ends. Each freed slot is then the only empty
    // one, so the next block must land there, and it must come back zeroed even though the earlier
    // block was filled with 0xEE.
    for (int k : {7, 0, 19}) {
        FreeMem(pd.get(), pd->memSlots[k]);
        EXPECT_EQ(pd->memSlots[k], nullptr);
        auto* again = static_cast<unsigned char*>(AllocMem(pd.get(), 64));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(pd->memSlots[k], again) << "slot " << k;
        EXPECT_TRUE(std::all_of(again, again + 64, [](unsigned char b) { return b == 0; }));
    }
}

TEST(AllocMem, FirstFreeSlotIsTakenAfterSeveralFrees)
{
    auto pd = newProjectData();
    for (int i = 0; i < 5; ++i)
        AllocMem(pd.get(), 8);
    // Slot 3 is freed before slot 1, yet the next block goes to slot 1: the lowest empty slot is
    // taken, not the last one freed, and slot 3 stays empty.
    FreeMem(pd.get(), pd->memSlots[3]);
    FreeMem(pd.get(), pd->memSlots[1]);
    void* block = AllocMem(pd.get(), 8);
    EXPECT_EQ(pd->memSlots[1], block);
    EXPECT_EQ(pd->memSlots[3], nullptr);
}

TEST(FreeMem, BlockNotInASlotIsLeftAlone)
{
    auto pd = newProjectData();
    void* mine = AllocMem(pd.get(), 8);
    int outsider = 0;
    // Neither a pointer that is in no slot nor null may disturb the block held in slot 0.
    FreeMem(pd.get(), &outsider);
    FreeMem(pd.get(), nullptr);
    EXPECT_EQ(pd->memSlots[0], mine);
}

TEST(CodecServices, ResultsOnBothSides)
{
    // Each side gets its own set of services. Both share AllocMem and FreeMem and the find, open
    // and close codec results. Only the saver side has encodeCodec, which returns 2 here, and only
    // the loader side has decodeCodec.
    ProjectData loader {}, target {};
    zt::installLoaderServices(loader);
    zt::installSaverServices(target);
    const unsigned char options[12] = {};
    DisplayData picture {};

    EXPECT_EQ(loader.allocMem, &AllocMem);
    EXPECT_EQ(loader.freeMem, &FreeMem);
    EXPECT_EQ(loader.findCodec(FOURCC_LUT8, 0, options), 0);
    EXPECT_EQ(loader.openCodec(0, &picture), 0);
    loader.closeCodec();
    EXPECT_EQ(loader.decodeCodec(), 0);
    EXPECT_EQ(loader.encodeCodec, nullptr);

    EXPECT_EQ(target.allocMem, &AllocMem);
    EXPECT_EQ(target.findCodec(FOURCC_BGR3, 0, options), 0);
    EXPECT_EQ(target.openCodec(0, &picture), 0);
    target.closeCodec();
    EXPECT_EQ(target.encodeCodec(), 2);
    EXPECT_EQ(target.decodeCodec, nullptr);
}

} // namespace
