// GIF variable-width LZW for 8-bit pictures: the code table, the bit packer that cuts the
// code stream into sub-blocks, and the compressor that drives both. Fixed tables, no
// allocation; pixels come in runs of any length, in the order they are to be coded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GifSink.h"

namespace svrlzw {

inline constexpr int kInitialCodeSize = 8;
inline constexpr int kFirstCodeWidth = kInitialCodeSize + 1;
inline constexpr int kMaxCodeWidth = 12;
inline constexpr uint32_t kCodeLimit = 1u << kMaxCodeWidth; // 4096 codes
inline constexpr uint32_t kClearCode = 256;
inline constexpr uint32_t kEndCode = 257;
inline constexpr uint32_t kFirstFreeCode = 258;

// Strings seen so far, keyed by (pixel, prefix code). Open hashing with the double-hash probe
// of the classic Unix compress; a prime size keeps every probe sequence covering the table.
//
// In front of the hash table sits a memo of the last string found or made from each prefix.
// Runs and flat areas repeat their predecessor's step, and the memo answers those without
// walking a probe chain. It only ever holds what the hash table would answer, so the codes
// are the same with or without it: a stored entry stays findable until the next clear,
// except the one of key 0 (pixel 0 after prefix 0), which a later insert may overwrite
// because probing stops at a key of 0; the memo forgets it then too.
class LzwCodeTable {
public:
    static constexpr int32_t kSize = 5003;
    static constexpr int32_t kEmpty = -1;

    void clear();

    static int32_t keyOf(uint32_t pixel, uint32_t prefix) { return static_cast<int32_t>((pixel << 12) + prefix); }

    // Looks (pixel, prefix) up. Found: returns true with its code in `code`. Not found: returns
    // false with `slot` the place a new entry for it goes.
    bool find(uint32_t pixel, uint32_t prefix, uint32_t& code, int32_t& slot)
    {
        const uint32_t memo = recent[prefix];
        if ((memo >> 16) == pixel + 1) {
            code = memo & 0xFFFF;
            return true;
        }
        const int32_t key = keyOf(pixel, prefix);
        int32_t i = static_cast<int32_t>((pixel << 4) ^ prefix);
        if (htab[i] == key) {
            code = codetab[i];
            recent[prefix] = memoOf(pixel, code);
            return true;
        }
        if (htab[i] != kEmpty) {
            // The probe goes on while a slot holds a positive key. Four slots are read at a
            // time and the first that ends the probe is picked without a branch per slot: the
            // number of probes varies from pixel to pixel, and a loop that tests one slot at a
            // time mispredicts its exit nearly every time.
            const int32_t step = i == 0 ? 1 : kSize - i;
            for (;;) {
                int32_t at[4];
                int32_t held[4];
                unsigned ends = 0;
                for (int k = 0; k < 4; ++k) {
                    i -= step;
                    i += i < 0 ? kSize : 0;
                    at[k] = i;
                    held[k] = htab[i];
                    ends |= unsigned((held[k] == key) | (held[k] <= 0)) << k;
                }
                if (ends != 0) {
                    const int k = __builtin_ctz(ends);
                    i = at[k];
                    if (held[k] == key) {
                        code = codetab[i];
                        recent[prefix] = memoOf(pixel, code);
                        return true;
                    }
                    break;
                }
            }
        }
        slot = i;
        return false;
    }

    void insert(int32_t slot, uint32_t pixel, uint32_t prefix, uint32_t code)
    {
        if (htab[slot] == 0 && (recent[0] >> 16) == 1)
            recent[0] = 0; // the entry of pixel 0 after prefix 0 is gone
        htab[slot] = keyOf(pixel, prefix);
        codetab[slot] = static_cast<uint16_t>(code);
        recent[prefix] = memoOf(pixel, code);
    }

private:
    // Pixel + 1 above the code, so that 0 stands for "nothing remembered".
    static uint32_t memoOf(uint32_t pixel, uint32_t code) { return ((pixel + 1) << 16) | code; }

    int32_t htab[kSize];
    uint16_t codetab[kSize];
    uint32_t recent[kCodeLimit];
};

// Packs codes least significant bit first and hands the bytes on in sub-blocks of a count
// byte and up to 254 data bytes.
class CodePacker {
public:
    static constexpr size_t kPacketLimit = 254;

    void start(GifSink* out);

    void put(uint32_t code, int width)
    {
        accumulator |= static_cast<uint64_t>(code) << pending;
        pending += width;
        while (pending >= 8) {
            packet[count++] = static_cast<uint8_t>(accumulator);
            accumulator >>= 8;
            pending -= 8;
            if (count == kPacketLimit)
                emitPacket();
        }
    }

    // Writes the last partial byte and the last packet.
    void finish();

private:
    friend class LzwEncoder; // its inner loop keeps the packer's state in registers
    void emitPacket();

    GifSink* sink = nullptr;
    uint64_t accumulator = 0;
    int pending = 0;
    size_t count = 0;
    uint8_t packet[256];
};

class LzwEncoder {
public:
    // Starts a new code stream into `out` (after the code-size byte, which the caller writes).
    void begin(GifSink* out);
    // Codes `count` more pixels (indices 0..255).
    void addPixels(const uint8_t* pixels, size_t count);
    // Ends the stream: the pending prefix, the end code and the last sub-block. The caller
    // writes the block terminator. A stream given no pixel at all holds only codes clear and end.
    void finish();

private:
    // Codes outside the inner loop of addPixels: the opening clear, the last prefix, the end.
    void output(uint32_t code)
    {
        packer.put(code, width);
        if (nextFree > maxCode) {
            ++width;
            maxCode = width == kMaxCodeWidth ? kCodeLimit : (1u << width) - 1;
        }
    }

    LzwCodeTable table;
    CodePacker packer;
    int width = kFirstCodeWidth;
    uint32_t maxCode = 0;
    uint32_t nextFree = kFirstFreeCode;
    uint32_t prefix = 0;
    bool havePrefix = false;
};

} // namespace svrlzw
