// Bit scans of 64-bit words: the zero bits above the highest set bit and
// below the lowest one.
//
// Row scans that keep 64 columns a word (1-bit rows, busy masks, sets of
// directions) find their runs by these counts.  GCC-compatible compilers
// give them one instruction (inlined into a loop built for a processor level,
// that level's form of it); elsewhere a loop counts the bits.  The word must
// not be zero.
#pragma once

#include <cstdint>

namespace vrx {

inline uint32_t LeadingZeros(uint64_t word) {
#if defined(__GNUC__)
    return static_cast<uint32_t>(__builtin_clzll(word));
#else
    constexpr uint32_t kTopBit = 63;
    uint32_t zeros = 0;
    for (; (word >> kTopBit) == 0; word <<= 1) ++zeros;
    return zeros;
#endif
}

inline uint32_t TrailingZeros(uint64_t word) {
#if defined(__GNUC__)
    return static_cast<uint32_t>(__builtin_ctzll(word));
#else
    uint32_t zeros = 0;
    for (; (word & 1u) == 0; word >>= 1) ++zeros;
    return zeros;
#endif
}

}  // namespace vrx
