// A plausible AAS record for a 300 dpi scan, the starting point of the
// filter's tests: each test changes only the fields it is about.
#pragma once

#include "filters/aas/AASParamRecord.h"

namespace vrxtest {

inline vrx::AASParamRecord ValidAasRecord() {
    vrx::AASParamRecord r;
    vrx::BaseParamBlock& c = r.common;
    c.varianceWindow = 1;
    c.detailVariance = 400;
    c.highVariance = 900;
    c.lowVariance = 30;
    c.lineContrast = 60;
    c.lineCurveMin = -30;
    c.lineCurveMax = 30;
    c.frameSkip = 7;
    c.darkLimit = 60;
    c.lightLimit = 200;
    c.frameMargin = 8;
    c.frameDarkLevel = 40;
    c.regionSkip = 3;
    c.minRegionArea = 400;
    c.backgroundMeanLimit = 128;
    c.corePercent = 80;
    c.spreadLimit = 40;
    c.lightRatioLow = 0.2;
    c.lightRatioHigh = 0.6;
    c.percentileLow = 0.3;
    c.percentileHigh = 0.7;
    c.whiteShift = 10;
    c.blackShift = 10;
    r.backgroundOffset = 20;
    r.minGroupPixels = 2000;
    r.highGroupPercent = 30;
    r.peakRatio = 1.2;
    r.peakWeight = 16;
    r.highShare1 = 0.05;
    r.highShare2 = 0.15;
    r.highShare3 = 0.3;
    r.highShare4 = 0.5;
    r.mediumShare1 = 0.1;
    r.mediumShare2 = 0.2;
    r.mediumShare3 = 0.4;
    r.flatShare1 = 0.3;
    r.flatShare2 = 0.5;
    r.flatShare3 = 0.7;
    r.lightMean1 = 150;
    r.lightMean2 = 180;
    r.lightMean3 = 210;
    r.darkMean1 = 60;
    r.darkMean2 = 90;
    r.darkMean3 = 120;
    r.thresholdScore = 8;
    r.mixedScore = 3;
    return r;
}

}  // namespace vrxtest
