// The AAS filter's tuning record, as decoded from record 8 of the caller's
// parameter set: the page-analysis block shared with the base, then the
// fields that steer the page threshold and the group decisions.  Field order
// is the file order; shares and the peak ratio are stored in thousandths.
#pragma once

#include <cstdint>

#include "params/BaseParamBlock.h"

namespace vrx {

struct AASParamRecord {
    BaseParamBlock common;
    uint16_t backgroundOffset = 0;  // page threshold starts this far below the background mode
    uint32_t minGroupPixels = 0;    // smaller groups are judged by their high-variance share alone
    int16_t highGroupPercent = 0;   // high-variance share (percent) giving a small group Threshold
    double peakRatio = 0.0;         // how far a peak must stand over the bins two places away
    int16_t peakWeight = 0;         // prominence a peak needs, in 128ths of the highest bin
    double highShare1 = 0.0;        // bands of the high-variance share
    double highShare2 = 0.0;
    double highShare3 = 0.0;
    double highShare4 = 0.0;
    double mediumShare1 = 0.0;      // bands of the medium-variance share
    double mediumShare2 = 0.0;
    double mediumShare3 = 0.0;
    double flatShare1 = 0.0;        // bands of the flat share among the other pixels
    double flatShare2 = 0.0;
    double flatShare3 = 0.0;
    int16_t lightMean1 = 0;         // means from which a group counts as light, three steps
    int16_t lightMean2 = 0;
    int16_t lightMean3 = 0;
    int16_t darkMean1 = 0;          // means below which a group counts as dark, three steps
    int16_t darkMean2 = 0;
    int16_t darkMean3 = 0;
    int16_t thresholdScore = 0;     // score from which a group gets Threshold
    int16_t mixedScore = 0;         // score from which a group gets Mixed
};

}  // namespace vrx
