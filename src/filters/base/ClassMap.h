// The class map: one 4-bit class code per pixel of a gray page.
//
// Two pixels share a byte, the pixel with an even column in the high nibble
// and the one with an odd column in the low nibble; rows are
// ClassMapRowBytes(width) bytes apart, so when the width is odd the low
// nibble of a row's last byte holds no pixel.  Codes 6 to 11 are the
// detailed codes: the same local-statistics cases as 1 to 5 at or above the
// detail variance of the selected window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/RowLoops.h"

namespace vrx {

constexpr uint8_t kClassCleared = 0;        // next to a saturated run at a page edge
constexpr uint8_t kClassHighLight = 1;      // high variance in all windows, not dark
constexpr uint8_t kClassHighDark = 2;       // high variance, darker than every mean or on a line
constexpr uint8_t kClassMediumLight = 3;    // between the low and high variance limits
constexpr uint8_t kClassMediumDark = 4;
constexpr uint8_t kClassFlat = 5;           // flat and below the detail variance
constexpr uint8_t kClassDetailOffset = 5;   // codes 1 to 4 become 6 to 9 when detailed
constexpr uint8_t kClassFlatDetailLight = 10;  // flat in some window, detailed in the selected one
constexpr uint8_t kClassFlatDetailDark = 11;
constexpr uint8_t kClassFirstDetailed = 6;
constexpr uint8_t kClassLastCode = 11;
constexpr uint8_t kClassFrameEdge = 7;      // dark pixel on the edge of a found page frame

constexpr uint32_t kClassesPerByte = 2;
constexpr uint8_t kNibbleBits = 4;
constexpr uint8_t kLowNibble = 0x0F;
constexpr uint8_t kHighNibble = 0xF0;

constexpr uint32_t ClassMapRowBytes(uint32_t width) {
    return static_cast<uint32_t>((static_cast<uint64_t>(width) + 1) / kClassesPerByte);
}

inline uint8_t ClassInRow(const uint8_t* row, uint32_t x) {
    const uint8_t pair = row[x / kClassesPerByte];
    return (x & 1u) != 0 ? static_cast<uint8_t>(pair & kLowNibble) : static_cast<uint8_t>(pair >> kNibbleBits);
}

// Replaces one pixel's code and keeps the other pixel's nibble.
inline void SetClassInRow(uint8_t* row, uint32_t x, uint8_t code) {
    uint8_t& pair = row[x / kClassesPerByte];
    pair = (x & 1u) != 0 ? static_cast<uint8_t>((pair & kHighNibble) | code)
                         : static_cast<uint8_t>((pair & kLowNibble) | (code << kNibbleBits));
}

// Class codes of a class-map row of `bytes` bytes, one byte each (2 x bytes
// codes; for an odd width the last is the spare nibble).  A row loop
// (toolkit/RowLoops.h).
VRX_PIXEL_LOOP void UnpackClasses(const uint8_t* __restrict classes, size_t bytes, uint8_t* __restrict codes) {
    for (size_t i = 0; i < bytes; ++i) {
        codes[2 * i] = static_cast<uint8_t>(classes[i] >> kNibbleBits);
        codes[2 * i + 1] = static_cast<uint8_t>(classes[i] & kLowNibble);
    }
}

constexpr bool IsDetailedClass(uint8_t code) { return code >= kClassFirstDetailed && code <= kClassLastCode; }

}  // namespace vrx
