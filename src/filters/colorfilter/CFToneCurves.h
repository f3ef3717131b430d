// Tone curves of the colour filter's re-toning: 256-entry tables indexed by
// a luma byte.
//
// The knee curve (record 3) is the identity below a knee x0 and a power
// curve of exponent γ above it that meets the identity at x0 with the same
// value and slope.  The floor curve (record 4) maps 0..255 onto floor..255
// with exponent γ1 above its knee, and rises from 0 to meet that curve at
// the knee with exponent γ2 below it.  Divisions are real divisions and
// each expression is evaluated in the order written; every value is limited
// to 0..255 (NaN as 0) before it becomes an entry.
#pragma once

#include <cstdint>

#include "core/PixelLimits.h"
#include "core/Result.h"
#include "filters/colorfilter/CFRecords.h"

namespace vrx {

struct ToneCurve {
    uint8_t level[kGrayLevels] = {};
};

// An entry from a double: limited to 0..255, NaN as 0, then truncated.
uint8_t CurveLevel(double v);

// -2 when a or b is 0, or γ is 0, 1 or negative.
Result KneeCurve(uint16_t a, uint16_t b, uint16_t c, double gamma, ToneCurve& curve);

// knee is limited to 0..255 first.
ToneCurve FloorCurve(uint16_t knee, uint16_t floor, double gamma1, double gamma2);

// Record 4's floor curve with its knee moved by `offset` percent (limited
// to -100..100): 100 moves it to 0, -100 to 255.
ToneCurve FloorCurveForOffset(const CFRecord4& record, double offset);

}  // namespace vrx
