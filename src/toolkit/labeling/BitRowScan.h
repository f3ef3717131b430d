// Run boundaries of a 1-bit row (most significant bit = leftmost pixel).
//
// Class 1 is a pixel whose bit is 0 (dark), class 0 one whose bit is 1.  The
// row is worked a byte at a time: byte XOR (byte >> 1, with the last bit of
// the previous byte shifted in) has a bit set at every change of class, and
// the set bits are written out without branches (RowChangeWriter).  The
// first byte is masked to the columns from `left` on, with a change forced
// at `left`; the last byte is masked to the columns up to `right`, so bits
// after `right` never make a run.  The bytes between go eight at a time as
// one class word (read in row order, whatever the machine's byte order),
// then one at a time; a word of the class of the bit before it (blank paper,
// solid black) has no change and costs one test.
#pragma once

#include <cstdint>
#include <cstring>

namespace vrx {

// Eight row bytes as one class word (bit 1 = class 0), the first byte in the
// top bits: one load and a byte swap on a little-endian machine.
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

// Writes `left`, the first column of every further run of columns
// left..right (left <= right), then the end marker right + 1 into `edges`,
// which needs room for seven entries past the end marker; *firstValue
// receives the class of column `left`.  Returns the number of entries.
uint32_t ScanBitRow(const uint8_t* row, int32_t left, int32_t right, uint32_t* edges, uint32_t* firstValue);

// The class of one column of a 1-bit row.
inline uint32_t ClassOfColumn(const uint8_t* row, int32_t column) {
    constexpr int32_t kBitsPerByte = 8;
    return ((row[column / kBitsPerByte] >> (kBitsPerByte - 1 - column % kBitsPerByte)) & 1u) ^ 1u;
}

}  // namespace vrx
