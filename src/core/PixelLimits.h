// Gray levels and bit depths, each under one name.
//
// Gray 0 is black and 255 white; histograms have one counter per level.  A
// 1-bit page packs eight pixels per byte, the leftmost in the most
// significant bit, and a set bit is white.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx {

constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 255;                 // the highest gray level
constexpr uint32_t kGrayLevels = 256;           // entries of a histogram or tone table
constexpr uint16_t kBitsGray = 8;
constexpr uint16_t kBitsColour = 24;
constexpr uint16_t kBitsBinary = 1;
constexpr uint32_t kColourChannels = 3;
constexpr uint32_t kPixelsPerByte = 8;          // of a 1-bit page
constexpr uint8_t kLeftmostBit = 0x80;          // the first pixel of a 1-bit byte

// Bytes that `width` pixels of `bitCount` bits occupy, rounded up.
constexpr uint64_t PixelRowBytes(uint32_t width, uint16_t bitCount) {
    return (static_cast<uint64_t>(width) * bitCount + 7) / 8;
}

// Limits a value to a gray level.
constexpr int32_t ClampGray(int64_t v) {
    return v < kBlack ? kBlack : (v > kWhite ? kWhite : static_cast<int32_t>(v));
}

}  // namespace vrx
