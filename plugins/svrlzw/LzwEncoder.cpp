#include "LzwEncoder.h"

#include <algorithm>
#include <iterator>

namespace svrlzw {

void LzwCodeTable::clear()
{
    std::fill(std::begin(slots), std::end(slots), 0u);
    std::fill(std::begin(recentPixel), std::end(recentPixel), uint16_t(0));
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

    // The loop below runs once per pixel. Its state lives in locals so that it stays in
    // registers: stores into the packet are byte stores, which the compiler must otherwise
    // assume may change any member.
    uint32_t current = prefix;
    uint64_t bits = packer.accumulator;
    int pending = packer.pending;
    size_t fill = packer.count;
    uint8_t* const packet = packer.packet;
    int codeWidth = width;
    uint32_t limit = maxCode;
    uint32_t next = nextFree;

    // Codes go in least significant bit first; whole bytes leave four at a time, which gives
    // the same byte stream as leaving one by one.
    const auto put = [&](uint32_t code) {
        bits |= static_cast<uint64_t>(code) << pending;
        pending += codeWidth;
        if (pending < 32)
            return;
        if (fill + 4 <= CodePacker::kPacketLimit) {
            packet[fill] = static_cast<uint8_t>(bits);
            packet[fill + 1] = static_cast<uint8_t>(bits >> 8);
            packet[fill + 2] = static_cast<uint8_t>(bits >> 16);
            packet[fill + 3] = static_cast<uint8_t>(bits >> 24);
            fill += 4;
            bits >>= 32;
            pending -= 32;
            if (fill == CodePacker::kPacketLimit) {
                packer.count = fill;
                packer.emitPacket();
                fill = 0;
            }
            return;
        }
        while (pending >= 8) {
            packet[fill++] = static_cast<uint8_t>(bits);
            bits >>= 8;
            pending -= 8;
            if (fill == CodePacker::kPacketLimit) {
                packer.count = fill;
                packer.emitPacket();
                fill = 0;
            }
        }
    };

    for (; n < count; ++n) {
        const uint32_t c = pixels[n];
        uint32_t code;
        uint32_t slot;
        if (table.find(c, current, code, slot)) {
            current = code;
            continue;
        }
        put(current);
        if (next > limit) {
            ++codeWidth;
            // At the widest the limit is the code count itself: the width never grows past 12.
            limit = codeWidth == kMaxCodeWidth ? kCodeLimit : (1u << codeWidth) - 1;
        }
        if (next < kCodeLimit) {
            table.insert(slot, c, current, next++);
        } else {
            // Table full: start again from single pixels. The clear code still goes out at
            // the full width; only the codes after it are 9 bits wide again.
            table.clear();
            next = kFirstFreeCode;
            put(kClearCode);
            codeWidth = kFirstCodeWidth;
            limit = (1u << codeWidth) - 1;
        }
        current = c;
    }

    prefix = current;
    packer.accumulator = bits;
    packer.pending = pending;
    packer.count = fill;
    width = codeWidth;
    maxCode = limit;
    nextFree = next;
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
