// The hue ranges of a multi-range page.
//
// A page works on five ranges taken from the caller's settings (or on the
// complement of the caller's ranges), each brought to a canonical form: a
// range with equal ends or with both ends 0 is disabled, one whose ends are
// a full turn apart covers the circle as (0, 360), and one whose end lies
// below its start wraps through 0 and is held with its end raised by 360.
// Bounds are kept in 64 bits so that raising an end never overflows.
//
// Ranges overlap when their closed intervals meet as they stand or with
// either one turned up by 360; only then can a pixel lie in two ranges, and
// only then do the stages need a cut level, curve and strength for every
// combination (mask) of ranges.
//
// A range mask is a set of ranges as bits 0 to 4; per-mask values are means
// over the ranges of the mask, in the fixed forms sum × 0.5, sum ÷ 3.0,
// sum × 0.25 and sum ÷ 5.0.
#pragma once

#include <cstdint>

#include "filters/colorfilter/CFBlocks.h"

namespace vrx {

constexpr uint32_t kMaskSlots = 1u << kHueRanges;  // masks 1..31; slot 0 unused
constexpr int32_t kDegrees = 360;

struct PageRanges {
    int64_t from[kHueRanges] = {};
    int64_t to[kHueRanges] = {};
    int32_t offset[kHueRanges] = {};
    int32_t strength[kHueRanges] = {};
    uint8_t enabled[kHueRanges] = {};
    uint8_t overlap = 0;

    bool InMask(uint32_t mask, uint32_t k) const { return ((mask >> k) & 1u) != 0; }
    // True when every range of `mask` is enabled.
    bool MaskEnabled(uint32_t mask) const;
};

// The caller's five ranges with their offsets and strengths.
PageRanges RangesOfSettings(const CFSettings& settings);

// The degrees outside every caller range as at most five ranges (the unused
// ones (-1, -1)), with offsets and strengths 0.
PageRanges ComplementOfSettings(const CFSettings& settings);

// Disables, canonicalises and sets `overlap`.  Each page starts again from
// the caller's ranges, so a wrapped range is raised once, never twice.
void NormalizeRanges(PageRanges& ranges);

// Mean of values[k] over the ranges k of `mask` (mask not 0).
double MaskMean(const double (&values)[kHueRanges], uint32_t mask);

}  // namespace vrx
