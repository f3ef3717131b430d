// A bit mask of the union of boxes: one bit per pixel, the leftmost pixel
// in a byte's most significant bit, (width + 7) / 8 bytes per row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/PixelLimits.h"
#include "filters/base/RegionRecord.h"
#include "platform/WorkBuffer.h"

namespace vrx {

class BoxUnionMask {
public:
    // False when the mask cannot be held.
    bool Allocate(uint32_t width, uint32_t height) {
        width_ = width;
        height_ = height;
        rowBytes_ = (static_cast<size_t>(width) + kPixelsPerByte - 1) / kPixelsPerByte;
        return bits_.Allocate(rowBytes_ * height);
    }

    // Marks the part of a box that lies inside the page.
    void Mark(const RegionRecord& box) {
        const uint32_t right = std::min(box.right, width_ - 1);
        const uint32_t bottom = std::min(box.bottom, height_ - 1);
        for (uint32_t y = box.top; y <= bottom; ++y) {
            uint8_t* row = bits_.get() + y * rowBytes_;
            for (uint32_t x = box.left; x <= right; ++x)
                row[x / kPixelsPerByte] = static_cast<uint8_t>(row[x / kPixelsPerByte] | (kLeftmostBit >> (x % kPixelsPerByte)));
        }
    }

    bool Marked(uint32_t x, uint32_t y) const {
        return (bits_[y * rowBytes_ + x / kPixelsPerByte] & (kLeftmostBit >> (x % kPixelsPerByte))) != 0;
    }

private:
    WorkBuffer<uint8_t> bits_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    size_t rowBytes_ = 0;
};

}  // namespace vrx
