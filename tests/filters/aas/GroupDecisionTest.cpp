// Group statistics, thresholds and treatments on hand-made measurements.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "AasRecord.h"
#include "filters/aas/GroupDecision.h"

namespace {

using namespace vrx;
using vrxtest::ValidAasRecord;

// A measurement with `levels` as (level, count) pairs; class counts are set
// by each test.
GroupMeasure Measure(std::initializer_list<std::pair<int, uint32_t>> levels) {
    GroupMeasure m;
    for (const auto& [level, count] : levels) {
        m.levels[level] += count;
        m.pixels += count;
    }
    return m;
}

TEST(GroupStatistics, MedianMeanModeAndSpread) {
    const GroupStatistics s = ReadGroupStatistics(Measure({{100, 40}, {200, 60}}));
    EXPECT_EQ(s.median, 200);
    EXPECT_EQ(s.mean, 160);
    EXPECT_EQ(s.mode, 200);
    EXPECT_EQ(s.modeCount, 60u);
    EXPECT_EQ(s.spread, 100) << "levels 100 .. 199 hold a running count within 3 .. 97";

    const GroupStatistics empty = ReadGroupStatistics(GroupMeasure());
    EXPECT_EQ(empty.mean, 0);
    EXPECT_EQ(empty.median, 0);
    EXPECT_EQ(empty.spread, 0) << "all 256 levels qualify; the 8-bit count wraps";
}

TEST(GroupThreshold, NarrowGroupsUseTheMeanWideOnesAPercentileOfTheLightPixels) {
    AASParamRecord p = ValidAasRecord();
    GroupMeasure narrow = Measure({{150, 100}});
    EXPECT_EQ(GroupThresholdOf(narrow, ReadGroupStatistics(narrow), 101, p), 125);

    GroupMeasure wide = Measure({{100, 40}, {200, 60}});
    EXPECT_EQ(GroupThresholdOf(wide, ReadGroupStatistics(wide), 101, p), 128) << "no light pixel";

    struct Case {
        const char* what;
        uint32_t lightAt100, lightAt200;
        double percentileLow, percentileHigh;
        uint8_t expected;
    };
    const Case cases[] = {
        {"low share: target 10 x 0.3 = 3", 5, 5, 0.3, 0.7, 100},
        {"high share: target 80 x 0.7 = 56", 30, 50, 0.3, 0.7, 200},
        {"fraction 1: no level exceeds the target", 30, 50, 0.3, 1.0, 0},
        {"negative target -0.5 floors to -1", 5, 5, -0.05, 0.7, 0},
        {"share between the ratios interpolates: 0.4 gives 0.5 of 40", 15, 25, 0.3, 0.7, 200},
    };
    for (const Case& c : cases) {
        GroupMeasure m = wide;
        m.light[100] = c.lightAt100;
        m.light[200] = c.lightAt200;
        m.lightPixels = c.lightAt100 + c.lightAt200;
        p.percentileLow = c.percentileLow;
        p.percentileHigh = c.percentileHigh;
        EXPECT_EQ(GroupThresholdOf(m, ReadGroupStatistics(m), 101, p), c.expected) << c.what;
    }
}

TEST(GroupTreatment, SmallGroupsFollowTheirHighVarianceShare) {
    const AASParamRecord p = ValidAasRecord();  // below 2000 pixels, 30 %
    GroupMeasure m = Measure({{100, 100}});
    m.highPixels = 29;
    EXPECT_EQ(GroupTreatmentOf(m, ReadGroupStatistics(m), p), kTreatMixed);
    m.highPixels = 30;
    EXPECT_EQ(GroupTreatmentOf(m, ReadGroupStatistics(m), p), kTreatThreshold);
    const GroupMeasure none;
    EXPECT_EQ(GroupTreatmentOf(none, ReadGroupStatistics(none), p), kTreatThreshold) << "0 >= 0";
}

TEST(GroupPeaks, DominantBinLowersTheProminenceNeeded) {
    const AASParamRecord p = ValidAasRecord();  // weight 16/128
    // 700 of 1000 in one bin: need = 16 x (700 / 8) / 128 = 10, so the bin
    // of 20 is a peak.
    EXPECT_EQ(CountPeaks(Measure({{40, 700}, {160, 280}, {200, 20}}).levels, 1000, p), 3);
    // No bin above 35 %: need = 16 x 300 / 128 = 37.
    EXPECT_EQ(CountPeaks(Measure({{40, 300}, {80, 300}, {120, 300}, {200, 20}}).levels, 920, p), 3);
    // A bin two places from a much higher one is no peak (ratio 1.2).
    EXPECT_EQ(CountPeaks(Measure({{80, 100}, {96, 500}}).levels, 600, p), 1);
    // The last bin needs only its rise.
    EXPECT_EQ(CountPeaks(Measure({{255, 50}}).levels, 50, p), 1);
}

TEST(GroupTreatment, ManyPeaksGiveMixedUnlessTheModeIsTiny) {
    const AASParamRecord p = ValidAasRecord();
    GroupMeasure sharp = Measure({{24, 600}, {72, 600}, {120, 600}, {168, 600}});
    EXPECT_EQ(GroupTreatmentOf(sharp, ReadGroupStatistics(sharp), p), kTreatMixed);
    // Four wide peaks (5, 10, 5 per level over three bins): the mode holds
    // 10 of 3200 pixels, so the score starts at -5 and four peaks do not
    // decide.
    GroupMeasure wide;
    for (const int centre : {3, 9, 15, 21})
        for (int bin = centre - 1; bin <= centre + 1; ++bin)
            for (int level = bin * 8; level < bin * 8 + 8; ++level) {
                const uint32_t count = bin == centre ? 50 : 25;
                wide.levels[level] = count;
                wide.pixels += count;
            }
    EXPECT_EQ(GroupTreatmentOf(wide, ReadGroupStatistics(wide), p), kTreatDiffuse);
}

TEST(GroupTreatment, TextLikeGroupScoresSeventeen) {
    // Paper at 230, ink at 30: 5 + 10 (high share over the top band) - 1
    // (medium share) + 1 (mean below mode) + 2 (mean 190) = 17.
    GroupMeasure m = Measure({{230, 8000}, {30, 2000}});
    m.highPixels = 6000;
    m.mediumPixels = 1500;
    m.flatPixels = 2500;
    AASParamRecord p = ValidAasRecord();
    const GroupStatistics s = ReadGroupStatistics(m);
    p.thresholdScore = 17;
    EXPECT_EQ(GroupTreatmentOf(m, s, p), kTreatThreshold);
    p.thresholdScore = 18;
    p.mixedScore = 17;
    EXPECT_EQ(GroupTreatmentOf(m, s, p), kTreatMixed);
    p.mixedScore = 18;
    EXPECT_EQ(GroupTreatmentOf(m, s, p), kTreatDiffuse);
}

}  // namespace
