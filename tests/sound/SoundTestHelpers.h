// Small helpers shared by the sound tests.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "FakeAudioLoader.h"
#include "SoundChildCheck.h"

namespace zt::test {

// The stream bytes [from, from + count), as the fake loader numbers them.
inline std::vector<uint8_t> streamBytes(uint64_t from, uint64_t count)
{
    std::vector<uint8_t> bytes(count);
    for (uint64_t i = 0; i < count; ++i)
        bytes[i] = fakeaudio::byteAt(from + i);
    return bytes;
}

inline std::vector<uint8_t> slice(const std::vector<uint8_t>& v, size_t from, size_t count)
{
    return std::vector<uint8_t>(v.begin() + from, v.begin() + from + count);
}

inline void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Silence as the program writes it: 0x80 bytes for 8-bit sound, the 16-bit value 128 otherwise.
inline std::vector<uint8_t> silence(uint32_t bits, size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = bits == 8 ? 0x80 : (i % 2 == 0 ? 0x80 : 0x00);
    return bytes;
}

// Every test of these binaries must leave no child process behind.
class NoChildLeftEnvironment : public ::testing::Environment {
public:
    void TearDown() override { EXPECT_TRUE(noChildProcessLeft()); }
};

} // namespace zt::test
