// The page threshold's rules on histograms of the working rectangle.
//
// The dark point is where the darkest 0.5 % of the rectangle's pixels end.
// The threshold candidate lies below the flat background's most common
// level by the record's offset plus the background's own spread (the
// distance from the mode to the 99.5 % level, kept within 10 .. 25).  On a
// background darker than the record allows, the light high-variance pixels
// decide instead when they are brighter than it.
#pragma once

#include <cstdint>

#include "filters/aas/LevelHistogram.h"

namespace vrx {

uint8_t DarkPointOf(const LevelCounts& rectangle, uint64_t area);

// mode − offset − spread in signed 16-bit arithmetic, limited to 0 .. 255.
uint8_t BackgroundCandidate(const LevelCounts& background, uint16_t backgroundOffset);

// (7 × light mean + background mean) / 8.
uint8_t DarkBackgroundThreshold(uint8_t backgroundMean, uint8_t lightMean);

}  // namespace vrx
