// The two parameter records of the HD binarization, as decoded from the
// parameter file: the main record (thresholding and region parameters) and
// the tone curve.  Field order is the file order.
#pragma once

#include <cstdint>

namespace vrx {

struct HDbinParamRecord {
    int16_t meanRadius = 0;        // local-mean window radius of the variance filters
    int16_t varianceRadius = 0;    // local-variance window radius
    uint32_t edgeVariance = 0;     // edge limit before the sensitivity scaling
    int32_t minRegionSize = 0;     // pixel count above which a region is large
    double edgeRatio = 0.0;        // share of a histogram below a region's threshold
    uint32_t flatVariance = 0;     // variance at which a flat region is varied
    int32_t minChildArea = 0;      // pixels an enclosed edge region needs to lend its threshold
    double misfitRatio = 0.0;      // largest share of a region a threshold may misplace
    uint16_t defaultLevel = 0;     // default threshold, lowest background level
    double mixedRatio = 0.0;       // varied share at which a page is mixed
    uint16_t whiteEdgeShift = 0;   // added to light-side edge pixels at output
    uint16_t blackEdgeShift = 0;   // subtracted from dark-side edge pixels at output
    int32_t noiseArea = 0;         // largest speck removed, as decoded (before any per-call change)
};

struct HDbinToneCurve {
    uint16_t curveX1 = 0;
    uint16_t curveY1 = 0;
    uint16_t curveX2 = 0;
    uint16_t curveY2 = 0;
    double curveGamma = 0.0;
    uint16_t curveSpare = 0;  // decoded, used by no stage
};

}  // namespace vrx
