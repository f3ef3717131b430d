// The parameter block of the page-analysis base, as read by
// CVRX_ParamBase::ReadCommonRecord.  Field order is the file order.
#pragma once

#include <cstdint>

namespace vrx {

struct BaseParamBlock {
    int16_t varianceWindow = 0;
    uint32_t detailVariance = 0;
    uint32_t highVariance = 0;
    uint32_t lowVariance = 0;
    int16_t lineContrast = 0;
    int16_t lineCurveMin = 0;
    int16_t lineCurveMax = 0;
    uint16_t frameSkip = 0;
    uint16_t darkLimit = 0;
    uint16_t lightLimit = 0;
    int16_t frameMargin = 0;
    uint16_t frameDarkLevel = 0;
    uint16_t regionSkip = 0;
    uint32_t minRegionArea = 0;
    int16_t backgroundMeanLimit = 0;
    int16_t corePercent = 0;
    uint16_t spreadLimit = 0;
    double lightRatioLow = 0.0;
    double lightRatioHigh = 0.0;
    double percentileLow = 0.0;
    double percentileHigh = 0.0;
    uint16_t whiteShift = 0;
    uint16_t blackShift = 0;
};

}  // namespace vrx
