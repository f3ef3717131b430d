// The tone curve that error diffusion sees.
//
// The base curve stretches the levels between the page's dark point D and
// its threshold T onto 0 .. 255 (the identity when they are equal).  The
// caller's brightness shifts it in proportion to the curve's top, and the
// contrast c = contrast × 1.27 turns it about the middle: positive values
// steepen it by 255 / (255 − 2c), negative ones flatten it by
// (255 + 2c) / 255.  The offset and the slope's two terms are formed in
// signed 16-bit values, so brightness far out of range wraps; the result is
// limited to gray levels.
#pragma once

#include <cstdint>

#include "core/PixelLimits.h"

namespace vrx {

using ToneCurve = uint8_t[kGrayLevels];

void BuildAasToneCurve(uint8_t darkPoint, uint8_t pageThreshold, int32_t brightness, int32_t contrast,
                       ToneCurve& curve);

}  // namespace vrx
