// The ADE tone curve: histogram statistics, choice of white point and
// exponent, the power curve and the caller's adjustments.
//
// The black point is where the darkest 0.025 % of the pixels end (at most
// 75); the white point lies just below the paper background, or at the
// brightest 0.025 % on a dark-dominant page.  The range black .. white is
// mapped onto 0 .. 255 by a power curve.  The caller's contrast stretches or
// compresses the curve about the middle, the brightness shifts it, and the
// gamma switch lightens it with the exponent 9/11.  Every double that
// becomes an integer is first limited to the signed 32-bit range (NaN taken
// as 0), so extreme parameters still give a defined table.
#pragma once

#include <cstdint>

#include "filters/ade/ADEParamRecord.h"

namespace vrx {

constexpr uint32_t kCurveLevels = 256;
using Histogram = uint32_t[kCurveLevels];
using Curve = int32_t[kCurveLevels];

struct LumaStatistics {
    int32_t peak = 0;   // most frequent level, the lowest on ties
    int64_t mean = 0;   // truncated
    int32_t black = 0;
    int32_t white = 0;
};

// Peaks of the colour-difference histograms of a 24-bit page, as histogram
// indices (index maxCb stands for a difference of zero).
struct ColourPeaks {
    int32_t peakCb = 0;
    int32_t peakCr = 0;
    int32_t maxCb = 0;
    int32_t maxCr = 0;
};

struct TonePoint {
    int32_t whitePoint = 0;
    double exponent = 1.0;
    bool colouredBackground = false;
};

LumaStatistics ReadLumaStatistics(const Histogram& histogram, uint32_t width, uint32_t height);

// `colour` is null for an 8-bit page.
TonePoint ChooseTonePoint(const LumaStatistics& stats, const ADEParamRecord& param, const ColourPeaks* colour);

void BuildCurve(int32_t black, const TonePoint& point, Curve& curve);

void ApplyCallerAdjustments(int32_t brightness, int32_t contrast, int32_t gammaSwitch, Curve& curve);

void LimitToTable(const Curve& curve, uint8_t (&table)[kCurveLevels]);

// The whole table: tone point, power curve, caller's adjustments, limited
// to 0 .. 255.  Returns the tone point chosen.
TonePoint MakeToneTable(const LumaStatistics& stats, const ADEParamRecord& param, const ColourPeaks* colour,
                        int32_t brightness, int32_t contrast, int32_t gammaSwitch, uint8_t (&table)[kCurveLevels]);

// Index of the highest count, the lowest index on ties.
int32_t PeakIndex(const uint32_t* counts, uint32_t size);

}  // namespace vrx
