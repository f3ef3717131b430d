// Threshold and treatment of one group from its measurement.
//
// The threshold is halfway between the page threshold and the group's mean
// when its levels are narrow; otherwise it is a percentile of its light
// pixels, the percentile moving with their share.  The treatment of a small
// group follows its share of high-variance pixels alone.  A larger group is
// scored: a histogram with a dominant level and few peaks, many
// high-variance and few medium-variance pixels, a light mean and a narrow
// or strongly skewed spread speak for text (Threshold); the opposite for a
// picture (Diffuse); four or more peaks, or a score in between, give Mixed.
#pragma once

#include <cstdint>

#include "filters/aas/AASParamRecord.h"
#include "filters/aas/GroupMeasure.h"

namespace vrx {

enum GroupTreatment : uint8_t {
    kTreatThreshold = 0,
    kTreatMixed = 1,
    kTreatDiffuse = 2,
};

struct GroupStatistics {
    uint8_t median = 0;
    uint8_t mean = 0;
    uint8_t mode = 0;
    uint32_t modeCount = 0;
    uint8_t spread = 0;  // levels in the middle 95 %, as an 8-bit count
};

GroupStatistics ReadGroupStatistics(const GroupMeasure& m);

uint8_t GroupThresholdOf(const GroupMeasure& m, const GroupStatistics& s, uint8_t pageThreshold,
                         const AASParamRecord& p);

// Peaks of the histogram in 32 bins of eight levels.
uint8_t CountPeaks(const LevelCounts& levels, uint32_t pixels, const AASParamRecord& p);

GroupTreatment GroupTreatmentOf(const GroupMeasure& m, const GroupStatistics& s, const AASParamRecord& p);

}  // namespace vrx
