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

}  // namespace vrx
