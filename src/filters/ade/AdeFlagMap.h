// The ADE flag map: two bits per pixel, four pixels per byte.
//
// Pixel x of a row lies in byte x / 4 at bit position 6 - 2 * (x mod 4), so
// the first pixel of each group of four takes the two most significant bits.
#pragma once

#include <cstdint>

namespace vrx {

enum AdeFlag : uint8_t {
    kBackground = 0,
    kNeutralDetail = 1,
    kColouredDetail = 2,
};

constexpr uint32_t kPixelsPerFlagByte = 4;
constexpr uint32_t kFlagBits = 2;
constexpr uint8_t kFlagMask = 0x3;

// Bytes per flag-map row.
constexpr uint32_t FlagRowBytes(uint32_t width) {
    return static_cast<uint32_t>((static_cast<uint64_t>(width) + kPixelsPerFlagByte - 1) / kPixelsPerFlagByte);
}

constexpr uint32_t FlagShift(uint32_t x) {
    return (kPixelsPerFlagByte - 1 - x % kPixelsPerFlagByte) * kFlagBits;
}

inline uint8_t ReadFlag(const uint8_t* row, uint32_t x) {
    return static_cast<uint8_t>((row[x / kPixelsPerFlagByte] >> FlagShift(x)) & kFlagMask);
}

// Sets the flag of pixel x in a row that still holds 0 there.
inline void MarkFlag(uint8_t* row, uint32_t x, uint8_t flag) {
    row[x / kPixelsPerFlagByte] = static_cast<uint8_t>(row[x / kPixelsPerFlagByte] | (flag << FlagShift(x)));
}

// Packs one flag per byte (`width` of them) into a zeroed flag-map row.
inline void PackFlagRow(const uint8_t* flags, uint32_t width, uint8_t* packed) {
    const uint32_t whole = width / kPixelsPerFlagByte;
    for (uint32_t b = 0; b < whole; ++b) {
        const uint8_t* four = flags + b * kPixelsPerFlagByte;
        packed[b] = static_cast<uint8_t>((four[0] << FlagShift(0)) | (four[1] << FlagShift(1)) |
                                         (four[2] << FlagShift(2)) | (four[3] << FlagShift(3)));
    }
    for (uint32_t x = whole * kPixelsPerFlagByte; x < width; ++x) MarkFlag(packed, x, flags[x]);
}

// One flag per byte for the `width` pixels of a packed row.
inline void UnpackFlagRow(const uint8_t* packed, uint32_t width, uint8_t* out) {
    const uint32_t whole = width / kPixelsPerFlagByte;
    for (uint32_t b = 0; b < whole; ++b) {
        const uint8_t bits = packed[b];
        for (uint32_t k = 0; k < kPixelsPerFlagByte; ++k)
            out[b * kPixelsPerFlagByte + k] = static_cast<uint8_t>((bits >> FlagShift(k)) & kFlagMask);
    }
    for (uint32_t x = whole * kPixelsPerFlagByte; x < width; ++x) out[x] = ReadFlag(packed, x);
}

}  // namespace vrx
