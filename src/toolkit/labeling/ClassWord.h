// Eight bytes of a 1-bit row as one 64-bit class word.
//
// The bytes are taken in row order, the first in the top bits, so bit 63 is
// the word's first column (bit 1 = class 0, a light pixel); on a
// little-endian machine that is one load and a byte swap.
#pragma once

#include <cstdint>
#include <cstring>

namespace vrx {

inline uint64_t ClassWordOf(const uint8_t* p) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return __builtin_bswap64(word);
#else
    constexpr int kWordBytes = 8, kBitsPerByte = 8;
    uint64_t word = 0;
    for (int k = 0; k < kWordBytes; ++k) word = (word << kBitsPerByte) | p[k];
    return word;
#endif
}

}  // namespace vrx
