#include "VectorLevel.h"

#include <algorithm>

namespace vector_level_detail {

std::atomic<int> active{-1};

int initialise()
{
    const int level = int(machineVectorLevel());
    int expected = -1;
    // A limit set meanwhile stays.
    active.compare_exchange_strong(expected, level, std::memory_order_relaxed);
    return active.load(std::memory_order_relaxed);
}

} // namespace vector_level_detail

VectorLevel machineVectorLevel()
{
#ifdef ZT_X86_VECTORS
    // The answers may be asked for before the run-time library's own initialisers have run.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3"))
        return VectorLevel::avx2;
    if (__builtin_cpu_supports("ssse3"))
        return VectorLevel::ssse3;
    return VectorLevel::sse2;
#else
    return VectorLevel::scalar;
#endif
}

VectorLevel limitVectorLevel(VectorLevel level)
{
    const int used = std::min(int(level), int(machineVectorLevel()));
    vector_level_detail::active.store(used, std::memory_order_relaxed);
    return VectorLevel(used);
}
