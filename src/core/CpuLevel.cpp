// CPU level detection (see CpuLevel.h).  GCC and Clang ask the processor
// (and the operating system, for the AVX register state) through their
// built-in CPU model, the same on Linux and Windows.
#include "core/CpuLevel.h"

namespace vrx {

CpuLevel HighestCpuLevel() {
#if defined(VRX_AVX2_LOOPS)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? CpuLevel::kAvx2 : CpuLevel::kSse2;
#elif defined(VRX_SSE2)
    return CpuLevel::kSse2;
#else
    return CpuLevel::kPortable;
#endif
}

namespace cpu_detail {
// Set once while the library is loaded, before any call can run a loop.
CpuLevel g_activeLevel = HighestCpuLevel();
}  // namespace cpu_detail

CpuLevel ForceCpuLevel(CpuLevel level) {
    const CpuLevel highest = HighestCpuLevel();
    cpu_detail::g_activeLevel = level < highest ? level : highest;
    return cpu_detail::g_activeLevel;
}

}  // namespace vrx
