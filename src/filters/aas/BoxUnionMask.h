// A bit mask of the union of boxes: one bit per pixel, the leftmost pixel
// in a byte's most significant bit, (width + 7) / 8 bytes per row.  A box is
// marked a row at a time, whole bytes at once, and a row is read back as one
// byte per pixel for the row loops that use it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/PixelLimits.h"
#include "filters/base/RegionRecord.h"
#include "platform/WorkBuffer.h"
#include "toolkit/RowLoops.h"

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
        if (box.left >= width_ || box.top >= height_) return;
        const uint32_t right = std::min(box.right, width_ - 1);
        const uint32_t bottom = std::min(box.bottom, height_ - 1);
        if (box.left > right) return;
        for (uint32_t y = box.top; y <= bottom; ++y) MarkSpan(bits_.get() + y * rowBytes_, box.left, right);
    }

    bool Marked(uint32_t x, uint32_t y) const {
        return (bits_[y * rowBytes_ + x / kPixelsPerByte] & (kLeftmostBit >> (x % kPixelsPerByte))) != 0;
    }

    // Pixels first to first + count - 1 of row y as 1 (marked) or 0, one
    // byte each; `first` is a multiple of 8.
    void RowMarks(uint32_t y, uint32_t first, uint32_t count, uint8_t* marks) const {
        const uint8_t* bits = bits_.get() + y * rowBytes_ + first / kPixelsPerByte;
        RunPixelLoop<UnpackBits>(bits, (static_cast<size_t>(count) + kPixelsPerByte - 1) / kPixelsPerByte, marks);
    }

private:
    static constexpr uint8_t kAllBits = 0xFF;

    // Sets bits left .. right of a row.
    static void MarkSpan(uint8_t* row, uint32_t left, uint32_t right) {
        const uint32_t first = left / kPixelsPerByte;
        const uint32_t last = right / kPixelsPerByte;
        const auto fromLeft = static_cast<uint8_t>(kAllBits >> (left % kPixelsPerByte));
        const auto toRight = static_cast<uint8_t>(kAllBits << (kPixelsPerByte - 1 - right % kPixelsPerByte));
        if (first == last) {
            row[first] = static_cast<uint8_t>(row[first] | (fromLeft & toRight));
            return;
        }
        row[first] = static_cast<uint8_t>(row[first] | fromLeft);
        std::memset(row + first + 1, kAllBits, last - first - 1);
        row[last] = static_cast<uint8_t>(row[last] | toRight);
    }

    static VRX_PIXEL_LOOP void UnpackBits(const uint8_t* __restrict bits, size_t bytes, uint8_t* __restrict marks) {
        for (size_t i = 0; i < bytes; ++i)
            for (uint32_t k = 0; k < kPixelsPerByte; ++k)
                marks[kPixelsPerByte * i + k] = static_cast<uint8_t>((bits[i] >> (kPixelsPerByte - 1 - k)) & 1u);
    }

    WorkBuffer<uint8_t> bits_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    size_t rowBytes_ = 0;
};

}  // namespace vrx
