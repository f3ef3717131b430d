// The ADE flag map: two bits per pixel, four pixels per byte, stored as
// rows of two-bit values (core/TwoBitRow.h).
#pragma once

#include <cstdint>

#include "core/TwoBitRow.h"

namespace vrx {

enum AdeFlag : uint8_t {
    kBackground = 0,
    kNeutralDetail = 1,
    kColouredDetail = 2,
};

// Packs one flag per byte (`width` of them) into a zeroed flag-map row.
inline void PackFlagRow(const uint8_t* flags, uint32_t width, uint8_t* packed) {
    const uint32_t whole = width / kTwoBitValuesPerByte;
    for (uint32_t b = 0; b < whole; ++b) {
        const uint8_t* four = flags + b * kTwoBitValuesPerByte;
        packed[b] = static_cast<uint8_t>((four[0] << TwoBitShift(0)) | (four[1] << TwoBitShift(1)) |
                                         (four[2] << TwoBitShift(2)) | (four[3] << TwoBitShift(3)));
    }
    for (uint32_t x = whole * kTwoBitValuesPerByte; x < width; ++x) OrTwoBit(packed, x, flags[x]);
}

// One flag per byte for the `width` pixels of a packed row.
inline void UnpackFlagRow(const uint8_t* packed, uint32_t width, uint8_t* out) {
    const uint32_t whole = width / kTwoBitValuesPerByte;
    for (uint32_t b = 0; b < whole; ++b) {
        const uint8_t bits = packed[b];
        for (uint32_t k = 0; k < kTwoBitValuesPerByte; ++k)
            out[b * kTwoBitValuesPerByte + k] = static_cast<uint8_t>((bits >> TwoBitShift(k)) & kTwoBitMask);
    }
    for (uint32_t x = whole * kTwoBitValuesPerByte; x < width; ++x) out[x] = ReadTwoBit(packed, x);
}

}  // namespace vrx
