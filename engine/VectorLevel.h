// Which vector instructions the pixel loops may use. SSE2 is part of every x86-64 processor;
// SSSE3 and AVX2 are not, so the processor is asked once, and every loop compiled for them runs
// only after a check of the level. Tests lower the level to run the slower paths, down to the
// plain loops, on a machine that has the faster ones.
#pragma once

#include <atomic>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define ZT_X86_VECTORS 1
#endif

enum class VectorLevel : int { scalar = 0, sse2 = 1, ssse3 = 2, avx2 = 3 };

// The best level this processor and build can run.
VectorLevel machineVectorLevel();

// For tests: use at most `level`, never more than the machine has. Returns the level in use.
VectorLevel limitVectorLevel(VectorLevel level);

namespace vector_level_detail {
extern std::atomic<int> active; // -1 until first asked
int initialise();
} // namespace vector_level_detail

// The level the pixel loops use now.
inline VectorLevel vectorLevel()
{
    const int level = vector_level_detail::active.load(std::memory_order_relaxed);
    return VectorLevel(level >= 0 ? level : vector_level_detail::initialise());
}

inline bool vectorsAtLeast(VectorLevel level) { return int(vectorLevel()) >= int(level); }
