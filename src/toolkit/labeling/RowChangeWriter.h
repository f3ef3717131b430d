// Turns class bytes of a row into run boundaries, eight columns at a time.
//
// A class byte holds the classes of eight consecutive columns, the leftmost
// in bit 7.  byte XOR (byte >> 1 with the previous byte's last bit shifted in)
// has a bit set exactly where a column's class differs from the column to
// its left.  The eight candidate column numbers are all stored at the output
// index, which advances by one per set bit, so only the changes survive and
// no branch depends on the pixels.  Bytes without a change are skipped.
//
// Eight class bytes at a time make a class word (the leftmost column in bit
// 63); its changes are taken the same way and stored one per set bit, found
// by counting leading zeros, so a word costs its changes rather than its
// columns.
//
// The output needs room for seven entries past the last real one (the run
// list's scan slack).
#pragma once

#include <cstdint>

#include "core/BitScan.h"

namespace vrx {

class RowChangeWriter {
public:
    static constexpr uint32_t kColumns = 8;
    static constexpr uint32_t kAllBits = 0xFF;
    static constexpr uint32_t kLeftmostBit = 0x80;

    explicit RowChangeWriter(uint32_t* edges) : out_(edges) {}

    // Change bits of the next class byte; `previous` is the last column's
    // bit of the byte before (any value for the first byte, whose change at
    // its first column is forced by the caller).
    static uint32_t Changes(uint32_t classByte, uint32_t previousLastBit) {
        return (classByte ^ ((classByte >> 1) | (previousLastBit << (kColumns - 1)))) & kAllBits;
    }

    // Stores the columns of the set bits of `changes`; bit 7 is column `base`.
    void Emit(uint32_t changes, uint32_t base) {
        if (changes == 0) return;
        for (uint32_t k = 0; k < kColumns; ++k) {
            out_[count_] = base + k;
            count_ += (changes >> (kColumns - 1 - k)) & 1u;
        }
    }

    // Change bits of the next class word, as Changes does for a byte.
    static uint64_t WordChanges(uint64_t classWord, uint32_t previousLastBit) {
        return classWord ^ ((classWord >> 1) | (uint64_t{previousLastBit} << (kWordColumns - 1)));
    }

    // Stores the columns of the set bits of `changes`; bit 63 is column `base`.
    void EmitWord(uint64_t changes, uint32_t base) {
        while (changes != 0) {
            const uint32_t column = LeadingZeros(changes);
            out_[count_++] = base + column;
            changes ^= kTopWordBit >> column;
        }
    }

    // Appends the end marker; returns the number of entries written.
    uint32_t Finish(uint32_t endMarker) {
        out_[count_++] = endMarker;
        return count_;
    }

    static constexpr uint32_t kWordColumns = 64;

private:
    static constexpr uint64_t kTopWordBit = uint64_t{1} << (kWordColumns - 1);

    uint32_t* out_;
    uint32_t count_ = 0;
};

}  // namespace vrx
