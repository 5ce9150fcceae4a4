/*
 * Collects output bytes in the sink's fixed buffer and hands them to the write callback each time
 * it fills and on flush. Once a write fails, later drains drop their bytes, and flush reports that
 * failure.
 */
#include "GifSink.h"

#include <cstring>

#include "filter_functions.h"

namespace svrlzw {

void GifSink::open(WriteFn write, void* context)
{
    writeFn = write;
    writeContext = context;
    broken = false;
    used = 0;
}

void GifSink::put(const void* bytes, size_t count)
{
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        if (used == kCapacity)
            drain();
        const size_t n = count < kCapacity - used ? count : kCapacity - used;
        std::memcpy(buffer + used, from, n);
        used += n;
        from += n;
        count -= n;
    }
}

void GifSink::drain()
{
    // A missing callback counts as a failed write; used is reset even when broken, so put never
    // stalls on a full buffer.
    if (!broken && used > 0 && (!writeFn || !writeFn(writeContext, buffer, used)))
        broken = true;
    used = 0;
}

bool GifSink::flush()
{
    drain();
    return !broken;
}

bool writeToDescriptor(void* fdPointer, const uint8_t* bytes, size_t count)
{
    const int fd = *static_cast<const int*>(fdPointer);
    // The buffer is at most kCapacity bytes, far below the 32-bit count of DosWrite.
    uint32_t done = 0;
    return DosWrite(fd, bytes, static_cast<uint32_t>(count), &done) == 0 && done == count;
}

} // namespace svrlzw
