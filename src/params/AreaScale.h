// Pixel areas of the parameter file are given for 600 dpi.  At a scan
// resolution r they are scaled by s = r / 600 twice, in double precision, and
// truncated toward zero.
#pragma once

#include <cstdint>

#include "core/SafeConvert.h"

namespace vrx {

constexpr double kAreaResolution = 600.0;

// s = resolution / 600.
inline double AreaScale(uint32_t resolution) { return resolution / kAreaResolution; }

// A 600-dpi area at the resolution: area * s * s, truncated.
inline int32_t ScaleArea(double area, uint32_t resolution) {
    const double s = AreaScale(resolution);
    return TruncToInt32(area * s * s);
}

}  // namespace vrx
