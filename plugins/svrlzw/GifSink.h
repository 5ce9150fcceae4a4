// Buffered output of one GIF file. Bytes collect in a fixed buffer and go out in large
// writes; the first failed write is remembered and everything after it is dropped, so the
// caller checks once at the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace svrlzw {

class GifSink {
public:
    // Hands `count` bytes on; false when they could not all be written.
    using WriteFn = bool (*)(void* context, const uint8_t* bytes, size_t count);

    static constexpr size_t kCapacity = 64 * 1024;

    GifSink() = default;
    GifSink(const GifSink&) = delete;
    GifSink& operator=(const GifSink&) = delete;

    // Starts a new file; forgets the bytes and any failure of the previous one.
    void open(WriteFn write, void* context);

    void put(const void* bytes, size_t count);
    void putByte(uint8_t byte)
    {
        if (used == kCapacity)
            drain();
        buffer[used++] = byte;
    }
    void putU16(uint16_t value)
    {
        putByte(static_cast<uint8_t>(value & 0xFF));
        putByte(static_cast<uint8_t>(value >> 8));
    }

    // Writes out what is buffered; false when any write of this file failed.
    bool flush();
    bool failed() const { return broken; }

private:
    void drain();

    WriteFn writeFn = nullptr;
    void* writeContext = nullptr;
    bool broken = false;
    size_t used = 0;
    uint8_t buffer[kCapacity];
};

// A WriteFn for a file descriptor (the context is a pointer to the int descriptor).
bool writeToDescriptor(void* fdPointer, const uint8_t* bytes, size_t count);

} // namespace svrlzw
