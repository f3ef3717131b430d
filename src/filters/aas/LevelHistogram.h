// Gray-level histograms and the statistics the AAS stages take from them.
//
// A histogram has one unsigned 32-bit counter per level; totals and weighted
// sums are formed in 64 bits.  Every statistic is defined for an empty
// histogram (all of them are then level 0).
#pragma once

#include <cstdint>

#include "core/PixelLimits.h"

namespace vrx {

using LevelCounts = uint32_t[kGrayLevels];

uint64_t TotalCount(const LevelCounts& h);

// (Σ level × count) / total, truncated; 0 when the total or the sum is 0.
uint8_t TruncatedMean(const LevelCounts& h);

// The lowest level with the largest count.
uint8_t ModeLevel(const LevelCounts& h);

// The lowest level at which the running count from level 0 reaches `target`
// (255 when even the whole histogram stays below it).
uint8_t LevelReaching(const LevelCounts& h, uint64_t target);

}  // namespace vrx
