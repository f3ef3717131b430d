// Descriptor checks common to every family.
//
// A row-bytes value smaller than the bytes of one row of pixels would make the
// last row run past the caller's buffer, so such descriptors are refused
// before any pixel is read or written.
#pragma once

#include <cstdint>

#include "TqVRX.h"
#include "core/PixelLimits.h"

namespace vrx {

// True when both pages have the same size and each row length holds a row.
inline bool SameSizeAndRowsFit(const VRXImageDesc& d) {
    return d.srcWidth == d.dstWidth && d.srcHeight == d.dstHeight &&
           d.srcRowBytes >= PixelRowBytes(d.srcWidth, d.srcBitCount) &&
           d.dstRowBytes >= PixelRowBytes(d.dstWidth, d.dstBitCount);
}

}  // namespace vrx
