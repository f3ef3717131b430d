// The tone table of the HD binarization: a three-segment curve through two
// knots (x1, y1) and (x2, y2).  Below the first knot the curve is a straight
// line from the origin, between the knots a power curve of exponent
// 1 / gamma, above the second knot a straight line to (255, 255).
#pragma once

#include <cstdint>

#include "filters/hdbin/HDbinParamRecord.h"
#include "core/PixelLimits.h"
#include "core/Result.h"

namespace vrx {

// Fills the entries of `table` that the curve's segments reach (others keep
// their values).  kInvalid for a degenerate curve: a flat middle segment
// (y1 = y2 or x1 = x2) together with a zero gamma.
Result BuildToneTable(const HDbinToneCurve& curve, uint8_t (&table)[kGrayLevels]);

}  // namespace vrx
