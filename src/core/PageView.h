// The library's own view of one process call's two pages.
//
// The C interface turns the caller's descriptor into this view; filters see
// nothing of the public header.  Row lengths and every offset derived from
// them are 64-bit, so a row stride of 2^31 bytes or more is carried exactly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PixelLimits.h"

namespace vrx {

struct PageGeometry {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    uint16_t bitCount = 0;

    // Bytes of one row's pixels; bytes after them up to rowBytes are the caller's.
    uint64_t PixelBytes() const { return PixelRowBytes(width, bitCount); }
    bool RowsFit() const { return rowBytes >= PixelBytes(); }
};

struct PageView {
    PageGeometry src;
    PageGeometry dst;

    bool SameSize() const { return src.width == dst.width && src.height == dst.height; }
    bool SameSizeAndRowsFit() const { return SameSize() && src.RowsFit() && dst.RowsFit(); }
};

// Address of row y of a page whose rows start rowBytes apart.
template <typename Byte>
Byte* RowAt(Byte* pixels, size_t rowBytes, uint32_t y) {
    return pixels + static_cast<size_t>(y) * rowBytes;
}

}  // namespace vrx
