// The library's own view of one process call's two pages.
//
// The C interface turns the caller's descriptor into this view; filters see
// nothing of the public header.  Row lengths and every offset derived from
// them are 64-bit, so a row stride of 2^31 bytes or more is carried exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/PixelLimits.h"

namespace vrx {

struct PageGeometry {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    uint16_t bitCount = 0;

    // Bytes of one row's pixels; bytes after them up to rowBytes are the caller's.
    uint64_t PixelBytes() const { return PixelRowBytes(width, bitCount); }
    // Each row holds its pixels, and the page, from the start of its first
    // row to the end of its last, fits in the address space: a descriptor
    // whose row bytes x height pass it describes no page in memory.
    bool RowsFit() const {
        constexpr uint64_t kLargestSpan = static_cast<uint64_t>(std::numeric_limits<ptrdiff_t>::max());
        if (rowBytes < PixelBytes()) return false;
        if (height == 0 || rowBytes == 0) return true;
        return height - 1 <= (kLargestSpan - PixelBytes()) / rowBytes;
    }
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
