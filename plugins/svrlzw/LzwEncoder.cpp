#include "LzwEncoder.h"

#include <algorithm>

namespace svrlzw {

void LzwCodeTable::clear()
{
    std::fill(htab, htab + kSize, kEmpty);
}

void CodePacker::start(GifSink* out)
{
    sink = out;
    accumulator = 0;
    pending = 0;
    count = 0;
}

void CodePacker::emitPacket()
{
    if (count == 0)
        return;
    sink->putByte(static_cast<uint8_t>(count));
    sink->put(packet, count);
    count = 0;
}

void CodePacker::finish()
{
    while (pending > 0) {
        packet[count++] = static_cast<uint8_t>(accumulator);
        accumulator >>= 8;
        pending = pending > 8 ? pending - 8 : 0;
        if (count == kPacketLimit)
            emitPacket();
    }
    accumulator = 0;
    emitPacket();
}

void LzwEncoder::begin(GifSink* out)
{
    packer.start(out);
    width = kFirstCodeWidth;
    maxCode = (1u << width) - 1;
    nextFree = kFirstFreeCode;
    clearPending = false;
    havePrefix = false;
    prefix = 0;
}

void LzwEncoder::addPixels(const uint8_t* pixels, size_t count)
{
    if (count == 0)
        return;
    size_t n = 0;
    if (!havePrefix) {
        prefix = pixels[0];
        havePrefix = true;
        n = 1;
        table.clear();
        output(kClearCode);
    }
    uint32_t current = prefix;
    for (; n < count; ++n) {
        const uint32_t c = pixels[n];
        uint32_t code;
        int32_t slot;
        if (table.find(c, current, code, slot)) {
            current = code;
            continue;
        }
        output(current);
        if (nextFree < kCodeLimit) {
            table.insert(slot, c, current, nextFree++);
        } else {
            // Table full: start again from single pixels. The clear code still goes out at
            // the full width; output() drops back to 9 bits after it.
            table.clear();
            nextFree = kFirstFreeCode;
            clearPending = true;
            output(kClearCode);
        }
        current = c;
    }
    prefix = current;
}

void LzwEncoder::finish()
{
    if (!havePrefix) {
        output(kClearCode);
    } else {
        output(prefix);
    }
    output(kEndCode);
    packer.finish();
    havePrefix = false;
}

} // namespace svrlzw
