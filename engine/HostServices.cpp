/*
 * Hands plug-ins memory through the fixed slots of their ProjectData, so the host can find and
 * free every block they still hold, and fills a record's service pointers with either the decode
 * or the encode codec set.
 */
#include "HostServices.h"

#include <cstdlib>

// The first empty slot takes the block; with no record or no empty slot the answer is null and
// nothing is allocated.
void* AllocMem(ProjectData* pd, uint32_t size)
{
    if (!pd)
        return nullptr;
    for (void*& slot : pd->memSlots) {
        if (slot)
            continue;
        // calloc(0) may return null; a zero-size request still gets a distinct block.
        slot = std::calloc(size ? size : 1, 1);
        return slot;
    }
    return nullptr;
}

// Only a block held in one of the record's slots is freed and its slot emptied; any other pointer
// is ignored.
void FreeMem(ProjectData* pd, void* block)
{
    if (!pd || !block)
        return;
    for (void*& slot : pd->memSlots) {
        if (slot == block) {
            std::free(slot);
            slot = nullptr;
            return;
        }
    }
}

int32_t DEC_findCODEC(uint32_t, uint32_t, const void*) { return 0; }
int32_t DEC_openCODEC(uint32_t, DisplayData*) { return 0; }
void DEC_closeCODEC(void) {}
int32_t DEC_decodeCODEC(void) { return 0; }

int32_t ENC_findCODEC(uint32_t, uint32_t, const void*) { return 0; }
int32_t ENC_openCODEC(uint32_t, DisplayData*) { return 0; }
void ENC_closeCODEC(void) {}
int32_t ENC_encodeCODEC(void) { return 2; }

namespace zt {

void installLoaderServices(ProjectData& pd)
{
    pd.allocMem = AllocMem;
    pd.freeMem = FreeMem;
    pd.findCodec = DEC_findCODEC;
    pd.openCodec = DEC_openCODEC;
    pd.closeCodec = DEC_closeCODEC;
    pd.decodeCodec = DEC_decodeCODEC;
}

void installSaverServices(ProjectData& pd)
{
    pd.allocMem = AllocMem;
    pd.freeMem = FreeMem;
    pd.findCodec = ENC_findCODEC;
    pd.openCodec = ENC_openCODEC;
    pd.closeCodec = ENC_closeCODEC;
    pd.encodeCodec = ENC_encodeCODEC;
}

// free of an empty slot does nothing, so any mix of full and empty slots is released.
void freeAllMemSlots(ProjectData& pd)
{
    for (void*& slot : pd.memSlots) {
        std::free(slot);
        slot = nullptr;
    }
}

} // namespace zt
