#include "platform/HeapPolicy.h"

#include <cstdlib> // says whether the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zt::platform {

namespace {

// A 50,000-frame project is about 60 MB of frames and rows.
constexpr int kKeptTop = 128 << 20;
// The most the allocator would raise its own threshold to as it sees large blocks freed.
constexpr int kLargestFromHeap = 32 << 20;

} // namespace

void keepFreedHeap()
{
#if defined(__GLIBC__)
    // Setting the trim threshold fixes the mmap threshold too, which the allocator would
    // otherwise raise as large blocks come and go; both are set.
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    mallopt(M_TRIM_THRESHOLD, kKeptTop);
#endif
}

} // namespace zt::platform
