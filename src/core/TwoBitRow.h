// Rows of two-bit values, four to a byte: value x of a row lies in byte
// x / 4 at bit position 6 − 2 × (x mod 4), so the first of each group of four
// takes the two most significant bits.  The ADE flag map and the AAS
// decision map are stored so.
#pragma once

#include <cstdint>

namespace vrx {

constexpr uint32_t kTwoBitValuesPerByte = 4;
constexpr uint32_t kTwoBitWidth = 2;
constexpr uint8_t kTwoBitMask = 0x3;

// Bytes of a row of `width` values.
constexpr uint32_t TwoBitRowBytes(uint32_t width) {
    return static_cast<uint32_t>((static_cast<uint64_t>(width) + kTwoBitValuesPerByte - 1) / kTwoBitValuesPerByte);
}

constexpr uint32_t TwoBitShift(uint32_t x) {
    return (kTwoBitValuesPerByte - 1 - x % kTwoBitValuesPerByte) * kTwoBitWidth;
}

inline uint8_t ReadTwoBit(const uint8_t* row, uint32_t x) {
    return static_cast<uint8_t>((row[x / kTwoBitValuesPerByte] >> TwoBitShift(x)) & kTwoBitMask);
}

// ORs `value` into value x of the row.
inline void OrTwoBit(uint8_t* row, uint32_t x, uint8_t value) {
    uint8_t& byte = row[x / kTwoBitValuesPerByte];
    byte = static_cast<uint8_t>(byte | (value << TwoBitShift(x)));
}

// Replaces value x of the row.
inline void WriteTwoBit(uint8_t* row, uint32_t x, uint8_t value) {
    uint8_t& byte = row[x / kTwoBitValuesPerByte];
    byte = static_cast<uint8_t>((byte & ~(kTwoBitMask << TwoBitShift(x))) | (value << TwoBitShift(x)));
}

}  // namespace vrx
