// Background levelling of an 8-bit page, in place.
//
// The page is cut into cells of about 1 mm (resolution / 25 pixels).  Each
// cell's brightest level is a background sample, its contrast gives a
// flatness weight.  From the samples the page's background level and a
// levelling table are found (BackgroundLevel.h); every pixel then moves
// towards its levelled value by the flatness weight interpolated between
// cell centres, and passes through the tone table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/PixelLimits.h"

namespace vrx {

struct GrayPage {
    uint8_t* pixels;
    uint32_t width;
    uint32_t height;
    size_t rowBytes;
};

// Levels `page`; `lowestLevel` is the lowest background level accepted.
// Returns false, with the page unchanged, when the cell map cannot be had.
// A page with too few background samples, or smaller than one cell, is left
// unchanged (true).
bool LevelBackground(const GrayPage& page, uint32_t resolution, uint8_t lowestLevel,
                     const uint8_t (&toneTable)[kGrayLevels]);

}  // namespace vrx
