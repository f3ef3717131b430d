// The planes of one colour-filter page, as the stages see them.
//
// The caller's source page is read in place (rows `srcRowBytes` apart).
// The maps and the luma plane hold one byte per pixel of the page in rows of
// exactly `width` bytes.  The colour stages and the ordinary conversion work
// on a band of rows at a time, `bandRows` rows from page row `bandTop`:
// `colorCopy` holds a copy of the band's pixels, which the colour stages
// change, in rows of exactly three bytes a pixel (the bytes after a source
// row's pixels are the caller's and never pixels, so they are neither read
// nor copied), and `grayOut` the band's gray rows of `width` bytes.  A band
// may be the whole page.  Pointers are null while the filter does not hold
// the buffer.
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
    uint32_t bandTop = 0;
    uint32_t bandRows = 0;

    // lowColor[m]: the pixels of range mask m were too few for an automatic
    // cut level (the single-colour paths use mask 1).
    uint8_t lowColor[kMaskSlots] = {};

    size_t PixelCount() const { return static_cast<size_t>(width) * height; }
    size_t PlaneIndex(uint32_t x, uint32_t y) const { return static_cast<size_t>(y) * width + x; }
    const uint8_t* SourcePixel(uint32_t x, uint32_t y) const {
        return source + static_cast<size_t>(y) * srcRowBytes + static_cast<size_t>(x) * kColourChannels;
    }
    size_t CopyRowBytes() const { return static_cast<size_t>(width) * kColourChannels; }
    // Pixel (x, y) of the page in the band's copy; y lies in the band.
    uint8_t* CopyPixel(uint32_t x, uint32_t y) const {
        return colorCopy + static_cast<size_t>(y - bandTop) * CopyRowBytes() + static_cast<size_t>(x) * kColourChannels;
    }
    uint8_t* GrayRow(uint32_t y) const { return grayOut + static_cast<size_t>(y - bandTop) * width; }
    // Plane indices of the band's pixels: [BandBegin(), BandEnd()).
    size_t BandBegin() const { return PlaneIndex(0, bandTop); }
    size_t BandEnd() const { return PlaneIndex(0, bandTop + bandRows); }
};

constexpr uint8_t kSingleMask = 1;

}  // namespace vrx
