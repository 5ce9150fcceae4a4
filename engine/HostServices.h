// Services the host hands to plug-ins through the function fields of a ProjectData.
#pragma once

#include <zoetra/plugin_api.h>

// The host's identification word ("ZOET"); no delivered plug-in reads it.
inline constexpr uint32_t kZoetraHostTag = ZT_FOURCC('Z', 'O', 'E', 'T');

void* AllocMem(ProjectData* pd, uint32_t size);
void FreeMem(ProjectData* pd, void* block);

int32_t DEC_findCODEC(uint32_t fourcc, uint32_t unused, const void* options);
int32_t DEC_openCODEC(uint32_t unused, DisplayData* picture);
void DEC_closeCODEC(void);
int32_t DEC_decodeCODEC(void);

int32_t ENC_findCODEC(uint32_t fourcc, uint32_t unused, const void* options);
int32_t ENC_openCODEC(uint32_t unused, DisplayData* picture);
void ENC_closeCODEC(void);
int32_t ENC_encodeCODEC(void);

namespace zt {

// Fills the service pointers of a loader-side record (the DEC_ codec services).
void installLoaderServices(ProjectData& pd);
// Fills the service pointers of a save target (the ENC_ codec services).
void installSaverServices(ProjectData& pd);
// Frees every block still held in the memory slots.
void freeAllMemSlots(ProjectData& pd);

} // namespace zt
