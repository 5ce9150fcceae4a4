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

// Strings seen so far, keyed by (pixel, prefix code): open addressing in a power-of-two table
// with a multiplicative hash and linear probing. At most 3838 strings live between two clears,
// under a quarter of the slots, so a look-up nearly always ends at its first or second slot.
// Every stored string stays findable until the next clear, so no string is coded twice.
//
// A slot holds key and code in one word, key << 12 | code; 0 is an empty slot. Codes of
// stored strings are 258 and up, which tells a match from an empty slot in one comparison.
//
// In front of the hash table sits a memo of the last string found or made from each prefix.
// Runs and flat areas repeat their predecessor's step, and the memo answers those without
// hashing. It only ever holds what the hash table would answer.
class LzwCodeTable {
public:
    static constexpr uint32_t kSlotBits = 14;
    static constexpr uint32_t kSlots = 1u << kSlotBits;

    void clear();

    static uint32_t keyOf(uint32_t pixel, uint32_t prefix) { return prefix << 8 | pixel; }
    static uint32_t slotOf(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kSlotBits); }

    // Looks (pixel, prefix) up. Found: returns true with its code in `code`. Not found: returns
    // false with `slot` the place a new entry for it goes.
    bool find(uint32_t pixel, uint32_t prefix, uint32_t& code, uint32_t& slot)
    {
        if (recentPixel[prefix] == pixel + 1) {
            code = recentCode[prefix];
            return true;
        }
        const uint32_t key = keyOf(pixel, prefix);
        const uint32_t tag = key << 12;
        for (uint32_t i = slotOf(key);; i = (i + 1) & (kSlots - 1)) {
            const uint32_t held = slots[i];
            // A match leaves the stored code, 258 or more; an empty slot leaves at most the tag's 0.
            const uint32_t rest = held ^ tag;
            if (rest - kFirstFreeCode < kCodeLimit - kFirstFreeCode) {
                code = rest;
                remember(prefix, pixel, rest);
                return true;
            }
            if (held == 0) {
                slot = i;
                return false;
            }
        }
    }

    void insert(uint32_t slot, uint32_t pixel, uint32_t prefix, uint32_t code)
    {
        slots[slot] = keyOf(pixel, prefix) << 12 | code;
        remember(prefix, pixel, code);
    }

private:
    // The pixel is kept as pixel + 1, so that 0 stands for "nothing remembered". Pixel and
    // code lie in arrays of their own: the code is then the next prefix as loaded.
    void remember(uint32_t prefix, uint32_t pixel, uint32_t code)
    {
        recentPixel[prefix] = static_cast<uint16_t>(pixel + 1);
        recentCode[prefix] = static_cast<uint16_t>(code);
    }

    uint32_t slots[kSlots];
    uint16_t recentPixel[kCodeLimit];
    uint16_t recentCode[kCodeLimit];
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
