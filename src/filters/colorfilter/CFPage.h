// The planes of one colour-filter page, as the stages see them.
//
// The caller's source page is read in place (rows `srcRowBytes` apart);
// `colorCopy` is a copy of its pixels, which the colour stages change, in
// rows of exactly three bytes a pixel: the bytes after a source row's pixels
// are the caller's and never pixels, so they are neither read nor copied.
// The maps, the luma plane and the gray page hold one byte per pixel in rows
// of exactly `width` bytes.  Pointers are null while the
// filter does not hold the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PixelLimits.h"
#include "filters/colorfilter/CFColourModel.h"
#include "filters/colorfilter/CFHueRanges.h"

namespace vrx {

struct CFPage {
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* source = nullptr;
    size_t srcRowBytes = 0;
    ChannelOrder order;

    uint8_t* presetMap = nullptr;  // 0, or 1 + the index of the pixel's preset
    uint8_t* rangeMap = nullptr;   // bit k: the pixel lies in range k
    uint8_t* luma = nullptr;       // the pixel's luma byte
    uint8_t* colorCopy = nullptr;
    uint8_t* grayOut = nullptr;

    // lowColor[m]: the pixels of range mask m were too few for an automatic
    // cut level (the single-colour paths use mask 1).
    uint8_t lowColor[kMaskSlots] = {};

    size_t PixelCount() const { return static_cast<size_t>(width) * height; }
    size_t PlaneIndex(uint32_t x, uint32_t y) const { return static_cast<size_t>(y) * width + x; }
    const uint8_t* SourcePixel(uint32_t x, uint32_t y) const {
        return source + static_cast<size_t>(y) * srcRowBytes + static_cast<size_t>(x) * kColourChannels;
    }
    size_t CopyRowBytes() const { return static_cast<size_t>(width) * kColourChannels; }
    uint8_t* CopyPixel(uint32_t x, uint32_t y) const {
        return colorCopy + static_cast<size_t>(y) * CopyRowBytes() + static_cast<size_t>(x) * kColourChannels;
    }
};

constexpr uint8_t kSingleMask = 1;

}  // namespace vrx
