// Descriptor checks common to every family.
//
// A row-bytes value smaller than the bytes of one row of pixels would make the
// last row run past the caller's buffer, so such descriptors are refused
// before any pixel is read or written.
#pragma once

#include <cstdint>

#include "TqVRX.h"

namespace vrx {

// Bytes that `width` pixels of `bitCount` bits occupy, rounded up.
constexpr uint64_t PixelRowBytes(uint32_t width, uint16_t bitCount) {
    return (static_cast<uint64_t>(width) * bitCount + 7) / 8;
}

// True when both pages have the same size and each row length holds a row.
inline bool SameSizeAndRowsFit(const VRXImageDesc& d) {
    return d.srcWidth == d.dstWidth && d.srcHeight == d.dstHeight &&
           d.srcRowBytes >= PixelRowBytes(d.srcWidth, d.srcBitCount) &&
           d.dstRowBytes >= PixelRowBytes(d.dstWidth, d.dstBitCount);
}

}  // namespace vrx
