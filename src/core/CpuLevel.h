// The processor level the pixel loops run at, chosen once from the CPU.
//
// kPortable runs plain C++ loops only; kSse2 adds the hand-written SSE2
// paths (SSE2 is part of every x86-64 processor); kAvx2 also runs the
// pixel loops built for AVX2.  Every level gives the same bytes: the loops
// are integer arithmetic.  The level is detected once when the library is
// loaded, on Linux and Windows alike; tests may force a lower one to compare
// the levels.  VRX_NO_SIMD builds the portable loops alone.
#pragma once

#include <cstdint>

#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) && !defined(VRX_NO_SIMD)
#define VRX_SSE2 1
#include <emmintrin.h>
#endif

// Pixel loops are also built for AVX2 where the compiler can build single
// functions for it (GCC and Clang on x86-64); AVX2 alone, never FMA.
#if defined(VRX_SSE2) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VRX_AVX2_LOOPS 1
#define VRX_TARGET_AVX2 __attribute__((target("avx2")))
#endif

namespace vrx {

enum class CpuLevel : uint8_t { kPortable = 0, kSse2 = 1, kAvx2 = 2 };

namespace cpu_detail {
extern CpuLevel g_activeLevel;
}

// The highest level this processor and this build offer.
CpuLevel HighestCpuLevel();

// The level the loops run at: the highest, unless a test forced a lower one.
inline CpuLevel ActiveCpuLevel() { return cpu_detail::g_activeLevel; }
inline bool UsesSse2Paths() { return ActiveCpuLevel() >= CpuLevel::kSse2; }

// Tests only: run at `level`, limited to the highest level offered;
// returns the level now active.
CpuLevel ForceCpuLevel(CpuLevel level);

}  // namespace vrx
